// The program's record of its work, kept in one SQLite database in the
// settings folder: which outputs it wrote for which inputs and settings (so a
// later run over the same tree converts only what is new or changed), and the
// list of a run while it goes on (so a run cut short by a kill or a power loss
// can be resumed). Every change is one transaction; a damaged database is set
// aside and a new one begun, a locked one is left alone for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cw {

// Why the record cannot be used.
enum class RecordProblem {
    None,
    Damaged,     // not a database, or one whose pages do not read back
    Locked,      // another program holds it longer than the wait allows
    Unavailable, // cannot be opened or written (a read-only folder, a full disk)
    NotBuilt,    // this build keeps no record
};

class RecordError : public std::runtime_error {
public:
    RecordError(RecordProblem problem, const std::string& what)
        : std::runtime_error(what), problem_(problem) {}
    RecordProblem Problem() const { return problem_; }

private:
    RecordProblem problem_;
};

// One output the program wrote. Times are the files' modification times in
// nanoseconds of the file system's clock.
struct ConvertedFile {
    std::string Key; // the output's path as planned before any renaming
    std::string Input;
    int64_t InputSize = 0;
    int64_t InputTime = 0;
    std::string ArgsHash;
    std::string Written; // the path actually written ("_1" when renamed)
    int64_t WrittenSize = 0;
    int64_t WrittenTime = 0;
};

enum class RowState { Waiting = 0, Running = 1, Ended = 2 };

// A row of a recorded run: the list row's texts, where its output goes and
// how far it got.
struct RecordedRow {
    std::string Name;
    std::string Dir;
    std::string SizeText;
    std::string Status;
    std::string TreeDir;
    bool Checked = true;
    std::string Output; // as planned; "" for a row the run leaves alone
    RowState State = RowState::Waiting;
};

struct RecordedRun {
    int64_t Id = 0;
    std::string FrontEnd; // "window" or "cli"
    int64_t Pid = 0;
    int64_t StartedAt = 0; // seconds since the epoch
    std::string Settings;  // the encoder settings as a profile file holds them
    std::vector<std::string> Resolutions;
    int IfExists = 0;
    int After = 0;
    bool OutDirIsInDir = true;
    std::string OutDir;
    int FilesAtOnce = 1;
    bool KeepTree = true;
    bool SkipDone = false;
    std::vector<RecordedRow> Rows;

    // Ticked rows that had not ended.
    int RowsLeft() const {
        int n = 0;
        for (const RecordedRow& row : Rows)
            n += row.Checked && row.State != RowState::Ended ? 1 : 0;
        return n;
    }
};

// What opening the record met.
struct RecordOpenNote {
    RecordProblem Problem = RecordProblem::None;
    std::string Detail;   // the database's own words
    std::string SetAside; // Damaged: where the old file now is
};

class LibraryRecord {
public:
    // Opens (or creates) the database at `path`. A damaged file is renamed to
    // "<path>.damaged-<time>" and a new one begun (`note` says so); a locked
    // or unwritable one gives no record and the reason in `note`.
    static std::unique_ptr<LibraryRecord> Open(const std::string& path, RecordOpenNote& note);
    ~LibraryRecord();
    LibraryRecord(const LibraryRecord&) = delete;
    LibraryRecord& operator=(const LibraryRecord&) = delete;

    // Every call below throws RecordError when the database fails.
    std::optional<ConvertedFile> FindConverted(const std::string& key);
    void SaveConverted(const ConvertedFile& file);

    // A new run with its whole list, in one transaction that also removes
    // the run it `replaces` (a resumed one; 0 for none); its id.
    int64_t BeginRun(const RecordedRun& run, int64_t replaces = 0);
    void SetRowState(int64_t run, int row, RowState state, const std::string& status);
    void EndRun(int64_t run);
    // The newest run of `frontEnd` whose program is gone and that has ticked
    // rows left; the runs of such programs with nothing left are removed.
    std::optional<RecordedRun> InterruptedRun(const std::string& frontEnd);

    struct Impl;

private:
    explicit LibraryRecord(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The database's file in a settings folder.
inline constexpr const char* kLibraryRecordFile = "library.sqlite";

} // namespace cw
