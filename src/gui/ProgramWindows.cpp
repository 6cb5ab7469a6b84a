#include "ProgramWindows.h"

#include "About.h"
#include "AppContext.h"
#include "CmdLine.h"
#include "Errors.h"
#include "FileInfo.h"
#include "Main.h"
#include "Options.h"
#include "Progress.h"

namespace cw {

namespace {

std::vector<std::string> Utf8Arguments(const QStringList& arguments) {
    std::vector<std::string> bytes;
    for (const QString& a : arguments)
        bytes.push_back(a.toStdString());
    return bytes;
}

} // namespace

ProgramWindows::ProgramWindows(AppContext& ctx, UiServices& ui, const QStringList& arguments)
    : ProgramWindows(ctx, ui, Utf8Arguments(arguments)) {}

ProgramWindows::ProgramWindows(AppContext& ctx, UiServices& ui, const std::vector<std::string>& arguments)
    : ctx_(ctx), ui_(ui), main_(std::make_unique<TFormMain>(ctx, ui, arguments)) {
    // Each window is complete before the next one starts: a window's creation
    // reads the language and keys that the ones before it have set.
    TFormMain& main = *main_;
    auto* about = new TFormAbout(ctx, ui, main);
    auto* progress = new TFormProgress(ctx, ui, main);
    auto* options = new TFormOptions(ctx, main);
    auto* fileInfo = new TFormFileInfo(ctx, ui, main);
    auto* errors = new TFormErrors(ctx, ui, main);
    auto* cmdLine = new TFormCmdLine(ctx, main);
    others_.reset(new SecondaryWindows{*about, *progress, *options, *fileInfo, *errors, *cmdLine});
    main.AttachWindows(others_.get());
}

ProgramWindows::~ProgramWindows() {
    // The main window no longer reaches the others; they go before it, newest first.
    main_->AttachWindows(nullptr);
    delete &others_->CmdLine;
    delete &others_->Errors;
    delete &others_->FileInfo;
    delete &others_->Options;
    delete &others_->Progress;
    delete &others_->About;
    others_.reset();
    main_.reset();
}

} // namespace cw
