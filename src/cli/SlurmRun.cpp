/*
 * Spreads a run over a Slurm job array, one task for each file that needs work, and reports it
 * through the same listener calls as files with a start, progress and an end. Run plans the rows,
 * Prepare writes the job folder, Submit starts the array, Follow polls squeue and reads the tasks'
 * JSON output until each has ended, and RemoveUnfinished clears up. The index in tasks_ ties it
 * together: it is the array index and the number in the file names. Within a task, ReadSlurmTask
 * gets the arguments back from the file Prepare wrote.
 */
#include "SlurmRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#include "Console.h"
#include "Json.h"
#include "RunEnd.h"
#include "conversion/ArgumentBuilder.h"
#include "conversion/RunSummaryText.h"
#include "process/ConRun.h"
#include "settings/AppParams.h"
#include "settings/Profiles.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"
#include "text/LangCli.h"
#include "text/LangWatch.h"

namespace cw::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The number is the index in tasks_, counted from 0. The .out and .err names must match the
// task-%a patterns given to sbatch in Submit, where Slurm puts in the array index.
constexpr const char* kTaskArgs = "task-%d.args";
constexpr const char* kTaskOut = "task-%d.out";
constexpr const char* kTaskErr = "task-%d.err";

// With an empty folder the name is relative to the current directory. ReadSlurmTask relies on
// that, as the job is started with the job folder as its working directory.
std::string TaskFile(const std::string& dir, const char* pattern, int task) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, task);
    return dir.empty() ? std::string(name) : JoinPath(dir, name);
}

// Slurm's programs beside this one first (a private installation), then on PATH.
std::string FindProgram(const std::string& name) {
    // Reuses the search for the encoder by naming the wanted program as the encoder file. Submit
    // takes an empty result as not found.
    TAppParams p;
    p.AppDir = GetAppDir(GetProgramPath());
    p.EncoderFile = name;
    return GetEncoderPath(p);
}

// Exit begins as 1, so a tool that could not even be started counts as failed.
struct Captured {
    uint32_t Exit = 1;
    std::vector<std::string> Lines;
};

Captured RunTool(const std::string& exe, const std::vector<std::string>& args) {
    Captured c;
    try {
        c.Exit = RunConsoleApp(exe, args, nullptr,
                               [&c](int, const std::string& line) { c.Lines.push_back(line); });
    } catch (const std::system_error& e) {
        // The reason is kept as if the tool had printed it, so that Submit can show it in its
        // error message.
        c.Lines.push_back(e.what());
    }
    return c;
}

// Inside single quotes the shell treats only the single quote itself as special. It is written by
// closing, escaping and reopening: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The word is passed to the task after --if-exists; any policy other than the two named here is
// sent as "rename".
const char* PolicyWord(OutputExistsPolicy p) {
    switch (p) {
    case OutputExistsPolicy::Overwrite:
        return "overwrite";
    case OutputExistsPolicy::Skip:
        return "skip";
    default:
        return "rename";
    }
}

