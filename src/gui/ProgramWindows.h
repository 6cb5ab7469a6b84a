// The program's seven windows and their owner: the main window first,
// complete with the settings it read, then the other six as its children in
// the order About, Progress, Options, FileInfo, Errors, CmdLine. main() and
// the GUI tests build the windows through this one class.
#pragma once

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace cw {

struct AppContext;
class UiServices;
class TFormMain;
class TFormAbout;
class TFormProgress;
class TFormOptions;
class TFormFileInfo;
class TFormErrors;
class TFormCmdLine;

// The windows the main window hands work to.
struct SecondaryWindows {
    TFormAbout& About;
    TFormProgress& Progress;
    TFormOptions& Options;
    TFormFileInfo& FileInfo;
    TFormErrors& Errors;
    TFormCmdLine& CmdLine;
};

class ProgramWindows {
public:
    // `arguments`: the command line without the program name, as its bytes
    // (a file name need not be UTF-8).
    ProgramWindows(AppContext& ctx, UiServices& ui, const std::vector<std::string>& arguments = {});
    ProgramWindows(AppContext& ctx, UiServices& ui, const QStringList& arguments);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    AppContext& Context() const { return ctx_; }
    UiServices& Ui() const { return ui_; }
    TFormMain& Main() const { return *main_; }
    TFormAbout& About() const { return others_->About; }
    TFormProgress& Progress() const { return others_->Progress; }
    TFormOptions& Options() const { return others_->Options; }
    TFormFileInfo& FileInfo() const { return others_->FileInfo; }
    TFormErrors& Errors() const { return others_->Errors; }
    TFormCmdLine& CmdLine() const { return others_->CmdLine; }

private:
    AppContext& ctx_;
    UiServices& ui_;
    std::unique_ptr<TFormMain> main_;
    std::unique_ptr<SecondaryWindows> others_;
};

} // namespace cw
