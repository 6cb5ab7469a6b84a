/*
 * Keeps the record in three SQLite tables: outputs written, runs under way and the rows of those
 * runs. Open checks the database before handing it out, and the calls that follow share its one
 * connection. BeginRun stores a whole run, SetRowState moves its rows along by the id returned,
 * and EndRun deletes it; a run still stored whose process is gone was therefore cut short, and
 * InterruptedRun gives it back. Statements live no longer than the call that prepares them, and
 * Check turns failing SQLite codes into RecordError.
 */
#include "library/LibraryRecord.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "support/TL_Processes.h"
#include "support/TL_System.h"

namespace cw {

namespace {

// Another program's transaction is waited for this long before the record
// counts as locked; every transaction of ours is a few milliseconds.
constexpr int kBusyWaitMs = 3000;
// Written into the file at each opening. An existing table is left as it is by the schema below,
// so a changed column needs a migration besides a higher number.
constexpr int kSchemaVersion = 1;

// The inserts into converted and run_rows name no columns, so the column order here must match the
// order of the Bind calls in SaveConverted and BeginRun.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS converted(
  key TEXT PRIMARY KEY, input TEXT NOT NULL, input_size INTEGER NOT NULL, input_time INTEGER NOT NULL,
  args_hash TEXT NOT NULL, written TEXT NOT NULL, written_size INTEGER NOT NULL,
  written_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY, front_end TEXT NOT NULL, pid INTEGER NOT NULL, started INTEGER NOT NULL,
  settings TEXT NOT NULL, resolutions TEXT NOT NULL, if_exists INTEGER NOT NULL, after INTEGER NOT NULL,
  out_dir_in_dir INTEGER NOT NULL, out_dir TEXT NOT NULL, files_at_once INTEGER NOT NULL,
  keep_tree INTEGER NOT NULL, skip_done INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS run_rows(
  run INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE, idx INTEGER NOT NULL, name TEXT NOT NULL,
  dir TEXT NOT NULL, size_text TEXT NOT NULL, status TEXT NOT NULL, tree_dir TEXT NOT NULL,
  checked INTEGER NOT NULL, output TEXT NOT NULL, state INTEGER NOT NULL, PRIMARY KEY(run, idx));
)";

// An extended result code carries its primary code in the low byte, so the mask sorts both alike:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
RecordProblem ProblemOf(int code) {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return RecordProblem::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return RecordProblem::Locked;
    default:
        return RecordProblem::Unavailable;
    }
}

// Each line gets its own ending, so an empty list ("") and a list of one empty line ("\n") stay
// apart when SplitLines reads them back. A line must not hold a line feed itself, or it would
// return as two.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

} // namespace

struct LibraryRecord::Impl {
    sqlite3* Db = nullptr;

    // sqlite3_open_v2 usually gives a handle even when it fails, and that one must be closed too;
    // closing a null handle does nothing.
    ~Impl() { sqlite3_close_v2(Db); }

    [[noreturn]] void Fail(int code) const {
        // The message belongs to the connection and changes with the next call on it, so it is
        // copied into the exception at once. Without a handle only the code's general text is
        // left.
        throw RecordError(ProblemOf(code), Db ? sqlite3_errmsg(Db) : sqlite3_errstr(code));
    }
    void Check(int code) const {
        // ROW and DONE are how sqlite3_step reports success, so one check serves it and the other
        // calls.
        if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
            Fail(code);
    }
    void Exec(const char* sql) const { Check(sqlite3_exec(Db, sql, nullptr, nullptr, nullptr)); }
};

