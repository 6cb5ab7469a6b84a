// The program's windows as main() builds and shows them, over a private
// program and settings directory (HOME too); for the end-to-end tests and the
// GUI benchmarks.
#pragma once

#include <QApplication>
#include <QStringList>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "settings/AppParams.h"

namespace cw::test {

struct RunningProgram : ProgramFixture {
    explicit RunningProgram(const QString& encoderFile = QStringLiteral("ffmpeg")) {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        const std::string app = dir.path().toStdString();
        InitAppParams(ctx.AppParams, app, app);
        ctx.AppParams.EncoderFile = encoderFile.toStdString();
    }
    // Creates and shows the windows, with `arguments` as the program's command line.
    void Start(const QStringList& arguments = {}) { StartWithBytes(Utf8(arguments)); }
    void StartWithBytes(const std::vector<std::string>& arguments) {
        BuildWithBytes(arguments);
        main->show();
        QApplication::processEvents();
    }
    // The closing sequence runs as at the program's end.
    ~RunningProgram() {
        if (main)
            main->close();
    }
};

} // namespace cw::test
