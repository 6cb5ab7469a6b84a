/*
 * Keeps a conversion's progress in the library record, so an interrupted run can be resumed and
 * outputs already up to date can be skipped. Begin gathers facts on the planned rows, lets
 * SkipOrReplace change the plans, and only then writes the run's list; the file events update that
 * list until EndRun closes it. Two members steer this: record_ is null when there is nothing to
 * write to, and run_ is 0 while no run is open. The free functions work the other way, finding a
 * run left open and turning it back into choices, with the encoder settings carried as profile
 * text.
 */
#include "conversion/RunRecord.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "settings/Profiles.h"
#include "support/IniFile.h"
#include "support/TL_FileSystem.h"
#include "support/TL_System.h"
#include "text/LangLibrary.h"

namespace cw {

namespace {

// The outcomes after which Record remembers the output. A file cut at the size limit counts too;
// skipped, failed and aborted ones do not.
bool Written(FileOutcome outcome) {
    return outcome == FileOutcome::Converted || outcome == FileOutcome::Renamed ||
           outcome == FileOutcome::Overwritten || outcome == FileOutcome::SizeLimitReached;
}

// The process id keeps two running programs from sharing a scratch file. Within one process the
// name is the same for each call on a directory, so calls must not overlap.
std::string ScratchFile(const std::string& dir) {
    return JoinPath(dir.empty() ? std::string(".") : dir,
                    ".record-settings-" + std::to_string(::getpid()) + ".ini");
}

} // namespace

// Symbolic links are followed, and a directory or other non-regular file gives false. Both results
// are set only after every query has succeeded, so on false the caller's values are unchanged;
// Begin and Record pass fields of their own structures directly.
bool FileStamp(const std::string& path, int64_t& size, int64_t& time) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = FsPath(path);
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::is_regular_file(st))
        return false;
    const auto bytes = fs::file_size(p, ec);
    if (ec)
        return false;
    const auto stamp = fs::last_write_time(p, ec);
    if (ec)
        return false;
    size = static_cast<int64_t>(bytes);
    time = std::chrono::duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count();
    return true;
}

std::string ArgsHash(const std::string& encoderPath, const std::vector<std::string>& args) {
    // The FNV-1a offset basis; the multiplier below is its 64-bit prime. Stored hashes are
    // compared with new ones, so a change to the constants or to the order of the arguments makes
    // recorded outputs look out of date.
    uint64_t h = 14695981039346656037ull;
    const auto add = [&h](const std::string& text) {
        for (const unsigned char c : text)
            h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0u) * 1099511628211ull; // each argument ends, so "ab","c" differs from "a","bc"
    };
    add(encoderPath);
    for (const std::string& arg : args)
        add(arg);
    // Sixteen hex digits, padded with zeros, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string RecordNoteText(const RecordOpenNote& note, const std::string& path, Language lang) {
    switch (note.Problem) {
    case RecordProblem::None:
        return {};
    case RecordProblem::Damaged:
        return std::string(txt::RecordDamaged(lang)) + note.SetAside + txt::RecordDamagedEnd(lang);
    case RecordProblem::Locked:
        return std::string(txt::RecordLocked(lang)) + path;
    case RecordProblem::Unavailable:
        return std::string(txt::RecordUnavailable(lang)) + path + ": " + note.Detail;
    case RecordProblem::NotBuilt:
        return txt::RecordNotBuilt(lang);
    }
    return {};
}

// Both are kept as references, so the request and the front end must outlive the recorder.
RunRecorder::RunRecorder(const RunRequest& rq, RunListener& front) : rq_(rq), front_(front) {}

// Does not call EndRun: a recorder destroyed without it leaves its run open in the record, where
// FindInterruptedRun looks for it.
RunRecorder::~RunRecorder() = default;

void RunRecorder::Lost(const RecordError& e) {
    // Dropping the record is what makes the failure final: the other methods test record_ first,
    // so they then only pass events on and the note is not repeated.
    record_.reset();
    front_.NoteAdded(std::string(txt::RecordFailed(rq_.Lang)) + e.what());
}