// Takes the "outcome" word of a task's file-end event. For an unknown word EndTask goes on as if
// the task had left no outcome.
std::optional<FileOutcome> OutcomeFromName(const std::string& name) {
    static const std::map<std::string, FileOutcome> names{
        {"done", FileOutcome::Converted},
        {"renamed", FileOutcome::Renamed},
        {"overwritten", FileOutcome::Overwritten},
        {"skipped", FileOutcome::Skipped},
        {"failed", FileOutcome::Failed},
        {"aborted", FileOutcome::Aborted},
        {"size-limit-reached", FileOutcome::SizeLimitReached}};
    const auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// One file of the run and its task.
struct Task {
    // Index into rq_.Rows and result_.Rows, not into tasks_.
    size_t Row = 0;
    // Place among the checked rows, counted from 1, as the listener shows it. Files that get no
    // task use up numbers too.
    int Number = 0;
    PlannedOutput Plan;
    std::string Input;
    // What its output file has shown so far.
    size_t ReadBytes = 0;
    // The tail of the output that has no line end yet; ReadTask completes it with the next chunk.
    std::string Partial;
    bool Started = false;
    bool Ended = false;
    // Set at the first retry, so a task that is lost again ends as failed.
    bool Retried = false;
    // Since its requeue: when it was asked for, and whether squeue has shown
    // the task waiting or running again (until then its old end state is stale).
    std::optional<Clock::time_point> RequeuedAt;
    // Spaces out repeated requests, while RequeuedAt keeps the time of the first one and bounds
    // the whole wait.
    Clock::time_point LastRequeue{};
    bool BackSinceRequeue = false;
    std::optional<std::map<std::string, std::string>> Record; // its file-end event
    std::optional<Clock::time_point> GoneSince;               // not listed by squeue
};

class SlurmRun {
public:
    // The request and the terminal are held by reference and must outlive the object; the options
    // are copied.
    SlurmRun(const RunRequest& rq, const SlurmOptions& options, OutputMode mode, TerminalListener& terminal)
        : rq_(rq), options_(options), mode_(mode), terminal_(terminal) {}
    int Run();

private:
    bool Prepare(std::string& error);
    bool Submit(std::string& error);
    void Follow();
    void Requeue(int index, Task& t);
    std::map<int, std::string> States();
    void ReadTask(int index, Task& task);
    void EndTask(Task& task, bool cancelled);
    void EndLocally(size_t row, const PlannedOutput& plan, int number);
    void RemoveUnfinished();

    const RunRequest& rq_;
    SlurmOptions options_;
    OutputMode mode_;
    TerminalListener& terminal_;
    std::vector<PlannedOutput> plans_;
    // Order and positions are fixed once Prepare has written the argument files, because the
    // position is the array index. EndTask even works it out from the task's address, so it must
    // be given an element of this vector and not a copy.
    std::vector<Task> tasks_;
    // Empty until Prepare has a folder to make; RemoveUnfinished deletes nothing under an empty
    // name.
    std::string jobDir_;
    std::string jobId_;
    std::string squeue_;
    std::string scontrol_;
    std::string scancel_;
    int files_ = 0;
    int logNumber_ = 0;
    // Set once, when a stop is first seen. From then on no task is retried, and tasks without an
    // outcome end as aborted or skipped instead of lost.
    bool cancelled_ = false;
    RunResult result_;
};

// The job's folder beside the first output (the storage the nodes share):
// the settings as a profile, each task's arguments, the job script.
bool SlurmRun::Prepare(std::string& error) {
    if (tasks_.empty())
        return true;
    const std::string base = OutputDirOf(tasks_.front().Plan.Path);
    // The clock's tick count in the name keeps the folders of different runs beside the same
    // output apart.
    jobDir_ = JoinPath(base, ".clipwright-job-" +
                                 std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
    std::error_code ec;
    std::filesystem::create_directories(FsPath(jobDir_), ec);
    if (ec) {
        error = txt::SlurmCannotPrepare(rq_.Lang) + jobDir_ + ": " + ec.message();
        return false;
    }
    try {
        const std::string profile = JoinPath(jobDir_, "settings.ini");
        SaveProfile(profile, rq_.Settings);
        const char* lang = rq_.Lang == Language::Polish ? "pl" : "en";
        const char* dialect = rq_.Dialect == EncoderDialect::Legacy ? "legacy" : "modern";
        for (size_t i = 0; i < tasks_.size(); ++i) {
            const Task& t = tasks_[i];
            // ReadTask understands only JSON lines, hence --json. The name planned here is passed
            // as the output file, and "--" keeps an input that begins with a dash from being read
            // as an option.
            const std::vector<std::string> args{
                "--json",    "--lang",    lang,    "--encoder",   rq_.EncoderPath,          "--dialect",
                dialect,     "--profile", profile, "--if-exists", PolicyWord(rq_.IfExists), "--output-file",
                t.Plan.Path, "--",        t.Input};
            std::string data;
            // A zero byte ends each argument. No path can contain one, so spaces, quotes and line
            // breaks in file names need no escaping.
            for (const std::string& a : args)
                data += a + '\0';
            WriteFileAtomically(TaskFile(jobDir_, kTaskArgs, static_cast<int>(i)), data);
        }
        // No file name passes through this shell: the task reads its own.
        WriteFileAtomically(
            JoinPath(jobDir_, "job.sh"),
            "#!/bin/sh\n# One file of a clipwright-cli run; its arguments are in this folder.\n"
            "exec " +
                ShellQuoted(GetProgramPath()) + " --slurm-task \"$SLURM_ARRAY_TASK_ID\"\n");
    } catch (const std::system_error& e) {
        error = txt::SlurmCannotPrepare(rq_.Lang) + jobDir_ + ": " + e.what();
        return false;
    }
    return true;
}

// All four programs are looked up before anything is submitted, so a job is not started that could
// then be neither watched nor cancelled.
bool SlurmRun::Submit(std::string& error) {
    const std::string sbatch = FindProgram("sbatch");
    squeue_ = FindProgram("squeue");
    scontrol_ = FindProgram("scontrol");
    scancel_ = FindProgram("scancel");
    for (const auto& [name, path] : {std::pair{"sbatch", sbatch}, std::pair{"squeue", squeue_},
                                     std::pair{"scontrol", scontrol_}, std::pair{"scancel", scancel_}})
        if (path.empty()) {
            error = std::string(txt::SlurmNoProgram(rq_.Lang)) + name;
            return false;
        }
    // Needs at least one task, since size() - 1 would wrap around at zero; Run does not call
    // Submit without tasks. Five tasks with AtOnce 2 give --array=0-4%2.
    std::string array = "--array=0-" + std::to_string(tasks_.size() - 1);
    if (options_.AtOnce > 0)
        array += "%" + std::to_string(options_.AtOnce);
    // --chdir makes the relative output names land in the job folder, and --requeue marks the job
    // as one that may be run again, which Requeue depends on.
    std::vector<std::string> args{"--parsable",
                                  array,
                                  "--job-name=clipwright",
                                  "--chdir=" + jobDir_,
                                  "--output=task-%a.out",
                                  "--error=task-%a.err",
                                  "--requeue"};
    if (options_.Partition)
        args.push_back("--partition=" + *options_.Partition);
    // The script comes last, as sbatch hands whatever follows it to the script.
    args.push_back(JoinPath(jobDir_, "job.sh"));
    const Captured c = RunTool(sbatch, args);
    std::string id;
    // The first line that is not blank is the candidate for the id.
    for (const std::string& line : c.Lines)
        if (id.empty())
            id = Trim(line);
    id = id.substr(0, id.find(';')); // "id;cluster"
    // Only digits pass as an id, so a message printed in its place is not used in later commands
    // but shown as the reason of the failure.
    if (c.Exit != 0 || id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
        std::string text;
        for (const std::string& l : c.Lines)
            text += (text.empty() ? "" : " ") + l;
        error = txt::SlurmSubmitFailed(rq_.Lang) + text;
        return false;
    }
    jobId_ = id;
    if (mode_ == OutputMode::Json) {
        std::printf("%s\n", JsonLine()
                                .Str("event", "submitted")
                                .Str("job", jobId_)
                                .Int("tasks", static_cast<int64_t>(tasks_.size()))
                                .Text()
                                .c_str());
        // Lets a program reading through a pipe learn the job's id at once, not when the buffer
        // fills.
        std::fflush(stdout);
    } else {
        terminal_.ShowWarning(txt::SlurmSubmitted(rq_.Lang) + jobId_);
    }
    return true;
}

// Each task's state by its number, as squeue lists them (ended ones too).
std::map<int, std::string> SlurmRun::States() {
    std::map<int, std::string> states;
    // -r asks for one line per array element, and the format gives its index and state:
    // "3|RUNNING" becomes states[3] = "RUNNING".
    const Captured c = RunTool(squeue_, {"-h", "-r", "-t", "all", "-j", jobId_, "-o", "%K|%T"});
    // An empty map looks to Follow like tasks that are no longer listed; its waiting times keep
    // one failed call from ending them.
    if (c.Exit != 0)
        return states;
    for (const std::string& line : c.Lines) {
        // Lines end in "\n" here; an empty one ends the output.
        const size_t bar = line.find('|');
        int32_t n = 0;
        if (bar != std::string::npos && TryStrToInt(Trim(line.substr(0, bar)), n))
            states[n] = Trim(line.substr(bar + 1));
    }
    return states;
}

// The task's JSON events so far, turned into this run's own.
void SlurmRun::ReadTask(int index, Task& task) {
    std::ifstream in(FsPath(TaskFile(jobDir_, kTaskOut, index)), std::ios::binary);
    if (!in)
        return;
    // Each call opens the file afresh and goes on behind the bytes already read. Binary mode keeps
    // that count equal to the position in the file.
    in.seekg(static_cast<std::streamoff>(task.ReadBytes));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    task.ReadBytes += chunk.size();
    task.Partial += chunk;
    size_t nl = 0;
    // Only whole lines are parsed, as the task may be in the middle of writing the last one.
    while ((nl = task.Partial.find('\n')) != std::string::npos) {
        const std::string line = task.Partial.substr(0, nl);
        task.Partial.erase(0, nl + 1);
        std::map<std::string, std::string> f;
        if (!ParseJsonFields(line, f))
            continue;
        // The reference stays valid while later lookups add missing keys, since inserting into a
        // std::map moves no element.
        const std::string& event = f["event"];
        // A retried task writes a second start event; the row was already announced, so it is
        // ignored.
        if (event == "start" && !task.Started) {
            task.Started = true;
            FileStart s;
            s.Row = static_cast<int>(task.Row);
            s.Number = task.Number;
            s.Files = files_;
            s.Input = task.Input;
            s.Output = task.Plan.Path;
            s.Encodes = true;
            terminal_.FileStarted(s);
        } else if (event == "progress" && task.Started) {
            FileProgress p;
            p.Row = static_cast<int>(task.Row);
            p.Number = task.Number;
            p.Files = files_;
            int32_t v = 0;
            p.Readings.Percent = TryStrToInt(f["percent"], v) ? v : 0;
            // Has to come before the lookup of "frame" below, because f["frame"] would add the key
            // and count() would then find it.
            p.Readings.ShortStatus = f.count("frame") == 0;
            p.Readings.Frame = TryStrToInt(f["frame"], v) ? v : 0;
            p.Readings.Speed = f["fps"];
            double left = -1;
            // -1 stands for a time left that is not known.
            p.LeftSec = TryStrToFloat(f["left"], '.', left) ? std::llround(left) : -1;
            terminal_.FileProgressed(p);
        } else if (event == "file-end") {
            // Only kept here. Follow decides when the task is really over, and EndTask then reads
            // the record.
            task.Record = f;
        }
    }
}

// A task's end as its row's end: the task's outcome, under the name and
// policy this run planned.
void SlurmRun::EndTask(Task& task, bool cancelled) {
    task.Ended = true;
    FileEnd e;
    e.Row = static_cast<int>(task.Row);
    e.Number = task.Number;
    e.Files = files_;
    e.Input = task.Input;
    e.Output = task.Plan.Path;
    // A task may end without a start event having been read, for instance when it was lost early.
    // The listener still gets the start before the end.
    if (!task.Started) {
        FileStart s;
        s.Row = e.Row;
        s.Number = e.Number;
        s.Files = files_;
        s.Input = task.Input;
        s.Output = task.Plan.Path;
        terminal_.FileStarted(s);
    }
    std::optional<FileOutcome> outcome;
    if (task.Record)
        outcome = OutcomeFromName((*task.Record)["outcome"]);
    RunResult::Row& row = result_.Rows[task.Row];
    if (outcome) {
        int32_t code = 0;
        TryStrToInt((*task.Record)["exit_code"], code);
        FileResult r(*outcome, static_cast<uint32_t>(code));
        // Written under the name planned here: the planned outcome says how.
        if (*outcome == FileOutcome::Converted || *outcome == FileOutcome::Overwritten)
            r.Outcome = task.Plan.Outcome;
        e.Result = r;
        // The task's own status text fits only while its outcome stands. If it reports "done" for
        // a file planned as renamed, the outcome becomes renamed and the text is made anew.
        e.Status = r.Outcome == *outcome ? (*task.Record)["status"] : FileStatusText(r, rq_.Lang);
        // The name the task reports goes before the planned one.
        if (!(*task.Record)["output"].empty())
            e.Output = (*task.Record)["output"];
    } else if (cancelled) {
        e.Result = FileResult(task.Started ? FileOutcome::Aborted : FileOutcome::Skipped);
        if (!task.Started) {
            // Never begun: as a file an abort kept from starting.
            terminal_.FileEnded(e);
            // Leaves before the row in result_ is marked as touched, so it keeps its initial state
            // for the summary.
            return;
        }
        e.Status = FileStatusText(e.Result, rq_.Lang);
    } else {
        // Over without a usable outcome and without a stop: the file counts as failed, and the
        // reason goes into both the status and the log.
        FileResult r(FileOutcome::Failed);
        r.Detail = txt::SlurmLost(rq_.Lang);
        e.Result = r;
        e.Status = FileStatusText(r, rq_.Lang) + " " + txt::SlurmLost(rq_.Lang);
        LogEntry entry{task.Input + ": " + txt::SlurmLost(rq_.Lang), ++logNumber_};
        terminal_.LogEntryAdded(entry);
    }
    // The task's own error-log entry, as a local run writes it.
    std::string err;
    try {
        err = ReadWholeFile(TaskFile(jobDir_, kTaskErr, static_cast<int>(&task - tasks_.data())));
    } catch (const std::system_error&) {
        // No error output.
    }
    if (!err.empty()) {
        std::fputs(err.c_str(), stderr);
        std::fflush(stderr);
    }
    // Skipped files and those that reached the size limit count as success here; only failed and
    // aborted ones do not.
    e.Success = e.Result.Outcome != FileOutcome::Failed && e.Result.Outcome != FileOutcome::Aborted;
    e.FillBar = e.Success;
    e.ColourStatus = true;
    row.Touched = true;
    row.Result = e.Result;
    row.OutputPath = e.Output;
    terminal_.FileEnded(e);
}

// A row the plan already decided (skipped, or refused by its checks).
void SlurmRun::EndLocally(size_t row, const PlannedOutput& plan, int number) {
    RowEnd end;
    end.Plan = &plan;
    const FileResult r = Decide(end);
    FileStart s;
    s.Row = static_cast<int>(row);
    s.Number = number;
    s.Files = files_;
    s.Input = RunInputPath(rq_.Rows[row].Rec);
    s.Output = plan.Path;
    terminal_.FileStarted(s);
    FileEnd e;
    e.Row = s.Row;
    e.Number = number;
    e.Files = files_;
    e.Input = s.Input;
    e.Output = plan.Path;
    e.Result = r;
    e.Status = FileStatusText(r, rq_.Lang);
    // A row that was merely skipped gets no log entry, only one with a problem.
    if (plan.Problem != FileProblem::None) {
        LogEntry entry{ProblemLogText(r, s.Input, plan.Path, rq_.Lang), ++logNumber_};
        terminal_.LogEntryAdded(entry);
    }
    terminal_.FileEnded(e);
    result_.Rows[row].Touched = true;
    result_.Rows[row].Result = r;
    result_.Rows[row].OutputPath = plan.Path;
}

// Names a single array element, such as 1234_7. The exit statuses are not looked at: Follow sees
// from squeue whether the task came back and asks again if not.
void SlurmRun::Requeue(int index, Task& t) {
    t.LastRequeue = Clock::now();
    const std::string id = jobId_ + "_" + std::to_string(index);
    RunTool(scontrol_, {"requeue", id});
    // Slurm holds a requeued job back for a while; this one may start at once.
    RunTool(scontrol_, {"update", "JobId=" + id, "StartTime=now"});
}

void SlurmRun::Follow() {
    // A state that is not in this list, such as COMPLETED, FAILED or TIMEOUT, means the task is
    // over.
    static const std::set<std::string> kRunning{
        "PENDING",      "RUNNING",     "CONFIGURING", "COMPLETING", "REQUEUED", "RESIZING",     "SUSPENDED",
        "REQUEUE_HOLD", "REQUEUE_FED", "SIGNALING",   "STAGE_OUT",  "STOPPED",  "RESV_DEL_HOLD"};
    const auto submitted = Clock::now();
    std::optional<Clock::time_point> cancelledAt;
    for (;;) {
        // The job is cancelled once as a whole. The loop then goes on, so that the tasks' last
        // events are still read.
        if (StopRequested() && !cancelled_) {
            cancelled_ = true;
            cancelledAt = Clock::now();
            RunTool(scancel_, {jobId_});
        }
        // One squeue call per round serves all the tasks.
        const std::map<int, std::string> states = States();
        bool open = false;
        for (size_t i = 0; i < tasks_.size(); ++i) {
            Task& t = tasks_[i];
            if (t.Ended)
                continue;
            ReadTask(static_cast<int>(i), t);
            const auto it = states.find(static_cast<int>(i));
            bool over = false;
            if (it != states.end()) {
                t.GoneSince.reset();
                over = kRunning.count(it->second) == 0;
                if (t.RequeuedAt && !over)
                    t.BackSinceRequeue = true;
            } else {
                // Pending tasks of an array may be listed as one line for a
                // while, and ended ones leave the list after a time.
                if (!t.GoneSince)
                    t.GoneSince = Clock::now();
                // A missing task counts as over only after more than 5 seconds off the list and
                // more than 10 seconds after submission, so a short gap or a slow start does not
                // end it.
                over = Clock::now() - *t.GoneSince > std::chrono::seconds(5) &&
                       Clock::now() - submitted > std::chrono::seconds(10);
            }
            // Right after a requeue squeue may still list the killed run's end
            // (or nothing): the retry has not ended until it was seen again, or
            // a minute went by without it.
            if (over && t.RequeuedAt && !t.BackSinceRequeue && !t.Record &&
                Clock::now() - *t.RequeuedAt < std::chrono::seconds(60)) {
                over = false;
                // A requeue asked while Slurm still ended the killed run is
                // refused: asked again until the task is back.
                if (Clock::now() - t.LastRequeue > std::chrono::seconds(3))
                    Requeue(static_cast<int>(i), t);
            }
            // The task's last words may land just after its state changes.
            if (over)
                ReadTask(static_cast<int>(i), t);
            // Reached after the second reading, so a file-end event written at the last moment
            // prevents a needless retry.
            if (over && !t.Record && !cancelled_ && !t.Retried) {
                // Lost (its node failed, its process was killed): Slurm runs it once more.
                t.Retried = true;
                t.RequeuedAt = Clock::now();
                // The old output has to go together with the read position; otherwise lines of the
                // killed run would be taken for the retry's, or the retry's first bytes would be
                // skipped.
                ForceDeleteFile(TaskFile(jobDir_, kTaskOut, static_cast<int>(i)));
                t.ReadBytes = 0;
                t.Partial.clear();
                Requeue(static_cast<int>(i), t);
                if (mode_ != OutputMode::Json)
                    terminal_.ShowWarning(txt::SlurmRetried(rq_.Lang) + t.Input);
                // The absence before the requeue must not count towards the 5 seconds of the new
                // run.
                t.GoneSince.reset();
                open = true;
                continue;
            }
            // After a stop the tasks get 60 seconds to end in order. Then they are ended here
            // whatever squeue says, so a node that does not answer cannot hold the program.
            const bool giveUp = cancelledAt && Clock::now() - *cancelledAt > std::chrono::seconds(60);
            // A record together with a missing list entry is enough by itself: the task has told
            // its outcome, so the waiting time for missing tasks is not needed.
            if (over || (t.Record && it == states.end()) || giveUp)
                EndTask(t, cancelled_);
            else
                open = true;
        }
        if (!open)
            return;
        // Half a second between two rounds, in steps of 50 ms so that the terminal's messages are
        // handled meanwhile. A stop is acted on at the start of the next round.
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            terminal_.PumpMessages();
        }
    }
}

// A task killed half-way leaves its encoder's hidden file: nothing runs now.
void SlurmRun::RemoveUnfinished() {
    for (const Task& t : tasks_) {
        const std::string dir = OutputDirOf(t.Plan.Path);
        // For film.mp4 this is ".film.mp4.part-"; the rest of the name is left open, so leftovers
        // of both the first run and a retry match.
        const std::string prefix = "." + ExtractFileName(t.Plan.Path) + ".part-";
        std::error_code ec;
        // With the error code a folder that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& e : std::filesystem::directory_iterator(FsPath(dir), ec)) {
            const std::string name = FsPathText(e.path().filename());
            if (name.rfind(prefix, 0) == 0)
                ForceDeleteFile(JoinPath(dir, name));
        }
    }
    // Only after Follow is done, as EndTask still reads the tasks' error output from this folder.
    // Errors are ignored, since the run's result does not depend on them.
    if (!jobDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(FsPath(jobDir_), ec);
    }
}

