// A ConversionView that records what the driver shows, for the core tests.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conversion/ConversionView.h"
#include "text/MessageSink.h"

namespace cw::test {

// Implements the view and the message sink by storing what it is told, so a test can run driver
// code and then compare plain fields. The events list gives the order across calls: disabling,
// enabling, row statuses, shown windows, log clearing and warnings append to it, while captions,
// paths, progress and echo just overwrite their latest value. PumpMessages is the one call that
// feeds something back: it runs the test's hook and returns the value the test chose.
class FakeConversionView : public ConversionView, public MessageSink {
public:
    std::vector<std::string> events;      // everything, in order
    std::map<int, std::string> rowStatus; // the last status of each row
    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, int>> logEntries;
    std::string errorsCaption;
    std::string abortCaption;
    std::string status, inputFile, outputFile, echo;
    // Starts at -1, so a test can tell a reported 0 from no report at all.
    int progress = -1;
    int progressWindowShown = 0, errorsWindowShown = 0, encoderMissing = 0;
    int disabled = 0, enabled = 0, pumps = 0;
    bool pumpResult = true;
    std::function<void(FakeConversionView&)> onPump; // runs on every pump

    void DisableAll() override { ++disabled, events.push_back("disable"); }
    void EnableAll() override { ++enabled, events.push_back("enable"); }

    void SetRowStatus(int row, const std::string& s) override {
        rowStatus[row] = s;
        events.push_back("row " + std::to_string(row) + ": " + s);
    }
    void ShowProgressWindow() override { ++progressWindowShown, events.push_back("show progress"); }
    void SetAbortCaption(const std::string& c) override { abortCaption = c; }
    void SetInputFile(const std::string& p) override { inputFile = p; }
    void SetOutputFile(const std::string& p) override { outputFile = p; }
    void SetStatus(const std::string& s) override { status = s; }
    void SetStatusColor(const Rgb&) override {}
    void ResetStatusColor() override {}
    void SetProgress(int percent) override { progress = percent; }
    void SetBarColor(const Rgb&) override {}
    void SetEcho(const std::string& text) override { echo = text; }
    // Keeps the first keepLines lines of the echo, counted by CR LF, and puts text in place of the
    // rest. With the echo "a\r\nb\r\nc" and keepLines 1, pos becomes 3, so "a\r\n" stays; with
    // keepLines 0 the whole echo is replaced.
    void UpdateEcho(size_t keepLines, const std::string& text) override {
        size_t pos = 0;
        for (size_t i = 0; i < keepLines && pos != std::string::npos; ++i) {
            pos = echo.find("\r\n", pos);
            pos = pos == std::string::npos ? pos : pos + 2;
        }
        // An echo with fewer line ends than keepLines leaves pos at npos; it is then kept whole
        // and text is appended.
        echo = echo.substr(0, pos == std::string::npos ? echo.size() : pos) + text;
    }
    void ClearErrorLog() override {
        logEntries.clear();
        events.push_back("clear log");
    }
    void AddErrorLogEntry(const std::string& text, int number) override {
        logEntries.emplace_back(text, number);
    }
    void SetErrorsCaption(const std::string& c) override { errorsCaption = c; }
    void ShowErrorsWindow() override { ++errorsWindowShown, events.push_back("show errors"); }
    // These reports do not enter events, so their order against other calls cannot be checked.
    std::vector<RunProgress> runProgress; // every report
    int runStarted = 0, runEnded = 0;
    RunSummary summary;
    void SetRunProgress(const RunProgress& p) override { runProgress.push_back(p); }
    void RunStarted(int) override { ++runStarted; }
    void RunEnded(const RunSummary& s) override {
        ++runEnded;
        summary = s;
    }
    bool PumpMessages() override {
        ++pumps;
        // Calling an empty std::function would throw, and most tests need no hook.
        if (onPump)
            onPump(*this);
        // Read after the hook has run, so onPump can set pumpResult and end the run from within
        // that same pump.
        return pumpResult;
    }
    void ShowWarning(const std::string& text) override {
        warnings.push_back(text);
        events.push_back("warning: " + text);
    }
};

} // namespace cw::test
