// Records every dialog and message a window asks for and answers from queues
// that the test fills, so that no modal dialog ever opens in a test.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "UiServices.h"

namespace cw::test {

class FakeUiServices : public UiServices {
public:
    // All four kinds go into one list, so a test can also check the order in which a warning and a
    // question came.
    struct Message {
        QString kind; // "warning", "critical", "information", "question"
        QString text;
    };

    // Each entry is a whole selection: {{"a", "b"}, {"c"}} gives two files to the first call, one
    // to the second and an empty list, as if cancelled, from the third on.
    QList<QStringList> openFileNamesAnswers; // one answer per GetOpenFileNames call
    QStringList openFileNameAnswers;
    QStringList saveFileNameAnswers;
    // Not a queue: it stays in force for every save dialog until the test changes it.
    QString saveSelectedFilter; // handed back as the chosen filter
    QStringList directoryAnswers;
    QList<bool> questionAnswers; // empty: answer No
    QStringList textAnswers;     // empty: cancelled
    bool powerOffResult = true;
    QList<bool> countdownAnswers;         // empty: the countdown runs out
    std::function<bool()> powerOffAnswer; // when set, answers in place of powerOffResult

    QList<Message> messages;
    QList<std::function<void(bool)>> laterAnswers;
    QList<QUrl> openedUrls;
    QStringList dialogCaptions;
    QStringList dialogFilters;
    QStringList dialogDirs;
    int powerOffCalls = 0;
    QList<int> countdowns; // the seconds of each countdown shown

    QStringList GetOpenFileNames(QWidget*, const QString& caption, const QString& dir,
                                 const QString& filter) override {
        Record(caption, dir, filter);
        return openFileNamesAnswers.isEmpty() ? QStringList() : openFileNamesAnswers.takeFirst();
    }
    QString GetOpenFileName(QWidget*, const QString& caption, const QString& dir,
                            const QString& filter) override {
        Record(caption, dir, filter);
        return openFileNameAnswers.isEmpty() ? QString() : openFileNameAnswers.takeFirst();
    }
    QString GetSaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                            QString* selectedFilter) override {
        Record(caption, dir, filter);
        if (selectedFilter && !saveSelectedFilter.isEmpty())
            *selectedFilter = saveSelectedFilter;
        return saveFileNameAnswers.isEmpty() ? QString() : saveFileNameAnswers.takeFirst();
    }
    QString GetExistingDirectory(QWidget*, const QString& caption, const QString& dir) override {
        Record(caption, dir, QString());
        return directoryAnswers.isEmpty() ? QString() : directoryAnswers.takeFirst();
    }
    void Warning(QWidget*, const QString& text) override {
        messages.append({QStringLiteral("warning"), text});
    }
    void Critical(QWidget*, const QString& text) override {
        messages.append({QStringLiteral("critical"), text});
    }
    void Information(QWidget*, const QString& text) override {
        messages.append({QStringLiteral("information"), text});
    }
    bool Question(QWidget*, const QString& text) override {
        messages.append({QStringLiteral("question"), text});
        return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
    }
    // The answer waits in laterAnswers for the test to give (AnswerLater).
    void AskLater(QWidget*, const QString& text, std::function<void(bool)> answer) override {
        messages.append({QStringLiteral("question"), text});
        laterAnswers.append(std::move(answer));
    }
    // Answers the oldest question still waiting; false when none waits.
    bool AnswerLater(bool yes) {
        if (laterAnswers.isEmpty())
            return false;
        laterAnswers.takeFirst()(yes);
        return true;
    }
    bool GetText(QWidget*, const QString& caption, const QString&, QString& text) override {
        dialogCaptions.append(caption);
        if (textAnswers.isEmpty())
            return false;
        text = textAnswers.takeFirst();
        return true;
    }
    bool OpenUrl(const QUrl& url) override {
        openedUrls.append(url);
        return true;
    }
    bool CountDownToPowerOff(int seconds, Language) override {
        countdowns.append(seconds);
        return countdownAnswers.isEmpty() ? true : countdownAnswers.takeFirst();
    }
    bool PowerOff() override {
        ++powerOffCalls;
        return powerOffAnswer ? powerOffAnswer() : powerOffResult;
    }

    QStringList MessageTexts(const QString& kind) const {
        QStringList texts;
        for (const Message& m : messages)
            if (m.kind == kind)
                texts.append(m.text);
        return texts;
    }

private:
    // Appends to all three lists, with an empty filter for directory dialogs, to keep their
    // indexes in step.
    void Record(const QString& caption, const QString& dir, const QString& filter) {
        dialogCaptions.append(caption);
        dialogDirs.append(dir);
        dialogFilters.append(filter);
    }
};

} // namespace cw::test
