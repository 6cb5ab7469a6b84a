// The program's own start arguments: --help and --version answer on standard
// output before any window exists; without a display the program says so
// instead of letting the toolkit abort; every other argument is a file, kept
// as the bytes it was given (a file name need not be UTF-8).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cw {

struct StartArguments {
    bool Help = false;
    bool Version = false;
    // The toolkit's platform chosen by "-platform NAME" (empty: none given).
    std::string Platform;
    // The first option neither the program nor the toolkit knows.
    std::string UnknownOption;
    // File and list-file arguments in the order given.
    std::vector<std::string> Files;
};

// `arguments` without the program name.
StartArguments ParseStartArguments(const std::vector<std::string>& arguments);

// Whether the toolkit will find a display for `platform` (empty: the default
// one), reading the environment through `env` (an empty value: unset).
bool DisplayAvailable(const std::string& platform, const std::function<std::string(const char*)>& env);

} // namespace cw