namespace {

// One prepared statement, its values bound from 1 on.
class Statement {
public:
    // Keeps a reference to the connection and must not outlive it. When preparing fails the
    // destructor does not run, but SQLite has then left no statement to finalise.
    Statement(const LibraryRecord::Impl& db, const char* sql) : db_(db) {
        db_.Check(sqlite3_prepare_v2(db_.Db, sql, -1, &st_, nullptr));
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Values go to the question marks in the order of the calls, as the index only counts up.
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of JoinLines
    // may be passed.
    Statement& Bind(const std::string& text) {
        db_.Check(
            sqlite3_bind_text(st_, ++bound_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int64_t value) {
        db_.Check(sqlite3_bind_int64(st_, ++bound_, value));
        return *this;
    }
    // True while a row is there to read.
    bool Step() {
        // A statement that writes does its whole work in one Step and returns false. There is no
        // reset, so another set of values takes a new Statement.
        const int code = sqlite3_step(st_);
        db_.Check(code);
        return code == SQLITE_ROW;
    }
    std::string Text(int column) const {
        // The text is asked for before its length, so that the byte count is that of the UTF-8
        // form. It is copied because the pointer holds only until the next step; NULL reads as an
        // empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, column))) : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(st_, column); }

private:
    const LibraryRecord::Impl& db_;
    sqlite3_stmt* st_ = nullptr;
    int bound_ = 0;
};

// Commits on Commit(), rolls back otherwise.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so a wait for another program happens here and
    // not halfway through the changes.
    explicit Transaction(const LibraryRecord::Impl& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The result is ignored, since a destructor must not throw. This also runs when COMMIT
        // itself failed, as done_ is set only after it.
        if (!done_)
            sqlite3_exec(db_.Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        db_.Exec("COMMIT");
        done_ = true;
    }

private:
    const LibraryRecord::Impl& db_;
    bool done_ = false;
};

// Opens and checks the database; throws RecordError.
std::unique_ptr<LibraryRecord::Impl> OpenDatabase(const std::string& path) {
    // Owned from the start, so that a throw further down closes the connection. Open counts on
    // this: the file is closed before SetAside renames it.
    auto impl = std::make_unique<LibraryRecord::Impl>();
    // FULLMUTEX lets threads share the connection for single SQLite calls; it does not keep
    // another thread's calls out of an open Transaction.
    const int code = sqlite3_open_v2(
        path.c_str(), &impl->Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK)
        impl->Fail(code);
    sqlite3_busy_timeout(impl->Db, kBusyWaitMs);
    // The write-ahead log keeps the file whole through a kill or a power
    // loss, and lets a reader in while another program writes.
    impl->Exec("PRAGMA journal_mode=WAL");
    // With the write-ahead log this syncs at checkpoints and not at each commit: a power loss may
    // cost the last commits but does not damage the file.
    impl->Exec("PRAGMA synchronous=NORMAL");
    // Off by default in SQLite and set for each connection; without it, deleting a run would leave
    // its run_rows behind. It has no effect inside a transaction, so it must come before the one
    // below.
    impl->Exec("PRAGMA foreign_keys=ON");
    {
        // A sound database answers with the single row "ok", a damaged one with descriptions of
        // the faults, of which the first is kept. The block ends the statement before the
        // transaction begins.
        Statement check(*impl, "PRAGMA quick_check");
        if (check.Step() && check.Text(0) != "ok")
            throw RecordError(RecordProblem::Damaged, check.Text(0));
    }
    Transaction schema(*impl);
    impl->Exec(kSchema);
    impl->Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    schema.Commit();
    return impl;
}

// Moves a damaged database and its log files out of the way; the new name.
std::string SetAside(const std::string& path) {
    namespace fs = std::filesystem;
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string aside = path + ".damaged-" + std::to_string(now);
    std::error_code ec;
    fs::rename(FsPath(path), FsPath(aside), ec);
    if (ec)
        throw RecordError(RecordProblem::Unavailable, ec.message());
    // The logs are deleted, not renamed: they belong to the old file, and SQLite would look for
    // them under the same names beside the new one. A log that does not exist is no error.
    for (const char* log : {"-wal", "-shm"})
        fs::remove(FsPath(path + log), ec);
    return aside;
}

} // namespace

// The inner try mends damage once; the outer one also catches what SetAside or the second
// OpenDatabase throws and turns it into nullptr. A replaced database returns a record although
// note.Problem says Damaged, so callers must go by the pointer to know whether there is one.
std::unique_ptr<LibraryRecord> LibraryRecord::Open(const std::string& path, RecordOpenNote& note) {
    note = {};
    try {
        try {
            return std::unique_ptr<LibraryRecord>(new LibraryRecord(OpenDatabase(path)));
        } catch (const RecordError& e) {
            if (e.Problem() != RecordProblem::Damaged)
                throw;
            note.Problem = RecordProblem::Damaged;
            note.Detail = e.what();
            note.SetAside = SetAside(path);
            return std::unique_ptr<LibraryRecord>(new LibraryRecord(OpenDatabase(path)));
        }
    } catch (const RecordError& e) {
        // Overwrites the problem and its text, but note.SetAside keeps the new name if the rename
        // had already worked.
        note.Problem = e.Problem();
        note.Detail = e.what();
        return nullptr;
    }
}

LibraryRecord::LibraryRecord(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LibraryRecord::~LibraryRecord() = default;

// Reports what was stored and does not look at the files; comparing sizes, times and the hash with
// the present ones is left to the caller. The key is the primary key, so there is at most one row.
std::optional<ConvertedFile> LibraryRecord::FindConverted(const std::string& key) {
    Statement st(*impl_,
                 "SELECT input, input_size, input_time, args_hash, written, written_size, written_time "
                 "FROM converted WHERE key = ?");
    if (!st.Bind(key).Step())
        return std::nullopt;
    return ConvertedFile{key, st.Text(0), st.Int(1), st.Int(2), st.Text(3), st.Text(4), st.Int(5), st.Int(6)};
}

void LibraryRecord::SaveConverted(const ConvertedFile& f) {
    // A second save under the same key replaces the first, so only the latest output for a planned
    // path is kept.
    Statement st(*impl_, "INSERT OR REPLACE INTO converted VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    st.Bind(f.Key)
        .Bind(f.Input)
        .Bind(f.InputSize)
        .Bind(f.InputTime)
        .Bind(f.ArgsHash)
        .Bind(f.Written)
        .Bind(f.WrittenSize)
        .Bind(f.WrittenTime)
        .Step();
}

// The process id and the start time are taken here; run.Id, run.Pid and run.StartedAt are not
// read. Removing the old run and storing the new one commit together, so a kill in between leaves
// the old one to resume.
int64_t LibraryRecord::BeginRun(const RecordedRun& run, int64_t replaces) {
    Transaction t(*impl_);
    if (replaces != 0) {
        Statement old(*impl_, "DELETE FROM runs WHERE id = ?");
        old.Bind(replaces).Step();
    }
    Statement head(*impl_,
                   "INSERT INTO runs(front_end, pid, started, settings, resolutions, if_exists, after, "
                   "out_dir_in_dir, out_dir, files_at_once, keep_tree, skip_done) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    head.Bind(run.FrontEnd)
        .Bind(static_cast<int64_t>(::getpid()))
        .Bind(std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count())
        .Bind(run.Settings)
        .Bind(JoinLines(run.Resolutions))
        .Bind(int64_t{run.IfExists})
        .Bind(int64_t{run.After})
        .Bind(int64_t{run.OutDirIsInDir})
        .Bind(run.OutDir)
        .Bind(int64_t{run.FilesAtOnce})
        .Bind(int64_t{run.KeepTree})
        .Bind(int64_t{run.SkipDone})
        .Step();
    // Must be read before the rows go in: run_rows has rowids of its own, and its inserts would
    // change this value.
    const int64_t id = sqlite3_last_insert_rowid(impl_->Db);
    for (size_t i = 0; i < run.Rows.size(); ++i) {
        const RecordedRow& r = run.Rows[i];
        Statement row(*impl_, "INSERT INTO run_rows VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The position in run.Rows becomes idx, the number by which SetRowState later finds the
        // row.
        row.Bind(id)
            .Bind(static_cast<int64_t>(i))
            .Bind(r.Name)
            .Bind(r.Dir)
            .Bind(r.SizeText)
            .Bind(r.Status)
            .Bind(r.TreeDir)
            .Bind(int64_t{r.Checked})
            .Bind(r.Output)
            .Bind(static_cast<int64_t>(r.State))
            .Step();
    }
    t.Commit();
    return id;
}

// A run or row that is not stored matches nothing, and that is not reported as an error.
void LibraryRecord::SetRowState(int64_t run, int row, RowState state, const std::string& status) {
    Statement st(*impl_, "UPDATE run_rows SET state = ?, status = ? WHERE run = ? AND idx = ?");
    st.Bind(static_cast<int64_t>(state)).Bind(status).Bind(run).Bind(int64_t{row}).Step();
}

void LibraryRecord::EndRun(int64_t run) {
    // The run's rows go with it through the foreign key's cascade.
    Statement st(*impl_, "DELETE FROM runs WHERE id = ?");
    st.Bind(run).Step();
}

// Works in three steps: the heads of runs whose process is gone, then their rows, then the choice.
// The first query sits in a block of its own so that it is finished before EndRun deletes from the
// same table.
std::optional<RecordedRun> LibraryRecord::InterruptedRun(const std::string& frontEnd) {
    std::vector<RecordedRun> runs;
    {
        Statement st(*impl_,
                     "SELECT id, pid, started, settings, resolutions, if_exists, after, out_dir_in_dir, "
                     "out_dir, files_at_once, keep_tree, skip_done FROM runs WHERE front_end = ? "
                     "ORDER BY id DESC");
        st.Bind(frontEnd);
        while (st.Step()) {
            RecordedRun run;
            run.Id = st.Int(0);
            run.FrontEnd = frontEnd;
            run.Pid = st.Int(1);
            run.StartedAt = st.Int(2);
            run.Settings = st.Text(3);
            run.Resolutions = SplitLines(st.Text(4));
            run.IfExists = static_cast<int>(st.Int(5));
            run.After = static_cast<int>(st.Int(6));
            run.OutDirIsInDir = st.Int(7) != 0;
            run.OutDir = st.Text(8);
            run.FilesAtOnce = static_cast<int>(st.Int(9));
            run.KeepTree = st.Int(10) != 0;
            run.SkipDone = st.Int(11) != 0;
            // A run whose program still runs is that program's own.
            if (run.Pid != ::getpid() && ProcessIsGone(static_cast<int>(run.Pid)))
                runs.push_back(std::move(run));
        }
    }
    for (RecordedRun& run : runs) {
        Statement st(*impl_, "SELECT name, dir, size_text, status, tree_dir, checked, output, state "
                             "FROM run_rows WHERE run = ? ORDER BY idx");
        st.Bind(run.Id);
        while (st.Step())
            run.Rows.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Int(5) != 0,
                                st.Text(6), static_cast<RowState>(std::clamp<int64_t>(st.Int(7), 0, 2))});
    }
    std::optional<RecordedRun> newest;
    // Newest first, from the descending ids. With runs 9, 7 and 5 where 9 has no rows left, 9 is
    // deleted, 7 is returned and 5 stays stored for a later call.
    for (RecordedRun& run : runs) {
        if (run.RowsLeft() == 0)
            EndRun(run.Id); // cut short after its last row: nothing to resume
        else if (!newest)
            newest = std::move(run); // an older one waits for its turn
    }
    return newest;
}

} // namespace cw