// Call it before the first file event. The plans are matched to the request's rows by index, so
// they need one entry per row, unticked rows included.
void RunRecorder::Begin(std::vector<PlannedOutput>& plans, const ParamGroups& groups) {
    if (rq_.RecordFile.empty() || rq_.ScriptMode())
        return;
    RecordOpenNote note;
    record_ = LibraryRecord::Open(rq_.RecordFile, note);
    const std::string said = RecordNoteText(note, rq_.RecordFile, rq_.Lang);
    // A build without the record says so only where the user asked it to skip.
    if (!said.empty() && (note.Problem != RecordProblem::NotBuilt || rq_.SkipDone || rq_.ResumedRun != 0))
        front_.NoteAdded(said);
    if (!record_)
        return;

    const RunSoFar soFar(rq_.Rows);
    // Targets are not checked here, so the key does not depend on which names are already taken on
    // disk.
    const OutputPolicy policy = OutputPolicyOf(rq_, false);
    facts_.resize(rq_.Rows.size());
    for (size_t i = 0; i < rq_.Rows.size(); ++i) {
        const PlannedOutput& plan = plans[i];
        // Rows left out here keep Size at -1, the mark for "no facts" that SkipOrReplace's caller
        // and Record both test.
        if (!rq_.Rows[i].Checked || plan.Skip || plan.Problem != FileProblem::None)
            continue;
        RowFacts& f = facts_[i];
        f.Input = RunInputPath(rq_.Rows[i].Rec);
        // The name before any renaming: the same row planned again finds its record.
        f.Key = FirstOutputName(rq_.Rows[i], policy, soFar);
        // The hash takes the key as output path, not the planned one. An output that was written
        // under another name because the first was taken therefore still matches next time.
        f.Hash = ArgsHash(rq_.EncoderPath, BuildConversionArgs(groups, f.Input, f.Key));
        if (!FileStamp(f.Input, f.Size, f.Time))
            f.Size = -1;
    }
    try {
        // This comes before the list is built, because the list stores each row's final path and
        // leaves it empty for a skipped row.
        if (rq_.SkipDone)
            for (size_t i = 0; i < plans.size(); ++i)
                if (facts_[i].Size >= 0)
                    SkipOrReplace(i, plans);
        RecordedRun run;
        run.FrontEnd = rq_.FrontEnd;
        run.Settings = SettingsText(rq_.Settings, ExtractFileDir(rq_.RecordFile));
        run.Resolutions = rq_.ResolutionItems;
        run.IfExists = static_cast<int>(rq_.IfExists);
        run.After = static_cast<int>(rq_.After);
        run.OutDirIsInDir = rq_.OutDirIsInDir;
        run.OutDir = rq_.OutDir;
        run.FilesAtOnce = rq_.FilesAtOnce;
        run.KeepTree = rq_.KeepTree;
        run.SkipDone = rq_.SkipDone;
        for (size_t i = 0; i < rq_.Rows.size(); ++i) {
            const FileRow& row = rq_.Rows[i];
            RecordedRow r{row.Rec.VideoFile,
                          row.Rec.Directory,
                          row.Rec.Size,
                          row.Rec.Status,
                          row.TreeDir,
                          row.Checked,
                          row.Checked && !plans[i].Skip ? plans[i].Path : std::string(),
                          RowState::Waiting};
            run.Rows.push_back(std::move(r));
        }
        // The id is set only once the list is written. If anything before it throws, run_ stays 0
        // and the conversion goes on without a record.
        run_ = record_->BeginRun(run, rq_.ResumedRun);
    } catch (const RecordError& e) {
        Lost(e);
    } catch (const std::system_error& e) {
        // SettingsText reports a scratch file it cannot write this way, and that must not stop the
        // conversion either.
        Lost(RecordError(RecordProblem::Unavailable, e.what()));
    }
}

