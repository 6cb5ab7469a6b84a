// One run once its checks have passed: plan → probe → start → poll → decide →
// record. Rows start in list order, up to the request's number at once; each
// running file has its own encode (FileEncode); every row's end goes through
// Decide and is recorded in one place. The session writes the run's record
// (TConversionState) only where named below: the file number, the probe of
// the file under way and, one at a time, the line list.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "conversion/ArgumentBuilder.h"
#include "conversion/ConversionState.h"
#include "conversion/EncoderAccess.h"
#include "conversion/FileEncode.h"
#include "conversion/OutputPlan.h"
#include "conversion/OutputReadBack.h"
#include "conversion/ProbeQueue.h"
#include "conversion/RunControl.h"
#include "conversion/RunEvents.h"
#include "conversion/RunRequest.h"
#include "conversion/ScriptExport.h"
#include "text/MessageSink.h"

namespace cw {

// What a session works with; it touches nothing else.
struct SessionParts {
    const RunRequest& Request;
    const std::vector<PlannedOutput>& Plans;
    Encoder& Program;
    const ParamGroups& Groups; // the run's groups, without a file's probe
    ScriptBuilder* Script;     // a script run: null when converting
    TConversionState& State;
    int& ErrorCount;
    RunListener& Listener;
    MessageSink& Sink;
    const RunControl& Control;
    int PauseMs;
};

class RunSession {
public:
    RunSession(const SessionParts& parts, RunResult& result);
    // An error on the way out: the encoders go before their files, the
    // probes end with their current file.
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // Converts (or writes to the script) every ticked row. False when a
    // refusal (a script that cannot hold a path) ended the run.
    bool ConvertAll();

    // The user aborted, or the front end went away.
    bool Aborted() const { return p_.Control.AbortRequested() || frontEndGone_; }

private:
    bool Single() const { return atOnce_ == 1; }
    bool PerFile() const { return p_.Request.Dialect == EncoderDialect::Modern; }

    // Starting rows.
    bool StartRowsDue(size_t& next);
    size_t EncodesHoldingASlot() const;
    bool MemoryHolds(size_t row) const;
    int PauseBeforeFile() const;
    bool BeginRow(int row);
    void ConvertRow(int row, int number, RowEnd& end);
    bool ScriptCanHold(int row);
    bool FileCanBeMade(int row, const BuilderInput& fileInput, RowEnd& end);
    void AnnounceFile(int row, int number, bool encodes);
    void StartEncode(int row, int number, const ParamGroups& groups, const SizeLimitPlan& limit,
                     const OutputExpectation& expected);

    // Waiting with the front end alive.
    void Pump();
    void Pause(int ms);
    void SyncPause();

    // Probes.
    void ProbeAll();
    TMediaInfo ProbeOf(int row);
    bool ProbeTimedOut(int row) const;
    void SumDurations();
    int64_t DurationOf(int row) const;

    // The running encoders.
    void Watch();
    void ShowEncodes(RunClock::time_point now);
    void ShowEcho(RunClock::time_point now);
    bool ReadingBack(FileEncode& e);
    void FinishEncode(FileEncode& e);

    // Rows ending.
    void EndRow(int row, const RowEnd& end, const std::string& echo = {});
    void FlushLogs(bool final = false);
    void PublishProgress(RunClock::time_point now, bool force);
    RunProgress MeasureProgress(RunClock::time_point now) const;

    const SessionParts p_;
    const RunRequest& rq_;
    const Language lang_;
    RunResult& result_;
    const size_t atOnce_;
    const int files_; // ticked rows
    std::unique_ptr<ProbeQueue> probes_;
    bool totalKnown_ = false;
    bool queueAnnounced_ = false;
    bool frontEndGone_ = false;
    std::vector<bool> finished_;
    std::vector<std::string> logs_;
    std::vector<int> numbers_; // each row's place among the run's files, from 1
    size_t nextLog_ = 0;
    int doneRows_ = 0;
    int fileNumber_ = 0;
    // One at a time an abort is noticed once a row has been converted (or
    // written to the script); several at once at once.
    bool abortStops_;
    std::deque<LineList> ownLines_;
    std::vector<std::unique_ptr<FileEncode>> running_;
    // Declared after the encodes it reads back, so that it ends before them.
    OutputReadBack readBacks_;
    RunClock::time_point lastPump_ = RunClock::now();
    RunClock::time_point lastProgress_{};
    RunClock::time_point firstStart_{};
    RunClock::time_point lastEncoderEnd_{};
    bool paused_ = false;
    RunClock::time_point pausedSince_{};
    RunClock::duration pausedTotal_{};
    int64_t totalMediaSec_ = 0;
    double finishedMediaSec_ = 0;
    std::vector<std::string> fullDirs_; // output directories whose disk ran full
    int echoRow_ = -1;
    uint64_t echoRevision_ = 0;
    RunClock::time_point lastEcho_{};
};

} // namespace cw