int SlurmRun::Run() {
    // Comes before any job exists, so that Ctrl+C sets the flag Follow looks at and the array is
    // cancelled instead of left running.
    InstallStopSignals();
    const auto started = Clock::now();
    BuilderInput input{&rq_.Settings, rq_.ResolutionItems, rq_.VolumeEnabled, rq_.DecimalSep, rq_.Dialect,
                       rq_.Lang,      &terminal_};
    input.Caps = &rq_.Caps;
    // Settings that give an error end the run here, before any folder is made or job submitted.
    if (BuildParamGroups(input).HasError())
        return kExitUsage;
    plans_ = PlanRequest(rq_, true);
    result_.Rows.assign(rq_.Rows.size(), RunResult::Row{});
    result_.Completed = true;
    for (const FileRow& r : rq_.Rows)
        files_ += r.Checked ? 1 : 0;
    // Counts checked rows only: with the second of three rows unchecked, rows 0 and 2 get the
    // numbers 1 and 2.
    int number = 0;
    std::vector<std::pair<size_t, int>> local;
    for (size_t i = 0; i < rq_.Rows.size(); ++i) {
        if (!rq_.Rows[i].Checked)
            continue;
        ++number;
        // These rows need no encoder, so they take no place in the array and are reported from
        // here.
        if (plans_[i].Skip || plans_[i].Problem != FileProblem::None) {
            local.emplace_back(i, number);
            continue;
        }
        Task t;
        t.Row = i;
        t.Number = number;
        t.Plan = plans_[i];
        t.Input = RunInputPath(rq_.Rows[i].Rec);
        tasks_.push_back(t);
    }
    std::string error;
    // When each row was decided by the plan there is nothing to submit, and Prepare returns
    // without making a folder.
    if (!Prepare(error) || (!tasks_.empty() && !Submit(error))) {
        RemoveUnfinished();
        std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, error.c_str());
        return kExitUsage;
    }
    // Reported only once the submission has worked, so a failed one shows its error and no file
    // results.
    for (const auto& [row, n] : local)
        EndLocally(row, plans_[row], n);
    if (!tasks_.empty())
        Follow();
    RemoveUnfinished();
    result_.Aborted = cancelled_;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const RunSummary counts = SummarizeRun(rq_, result_, std::llround(seconds * 1000), rq_.Lang);
    int exitCode = kExitOk;
    // A stop goes before failed files: the status is then that of the signal or hang-up, even if
    // some files failed earlier.
    if (cancelled_)
        exitCode = StopExitCode();
    else if (counts.Failed > 0)
        exitCode = kExitFailed;
    PrintEnd(rq_, counts, seconds, exitCode, true, mode_, terminal_);
    return exitCode;
}

} // namespace