// Skips a row whose output the record shows up to date: it names this output
// for this input and these arguments, the output is still the file written
// then, and it is newer than its input. An output of ours that is out of date
// (the input or the settings changed since) is replaced rather than kept
// beside a numbered new one.
void RunRecorder::SkipOrReplace(size_t i, std::vector<PlannedOutput>& plans) {
    const RowFacts& f = facts_[i];
    const std::optional<ConvertedFile> done = record_->FindConverted(f.Key);
    if (!done || done->Input != f.Input)
        return;
    int64_t size = 0;
    int64_t time = 0;
    if (!FileStamp(done->Written, size, time) || size != done->WrittenSize || time != done->WrittenTime)
        return; // not the file written then: the policy for a name taken decides
    if (done->InputSize == f.Size && done->InputTime == f.Time && done->ArgsHash == f.Hash &&
        time >= f.Time) {
        PlannedOutput skip;
        skip.Skip = true;
        skip.UpToDate = true;
        skip.Outcome = FileOutcome::Skipped;
        skip.Path = done->Written;
        plans[i] = skip;
        // With its facts cleared the row has Size -1 again, so Record will not save it as newly
        // converted.
        facts_[i] = {};
        return;
    }
    // The plan already writes to that file, so there is nothing to redirect.
    if (plans[i].Path == done->Written)
        return;
    for (const PlannedOutput& other : plans)
        if (!other.Skip && other.Path == done->Written)
            return; // another row of this run writes there
    // Plans the row again with the old output as its fixed path and overwriting allowed, whatever
    // policy the user chose. This is reached only when the file on disk still has the recorded
    // size and time, so a file changed since then is not replaced here.
    OutputPolicy policy = OutputPolicyOf(rq_, true);
    policy.IfExists = OutputExistsPolicy::Overwrite;
    RunSoFar soFar(rq_.Rows);
    plans[i] = PlanOutput(rq_.Rows[i], policy, soFar, done->Written);
}

void RunRecorder::EndRun() {
    if (!record_ || run_ == 0)
        return;
    try {
        // The id is zeroed before the call, so a second EndRun does nothing even if this one
        // throws.
        record_->EndRun(std::exchange(run_, 0));
    } catch (const RecordError& e) {
        Lost(e);
    }
}

// The record is written before the front end hears of the row: what the
// user has seen end has ended in the record too, whenever a kill comes.
void RunRecorder::FileStarted(const FileStart& file) {
    if (record_ && run_ != 0) {
        try {
            record_->SetRowState(run_, file.Row, RowState::Running, file.RowStatus);
        } catch (const RecordError& e) {
            Lost(e);
        }
    }
    front_.FileStarted(file);
}

void RunRecorder::FileEnded(const FileEnd& file) {
    if (record_)
        Record(file);
    front_.FileEnded(file);
}

void RunRecorder::Record(const FileEnd& file) {
    try {
        const size_t row = static_cast<size_t>(file.Row);
        // Size and Time date from Begin, before the encode. If the input changes while it is being
        // converted, the saved stamp no longer fits it and a later run with SkipDone converts it
        // again.
        if (row < facts_.size() && facts_[row].Size >= 0 && !facts_[row].Key.empty() &&
            Written(file.Result.Outcome)) {
            const RowFacts& f = facts_[row];
            ConvertedFile done{f.Key, f.Input, f.Size, f.Time, f.Hash, file.Output, 0, 0};
            if (FileStamp(file.Output, done.WrittenSize, done.WrittenTime))
                record_->SaveConverted(done);
        }
        // An aborted row (the window closed under it) starts again when resumed.
        if (run_ != 0)
            record_->SetRowState(run_, file.Row,
                                 file.Result.Outcome == FileOutcome::Aborted ? RowState::Waiting
                                                                             : RowState::Ended,
                                 file.Status);
    } catch (const RecordError& e) {
        Lost(e);
    }
}

std::optional<RecordedRun> FindInterruptedRun(const std::string& recordFile, const std::string& frontEnd,
                                              std::string& note, Language lang) {
    note.clear();
    // With no record file there can be no interrupted run, so the record is not opened and the
    // note stays empty.
    if (recordFile.empty() || !FileExists(recordFile))
        return std::nullopt;
    RecordOpenNote opened;
    std::unique_ptr<LibraryRecord> record = LibraryRecord::Open(recordFile, opened);
    if (opened.Problem != RecordProblem::NotBuilt)
        note = RecordNoteText(opened, recordFile, lang);
    if (!record)
        return std::nullopt;
    try {
        return record->InterruptedRun(frontEnd);
    } catch (const RecordError& e) {
        note = std::string(txt::RecordFailed(lang)) + e.what();
        return std::nullopt;
    }
}

