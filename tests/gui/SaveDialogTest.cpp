// The real save dialog of UiServices, driven as a user would: a name typed
// with or without its extension where that file exists asks before replacing
// it, and "No" leaves the file as it was; a proposed name holding double
// quotes is taken as one name.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "QtText.h"
#include "UiServices.h"
#include "support/ProgramFixture.h"
#include "text/LangConversion.h"
#include "text/LangFiles.h"
#include "text/LangMain.h"

using namespace cw;

namespace {

// Answers the dialogs as they open: types `typed` (unless empty) and presses
// Enter in the file dialog, then answers the overwrite question with `yes`;
// a file dialog still open after the answer is cancelled.
class DialogDriver : public QObject {
public:
    DialogDriver(QString typed, bool yes) : typed_(std::move(typed)), yes_(yes) {
        connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
        timer_.start(20);
    }
    QStringList questions;

private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions.append(box->text());
            box->button(yes_ ? QMessageBox::Yes : QMessageBox::No)->click();
            answered_ = true;
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible())
            return;
        if (answered_ || entered_) {
            dialog->reject();
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        if (!typed_.isEmpty())
            edit->setText(typed_);
        entered_ = true;
        // Enter may open the question, whose loop blocks the slot that pressed
        // it: pressed from a slot of its own, so that this timer goes on.
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }

    QString typed_;
    bool yes_;
    bool entered_ = false;
    bool answered_ = false;
    QTimer timer_;
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The filters of every save dialog of the program.
void FilterRows() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ext");
    const std::pair<const char*, QString> rows[] = {
        {"profile", DialogFilter(lang_main::dlgProfileFilter(Language::English))},
        {"file list", DialogFilter(lang_main::dlgFileListFilter(Language::Polish))},
        {"error log", DialogFilter(txt::LogFilter(Language::English))},
        {"batch file", DialogFilter(txt::BatFilter(Language::English)) + QStringLiteral(";;") +
                           DialogFilter(txt::ShFilter(Language::English))},
        {"file info", DialogFilter(lang_files::dlgSaveFilter(Language::Polish))},
    };
    const char* exts[] = {"ini", "lst", "log", "bat", "txt"};
    int i = 0;
    for (const auto& [name, filter] : rows)
        QTest::newRow(name) << filter << QString::fromLatin1(exts[i++]);
}

} // namespace

class SaveDialogTest : public QObject {
    Q_OBJECT
private slots:
    void anExistingFileIsReplacedOnlyAfterYes_data() { FilterRows(); }
    void anExistingFileIsReplacedOnlyAfterYes() {
        QFETCH(QString, filter);
        QFETCH(QString, ext);
        test::TempDir dir;
        const QString folder = QString::fromStdString(dir.Path());
        const QString existing = folder + QStringLiteral("/My Phone.") + ext;
        Write(existing, "keep me\r\n");
        QtUiServices ui;
        for (const QString& typed : {QStringLiteral("My Phone"), QStringLiteral("My Phone.") + ext}) {
            {
                DialogDriver no(typed, false);
                const QString answer = ui.GetSaveFileName(nullptr, QString(), folder, filter, nullptr);
                QVERIFY2(answer.isEmpty(), qPrintable(answer));
                QCOMPARE(no.questions.size(), 1);
                QVERIFY(no.questions.first().contains(QStringLiteral("My Phone.") + ext));
                QCOMPARE(ReadAll(existing), QByteArray("keep me\r\n"));
            }
            DialogDriver yes(typed, true);
            QCOMPARE(ui.GetSaveFileName(nullptr, QString(), folder, filter, nullptr), existing);
            QCOMPARE(yes.questions.size(), 1);
        }
    }

    void aProposedNameWithQuotesIsOneName_data() { FilterRows(); }
    void aProposedNameWithQuotesIsOneName() {
        QFETCH(QString, filter);
        QFETCH(QString, ext);
        test::TempDir dir;
        const QString folder = QString::fromStdString(dir.Path());
        const QString proposed = folder + QStringLiteral("/klip \"jeden\" \u017C.avi_info.") + ext;
        QtUiServices ui;
        {
            DialogDriver accept(QString(), true);
            QCOMPARE(ui.GetSaveFileName(nullptr, QString(), proposed, filter, nullptr), proposed);
            QVERIFY(accept.questions.isEmpty());
        }
        // Where it exists, the question names it and "No" keeps it.
        Write(proposed, "old");
        DialogDriver no(QString(), false);
        QVERIFY(ui.GetSaveFileName(nullptr, QString(), proposed, filter, nullptr).isEmpty());
        QCOMPARE(no.questions.size(), 1);
        QVERIFY(no.questions.first().contains(QStringLiteral("klip \"jeden\"")));
        QCOMPARE(ReadAll(proposed), QByteArray("old"));
    }

    void theScriptDialogsExtensionFollowsTheChosenType() {
        test::TempDir dir;
        const QString folder = QString::fromStdString(dir.Path());
        const QString sh = DialogFilter(txt::ShFilter(Language::English));
        Write(folder + QStringLiteral("/run.sh"), "#!/bin/sh\n");
        QtUiServices ui;
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                d->selectNameFilter(d->nameFilters().last());
        });
        DialogDriver no(QStringLiteral("run"), false);
        QString chosen;
        const QString answer = ui.GetSaveFileName(
            nullptr, QString(), folder, DialogFilter(txt::BatFilter(Language::English)) + ";;" + sh, &chosen);
        QVERIFY(answer.isEmpty());
        QCOMPARE(no.questions.size(), 1);
        QVERIFY(no.questions.first().contains(QStringLiteral("run.sh")));
    }
};

QTEST_MAIN(SaveDialogTest)

#include "SaveDialogTest.moc"
