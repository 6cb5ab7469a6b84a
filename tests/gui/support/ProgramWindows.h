// The windows of main() that a conversion uses, built the way main() builds
// them, over a private program and settings directory; for the end-to-end
// tests and the GUI benchmarks.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "AppContext.h"
#include "CmdLine.h"
#include "Errors.h"
#include "FakeUiServices.h"
#include "Main.h"
#include "Progress.h"
#include "settings/AppParams.h"

namespace cw::test {

struct ProgramWindows {
    QTemporaryDir dir;
    AppContext ctx;
    FakeUiServices ui;
    std::unique_ptr<TFormMain> main;
    std::unique_ptr<TFormProgress> progress;
    std::unique_ptr<TFormErrors> errors;
    std::unique_ptr<TFormCmdLine> cmdLine;

    explicit ProgramWindows(const QString& encoderFile = QStringLiteral("ffmpeg")) {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        const std::string app = dir.path().toStdString();
        InitAppParams(ctx.AppParams, app, app);
        ctx.AppParams.EncoderFile = encoderFile.toStdString();
        ctx.Ui = &ui;
    }
    // Creates and shows the windows, with `arguments` as the program's command line.
    void Start(const QStringList& arguments = {}) {
        std::vector<std::string> bytes;
        for (const QString& a : arguments)
            bytes.push_back(a.toStdString());
        StartWithBytes(bytes);
    }
    // The same with the command line's bytes, which need not be UTF-8.
    void StartWithBytes(const std::vector<std::string>& arguments) {
        main = std::make_unique<TFormMain>(ctx, arguments);
        progress = std::make_unique<TFormProgress>(ctx, main.get());
        ctx.Progress = progress.get();
        errors = std::make_unique<TFormErrors>(ctx, main.get());
        ctx.Errors = errors.get();
        cmdLine = std::make_unique<TFormCmdLine>(ctx, main.get());
        ctx.CmdLine = cmdLine.get();
        main->show();
        QApplication::processEvents();
    }
    ~ProgramWindows() {
        cmdLine.reset();
        errors.reset();
        progress.reset();
        if (main)
            main->close();
        main.reset();
    }
};

} // namespace cw::test