void DiscardInterruptedRun(const std::string& recordFile, int64_t run) {
    RecordOpenNote opened;
    if (std::unique_ptr<LibraryRecord> record = LibraryRecord::Open(recordFile, opened)) {
        try {
            record->EndRun(run);
        } catch (const RecordError&) {
            // Offered again at the next start: nothing is lost.
        }
    }
}

std::string ResumeQuestion(int filesLeft, Language lang) {
    // Picks among three plural forms: 1 takes the first; 2 to 4, 22 and 104 the second; 5, 12, 21
    // and 112 the third. The last two digits keep 12 to 14 out of the second form.
    const int tens = filesLeft % 100;
    const LangText& tail = filesLeft == 1 ? txt::ResumeRunOneLeft
                           : (filesLeft % 10 >= 2 && filesLeft % 10 <= 4 && (tens < 12 || tens > 14))
                               ? txt::ResumeRunFewLeft
                               : txt::ResumeRunManyLeft;
    return std::string(txt::ResumeRun(lang)) + std::to_string(filesLeft) + tail(lang);
}

std::string SettingsText(const EncoderSettings& settings, const std::string& scratchDir) {
    const std::string scratch = ScratchFile(scratchDir);
    // Removes a leftover from an earlier process with the same id, so none of it can get into the
    // text.
    std::remove(scratch.c_str());
    SaveProfile(scratch, settings);
    std::string text;
    try {
        text = ReadWholeFile(scratch);
    } catch (...) {
        std::remove(scratch.c_str());
        throw;
    }
    std::remove(scratch.c_str());
    return text;
}

bool SettingsFromText(const std::string& text, const std::string& scratchDir, int resolutionItems,
                      EncoderSettings& settings) {
    const std::string scratch = ScratchFile(scratchDir);
    try {
        WriteFileAtomically(scratch, text);
    } catch (const std::system_error&) {
        return false;
    }
    ProfileListSizes sizes;
    if (resolutionItems > 0)
        sizes.Resolution = resolutionItems;
    // From here on the caller's settings are overwritten, even when the result is false.
    SetDefaultParams(settings);
    // A text without the format is no profile written by SettingsText.
    const bool ok =
        IniFile(scratch).ValueExists("VIDEO", "OutputFormat") && LoadProfile(scratch, settings, sizes);
    std::remove(scratch.c_str());
    return ok;
}

bool ChoicesToResume(const RecordedRun& run, const std::string& scratchDir, RunChoices& choices) {
    choices.ResolutionItems = run.Resolutions;
    // The record holds plain numbers; clamping keeps the cast within the known choices, so -1
    // becomes 0.
    choices.IfExists = static_cast<OutputExistsPolicy>(std::clamp(run.IfExists, 0, 3));
    choices.After = static_cast<AfterConversionAction>(std::clamp(run.After, 0, 2));
    // OutDir left unset is how BuildRunRequest learns that outputs go beside their inputs.
    if (!run.OutDirIsInDir)
        choices.OutDir = run.OutDir;
    choices.FilesAtOnce = run.FilesAtOnce;
    choices.KeepTree = run.KeepTree;
    choices.SkipDone = run.SkipDone;
    choices.FrontEnd = run.FrontEnd;
    choices.ResumedRun = run.Id;
    choices.Rows.clear();
    choices.FixedNames.clear();
    for (const RecordedRow& r : run.Rows) {
        // Only ended rows lose their tick. A row recorded as Running was cut off in its encode, so
        // it stays ticked and starts again from the beginning.
        FileRow row{TLiRec{r.Name, r.Dir, r.SizeText, r.Status}, r.Checked && r.State != RowState::Ended,
                    r.TreeDir};
        choices.Rows.push_back(std::move(row));
        // Added for unticked rows too, since FixedNames is matched to Rows by position; it is
        // empty where no output was planned.
        choices.FixedNames.push_back(r.Output);
    }
    return SettingsFromText(run.Settings, scratchDir, static_cast<int>(run.Resolutions.size()),
                            choices.Settings);
}

} // namespace cw
