// A build without SQLite (the Windows cross-build, where Debian ships none):
// the program keeps no record, says so where one is asked for, and converts
// every file.
#include "library/LibraryRecord.h"

namespace cw {

struct LibraryRecord::Impl {};

std::unique_ptr<LibraryRecord> LibraryRecord::Open(const std::string&, RecordOpenNote& note) {
    note = {};
    note.Problem = RecordProblem::NotBuilt;
    return nullptr;
}

LibraryRecord::LibraryRecord(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LibraryRecord::~LibraryRecord() = default;

[[noreturn]] static void NoRecord() {
    throw RecordError(RecordProblem::NotBuilt, "built without SQLite");
}

std::optional<ConvertedFile> LibraryRecord::FindConverted(const std::string&) {
    NoRecord();
}
void LibraryRecord::SaveConverted(const ConvertedFile&) {
    NoRecord();
}
int64_t LibraryRecord::BeginRun(const RecordedRun&, int64_t) {
    NoRecord();
}
void LibraryRecord::SetRowState(int64_t, int, RowState, const std::string&) {
    NoRecord();
}
void LibraryRecord::EndRun(int64_t) {
    NoRecord();
}
std::optional<RecordedRun> LibraryRecord::InterruptedRun(const std::string&) {
    NoRecord();
}

} // namespace cw
