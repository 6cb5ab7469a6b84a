// Shared by the GUI benchmarks: the program's windows as main() builds them,
// over a private program and settings directory, and small timing helpers.
#pragma once

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../tests/gui/support/FakeUiServices.h"
#include "AppContext.h"
#include "CmdLine.h"
#include "Errors.h"
#include "Main.h"
#include "Progress.h"

namespace cw::bench {

struct Program {
    QTemporaryDir dir;
    AppContext ctx;
    test::FakeUiServices ui;
    std::unique_ptr<TFormMain> main;
    std::unique_ptr<TFormProgress> progress;
    std::unique_ptr<TFormErrors> errors;
    std::unique_ptr<TFormCmdLine> cmdLine;

    explicit Program(const std::string& encoderFile) {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        const std::string app = dir.path().toStdString();
        InitAppParams(ctx.AppParams, app, app);
        ctx.AppParams.EncoderFile = encoderFile;
        ctx.Ui = &ui;
        main = std::make_unique<TFormMain>(ctx);
        progress = std::make_unique<TFormProgress>(ctx, main.get());
        ctx.Progress = progress.get();
        errors = std::make_unique<TFormErrors>(ctx, main.get());
        ctx.Errors = errors.get();
        cmdLine = std::make_unique<TFormCmdLine>(ctx, main.get());
        ctx.CmdLine = cmdLine.get();
        main->show();
        QApplication::processEvents();
    }
    ~Program() {
        cmdLine.reset();
        errors.reset();
        progress.reset();
        main.reset();
    }
};

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// CPU seconds (user + system) of this process and of its waited-for children.
struct CpuTimes {
    double Self = 0, Children = 0;
    static CpuTimes Now() {
        auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        rusage self{}, children{};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        return {sec(self.ru_utime) + sec(self.ru_stime), sec(children.ru_utime) + sec(children.ru_stime)};
    }
};

// Runs a program with its output thrown away and waits for it; the exit status.
inline int RunQuietly(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The offscreen platform unless the caller chose one; then the application object.
inline int RunWithApplication(int argc, char** argv, int (*body)(int, char**)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return body(argc, argv);
}

} // namespace cw::bench
