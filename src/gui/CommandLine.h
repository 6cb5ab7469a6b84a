// The program's own command line: --help and --version answer on standard
// output before any window exists; without a display the program says so
// instead of letting the toolkit abort; every other argument is a file.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace cw {

struct CommandLine {
    bool Help = false;
    bool Version = false;
    // The toolkit's platform chosen by "-platform NAME" (empty: none given).
    QString Platform;
    // The first option neither the program nor the toolkit knows.
    QString UnknownOption;
    // File and list-file arguments in the order given.
    QStringList Files;
};

// `arguments` without the program name.
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the toolkit will find a display for `platform` (empty: the default
// one), reading the environment through `env` (an empty value: unset).
bool DisplayAvailable(const QString& platform, const std::function<QString(const char*)>& env);

} // namespace cw
