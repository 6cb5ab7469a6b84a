// The list-file, dropped-file, file-info, About and options handlers of the main window.
#include <QCollator>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "About.h"
#include "FileInfo.h"
#include "Main.h"
#include "Options.h"
#include "ProgramWindows.h"
#include "QtText.h"
#include "UiServices.h"
#include "media/ListFiles.h"
#include "media/MediaProbe.h"
#include "settings/AppParams.h"
#include "support/TL_FileSystem.h"
#include "text/LangMain.h"

namespace cw {

namespace {

QString FileListFilter(Language lang) {
    return DialogFilter(lang_main::dlgFileListFilter(lang));
}

// A name typed without an extension gets the dialog's default one.
QString WithDefaultExt(const QString& fileName, const char* ext) {
    if (!ExtractFileExt(ExtractFileName(S(fileName))).empty())
        return fileName;
    return fileName + QLatin1Char('.') + QLatin1String(ext);
}

// Names dropped while a conversion runs wait here until it has ended: a drop
// must not change the list, or re-apply the enabling rules, during the run.
class PendingDrops : public QObject {
public:
    explicit PendingDrops(TFormMain* main) : QObject(main), main_(main) {
        setObjectName(QStringLiteral("pendingDrops"));
        timer_.setInterval(250);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (main_->IsConverting())
                return;
            timer_.stop();
            main_->HandleDroppedFiles(std::exchange(names_, {}));
        });
    }
    void Add(const QStringList& names) {
        names_ += names;
        timer_.start();
    }
    int Count() const { return static_cast<int>(names_.size()); }

private:
    TFormMain* main_;
    QStringList names_;
    QTimer timer_;
};

PendingDrops* PendingDropsOf(TFormMain* main) {
    if (auto* p = dynamic_cast<PendingDrops*>(
            main->findChild<QObject*>(QStringLiteral("pendingDrops"), Qt::FindDirectChildrenOnly)))
        return p;
    return new PendingDrops(main);
}

// The paths of a list file; one too large to be a list is refused, in words.
std::vector<std::string> ReadListFileOrRefuse(const std::string& fileName, Language lang) {
    if (const std::string tooLarge = ListFileTooLarge(fileName, lang); !tooLarge.empty())
        throw std::runtime_error(tooLarge);
    return ReadListFile(fileName);
}

// Appends the files a list file names, as the bytes it holds (a name need not
// be UTF-8); the reader's std::system_error reaches the error box.
void LoadFileList(TFormMain& main, const QString& fileName, Language lang) {
    main.AddFilesToList(ReadListFileOrRefuse(S(fileName), lang));
}

} // namespace

void TFormMain::actLoadFileListExecute() {
    QString fileName = ui_.GetOpenFileName(this, QString(), dlgFileListDir, FileListFilter(ctx_.AppLang));
    if (fileName.isEmpty())
        return;
    if (!FileExists(S(fileName)))
        fileName = WithDefaultExt(fileName, "lst");
    // The dialog starts at the file it last named.
    dlgFileListDir = fileName;
    if (const std::string tooLarge = ListFileTooLarge(S(fileName), ctx_.AppLang); !tooLarge.empty()) {
        ui_.Warning(this, Q(tooLarge));
        return;
    }
    LoadFileList(*this, fileName, ctx_.AppLang);
    ReportRefusedFiles();
    InitControls();
}

void TFormMain::actSaveFileListExecute() {
    QString fileName =
        ui_.GetSaveFileName(this, QString(), dlgFileListDir, FileListFilter(ctx_.AppLang), nullptr);
    if (fileName.isEmpty())
        return;
    fileName = WithDefaultExt(fileName, "lst");
    dlgFileListDir = fileName;
    WriteListFile(S(fileName), files_.Rows());
    // A line break in a name would make its line name other files: that row is left out.
    for (const std::string& path : RowsListFileCannotHold(files_.Rows()))
        ui_.Warning(this, Q(std::string(lang_main::msgListCannotHoldRow(ctx_.AppLang)) + "\"" + path + "\""));
}

void TFormMain::actShowHideFileInfoExecute() {
    const std::string encoder = GetEncoderPath(ctx_.AppParams);
    if (encoder.empty() || !FileExists(encoder)) {
        ui_.Warning(this, Q(EncoderMissingText(ctx_.AppLang)));
        return;
    }
    TFormFileInfo& info = windows_->FileInfo;
    if (info.isVisible()) {
        info.hide();
    } else {
        // Opened by a key: it gets the focus, so that its own keys (Esc) reach it.
        info.show();
        info.raise();
        info.activateWindow();
    }
    const QList<int> rows = SelectedRows();
    if (info.isVisible() && !rows.isEmpty()) {
        TMediaInfo media;
        const std::string file = RowFullPath(files_.Row(rows.first()).Rec);
        GetMediaInfo(file, encoder, media, ctx_.DecimalSep);
        MeasureEstimatedDuration(file, encoder, media, ctx_.DecimalSep);
        const std::string copy = CopyVerdictOf(file, media);
        info.UpdateList(media, copy);
    }
}

void TFormMain::lvSelectItem() {
    // A probe runs the encoder; never beside a running conversion. During
    // start-up (the first argument) the file info window does not exist yet.
    if (!windows_ || !windows_->FileInfo.isVisible() || IsConverting())
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    TMediaInfo media;
    const std::string file = RowFullPath(files_.Row(rows.first()).Rec);
    GetMediaInfo(file, GetEncoderPath(ctx_.AppParams), media, ctx_.DecimalSep);
    MeasureEstimatedDuration(file, GetEncoderPath(ctx_.AppParams), media, ctx_.DecimalSep);
    const std::string copy = CopyVerdictOf(file, media);
    windows_->FileInfo.UpdateList(media, copy);
}

void TFormMain::actAboutExecute() {
    windows_->About.show();
    windows_->About.raise();
    windows_->About.activateWindow();
}

void TFormMain::actShowOptionsExecute() {
    windows_->Options.show();
    windows_->Options.raise();
    windows_->Options.activateWindow();
}

void TFormMain::AddStartFiles(const std::vector<std::string>& arguments) {
    for (const std::string& name : arguments) {
        try {
            if (IsListFileName(name) && FileExists(name))
                AddFilesToList(ReadListFileOrRefuse(name, ctx_.AppLang));
            else if (FileExists(name))
                AddToList(name);
        } catch (const std::exception& e) {
            // An unreadable list file: said, and the other arguments still come.
            ui_.Critical(this, QString::fromUtf8(e.what()));
        }
    }
    RenumLv();
    ReportRefusedFiles();
    InitControls();
}

void TFormMain::HandleDroppedFiles(const QStringList& paths) {
    QStringList names;
    for (QString name : paths) {
        // A directory may arrive with a trailing "/"; its own name decides.
        while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
            name.chop(1);
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.isEmpty())
        return;
    if (IsConverting()) {
        PendingDropsOf(this)->Add(names);
        return;
    }
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    try {
        for (const QString& name : names) {
            if (IsListFileName(S(name)))
                LoadFileList(*this, name, ctx_.AppLang);
            else if (DirExists(S(name)))
                AddFolderToList(S(name));
            else
                AddToList(name);
        }
    } catch (...) {
        // Names before the unreadable list file stay; the list is renumbered either way.
        RenumLv();
        ReportRefusedFiles();
        throw;
    }
    RenumLv();
    ReportRefusedFiles();
    InitControls();
}

} // namespace cw
