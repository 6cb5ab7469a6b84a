// A run's part in the program's record (library/LibraryRecord.h): before the
// first file it marks the rows whose output is up to date and writes the
// run's list; as rows start and end it keeps their states, and it remembers
// each output written. It sits between the session and the front end's
// listener, passing every event on. A record that fails is noted once to the
// front end and left alone for the rest of the run: it never stops a
// conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/ArgumentBuilder.h"
#include "conversion/RunEvents.h"
#include "conversion/RunRequest.h"
#include "library/LibraryRecord.h"

namespace cw {

class RunRecorder : public RunListener {
public:
    RunRecorder(const RunRequest& rq, RunListener& front);
    ~RunRecorder() override;

    // For a conversion with a record file: opens the record, works out
    // what it needs of every planned row (and with SkipDone skips the rows
    // already converted), then writes the run's list.
    void Begin(std::vector<PlannedOutput>& plans, const ParamGroups& groups);
    // The run went through, or the user stopped it: nothing to resume.
    void EndRun();

    void RunStarted(const RunStart& start) override { front_.RunStarted(start); }
    void RunProgressed(const RunProgress& progress) override { front_.RunProgressed(progress); }
    void FileStarted(const FileStart& file) override;
    void FileProgressed(const FileProgress& file) override { front_.FileProgressed(file); }
    void FileEnded(const FileEnd& file) override;
    void LogEntryAdded(const LogEntry& entry) override { front_.LogEntryAdded(entry); }
    void NoteAdded(const std::string& note) override { front_.NoteAdded(note); }
    void RunEnded(const RunEnd& end) override { front_.RunEnded(end); }
    bool PumpMessages() override { return front_.PumpMessages(); }
    int EchoRow() override { return front_.EchoRow(); }

private:
    struct RowFacts {
        std::string Key;
        std::string Input;
        std::string Hash;
        int64_t Size = -1;
        int64_t Time = 0;
    };
    void SkipOrReplace(size_t row, std::vector<PlannedOutput>& plans);
    void Record(const FileEnd& file);
    void Lost(const RecordError& e);

    const RunRequest& rq_;
    RunListener& front_;
    std::unique_ptr<LibraryRecord> record_;
    int64_t run_ = 0;
    std::vector<RowFacts> facts_;
};

// The size and modification time of a file, nanoseconds of the file
// system's clock; false when it is not there.
bool FileStamp(const std::string& path, int64_t& size, int64_t& time);

// A hash of the encoder's argument vector for a row (64-bit FNV-1a, in hex).
std::string ArgsHash(const std::string& encoderPath, const std::vector<std::string>& args);

// What a record that cannot be used says to the user ("" for none).
std::string RecordNoteText(const RecordOpenNote& note, const std::string& path, Language lang);

// The interrupted run of `frontEnd` the record holds, if any; a record that
// cannot be read gives none and its reason in `note`.
std::optional<RecordedRun> FindInterruptedRun(const std::string& recordFile, const std::string& frontEnd,
                                              std::string& note, Language lang);
// Forgets an interrupted run the user chose not to resume.
void DiscardInterruptedRun(const std::string& recordFile, int64_t run);

// "Resume the interrupted conversion (7 files left)?"
std::string ResumeQuestion(int filesLeft, Language lang);

// The choices that resume `run`: its list with the rows that had ended
// unticked, its settings and policies, each row's planned output. False when
// its settings cannot be read back (the list is filled all the same).
bool ChoicesToResume(const RecordedRun& run, const std::string& scratchDir, RunChoices& choices);

// The encoder settings as a profile file holds them, and back; a scratch file
// in `scratchDir` carries them through the profile's own reader and writer.
// Throw std::system_error when the scratch file cannot be written.
std::string SettingsText(const EncoderSettings& settings, const std::string& scratchDir);
bool SettingsFromText(const std::string& text, const std::string& scratchDir, int resolutionItems,
                      EncoderSettings& settings);

} // namespace cw
