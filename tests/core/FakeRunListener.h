// A RunListener that records what a run tells its front end, laid out as the
// progress window, the rows and the error log show it, for the core tests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversion/RunControl.h"
#include "conversion/RunEvents.h"
#include "text/MessageSink.h"

namespace cw::test {

class FakeRunListener : public RunListener, public MessageSink {
public:
    std::vector<std::string> events;      // everything, in order
    std::map<int, std::string> rowStatus; // the last status of each row
    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, int>> logEntries;
    std::string errorsCaption;
    std::string abortCaption;
    std::string status, inputFile, outputFile, echo;
    int progress = -1;
    int progressWindowShown = 0, errorsWindowShown = 0;
    int disabled = 0, enabled = 0, pumps = 0;
    bool pumpResult = true;
    std::function<void(FakeRunListener&)> onPump; // runs on every pump
    std::vector<RunProgress> runProgress;         // every report
    int runStarted = 0, runEnded = 0;             // conversions that came to their files
    RunSummary summary;
    // The rows the first report queued, and those the run's end left unstarted.
    std::vector<int> queuedRows, notStartedRows;
    std::string queuedStatus, notStartedStatus;
    int echoRow = -1;
    // The abort and pause the tests press; it outlives a reassignment of the
    // listener, as a driver holds on to it.
    RunControl& Control() { return *control_; }

    void RunStarted(const RunStart& s) override {
        ++disabled, events.push_back("disable");
        logEntries.clear(), events.push_back("clear log");
        errorsCaption = s.ErrorsCaption;
        abortCaption = "Abort";
        single_ = s.AtOnce == 1;
        converting_ = false;
    }
    void RunProgressed(const RunProgress& p) override {
        if (!converting_) {
            converting_ = true;
            ++runStarted;
            ++progressWindowShown, events.push_back("show progress");
            progress = 0;
        }
        runProgress.push_back(p);
        if (!p.QueuedRows.empty()) {
            queuedRows = p.QueuedRows;
            queuedStatus = p.QueuedStatus;
        }
        if (!p.Status.empty())
            status = p.Status;
        if (p.BarPercent >= 0)
            progress = p.BarPercent;
    }
    void FileStarted(const FileStart& f) override {
        SetRowStatus(f.Row, f.RowStatus);
        if (!single_)
            return;
        inputFile = f.Input;
        outputFile = f.Output;
        if (f.Encodes) {
            progress = 0;
            echo.clear();
            status = f.Status;
        }
    }
    void FileProgressed(const FileProgress& f) override {
        if (f.HasReadings && !f.RowStatus.empty())
            SetRowStatus(f.Row, f.RowStatus);
        if (f.HasReadings && single_) {
            progress = f.Readings.Percent;
            status = f.Status;
        }
        if (f.EchoSwitched) {
            inputFile = f.Input;
            outputFile = f.Output;
        }
        if (f.Echo.What == EchoUpdate::Kind::Whole)
            echo = f.Echo.Text;
        else if (f.Echo.What == EchoUpdate::Kind::Delta)
            UpdateEcho(f.Echo.KeepLines, f.Echo.Text);
    }
    void FileEnded(const FileEnd& f) override {
        if (f.FillBar)
            progress = 100;
        SetRowStatus(f.Row, f.Status);
        if (single_)
            status = f.Status;
    }
    void LogEntryAdded(const LogEntry& e) override { logEntries.emplace_back(e.Text, e.Number); }
    std::vector<std::string> notes;
    void NoteAdded(const std::string& note) override { notes.push_back(note); }
    void RunEnded(const RunEnd& e) override {
        ++enabled, events.push_back("enable");
        if (e.Completed)
            abortCaption = "Close";
        if (e.ShowErrorLog)
            ++errorsWindowShown, events.push_back("show errors");
        if (!e.ErrorsCaption.empty())
            errorsCaption = e.ErrorsCaption;
        if (e.Converted) {
            ++runEnded;
            summary = e.Summary;
        }
        notStartedRows = e.NotStartedRows;
        notStartedStatus = e.NotStartedStatus;
    }
    bool PumpMessages() override {
        ++pumps;
        if (onPump)
            onPump(*this);
        return pumpResult;
    }
    int EchoRow() override { return echoRow; }
    void ShowWarning(const std::string& text) override {
        warnings.push_back(text);
        events.push_back("warning: " + text);
    }

private:
    void SetRowStatus(int row, const std::string& s) {
        rowStatus[row] = s;
        events.push_back("row " + std::to_string(row) + ": " + s);
    }
    // Keeps the first `keepLines` lines of the echo and replaces the rest by `text`.
    void UpdateEcho(size_t keepLines, const std::string& text) {
        size_t pos = 0;
        for (size_t i = 0; i < keepLines && pos != std::string::npos; ++i) {
            pos = echo.find("\r\n", pos);
            pos = pos == std::string::npos ? pos : pos + 2;
        }
        echo = echo.substr(0, pos == std::string::npos ? echo.size() : pos) + text;
    }
    std::shared_ptr<RunControl> control_ = std::make_shared<RunControl>();
    bool single_ = true;
    bool converting_ = false;
};

} // namespace cw::test