int RunSlurm(const RunRequest& rq, const SlurmOptions& options, OutputMode mode, TerminalListener& terminal) {
    return SlurmRun(rq, options, mode, terminal).Run();
}

// Reads back what Prepare wrote for one task; `task` is the array index as text.
bool ReadSlurmTask(const std::string& task, std::vector<std::string>& args, std::string& error,
                   Language lang) {
    int32_t n = 0;
    std::string data;
    // The name is made before the number is checked, because the error message shows it. A text
    // that is no number gives task--1.args.
    const std::string file = TaskFile("", kTaskArgs, TryStrToInt(task, n) ? n : -1);
    try {
        // Thrown so that a bad number takes the same path to the error message as a file that
        // cannot be read.
        if (n < 0 || !TryStrToInt(task, n))
            throw std::system_error(std::make_error_code(std::errc::invalid_argument));
        data = ReadWholeFile(file);
    } catch (const std::system_error& e) {
        error = txt::SlurmTaskBroken(lang) + file + ": " + e.what();
        return false;
    }
    args.clear();
    size_t start = 0;
    // Each zero byte closes one argument, empty ones included, and `start` ends up behind the last
    // of them.
    for (size_t zero; (zero = data.find('\0', start)) != std::string::npos; start = zero + 1)
        args.push_back(data.substr(start, zero - start));
    // Bytes left after the last zero mean that the file was cut short, so it is refused instead of
    // run with a truncated argument.
    if (args.empty() || start != data.size()) {
        error = txt::SlurmTaskBroken(lang) + file;
        return false;
    }
    return true;
}

} // namespace cw::cli
