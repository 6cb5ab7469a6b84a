// Output planning over any list of names in one directory, with any files
// already there: every planned name (and its temporary file) fits the file
// system's limits, no two rows of the run get one name, and no output is an
// input of the list.
#include "FuzzInput.h"
#include "conversion/OutputPlan.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace cw;
namespace fs = std::filesystem;

namespace {

// The directory is made on the first call and reused for every later input in the process. mkdtemp
// fills in the X's in place, so the pattern itself becomes the path.
const std::string& Dir() {
    static const std::string dir = [] {
        std::string pattern = (fs::temp_directory_path() / "cw-fuzz-plan-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return dir;
}

// Lengths are in bytes. For "/tmp/a" the parts measured are 0, 3 and 1 long.
bool Fits(const std::string& path) {
    if (path.size() > kMaxPathBytes)
        return false;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        // The last part has no slash after it, so the end of the string stands in and the loop
        // then stops.
        if (slash == std::string::npos)
            slash = path.size();
        if (slash - start > kMaxNameBytes)
            return false;
        start = slash + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string& dir = Dir();
    static const char* const kExts[] = {".mp4", ".m4v", ".mov", ".mp3", ".aac", ".wav", ".aiff"};
    OutputPolicy policy;
    policy.OutDirIsInDir = true;
    policy.Ext = kExts[in.Byte() % 7];
    policy.IfExists = static_cast<OutputExistsPolicy>(in.Byte() % 4);
    policy.CheckTargets = true;
    std::vector<FileRow> rows;
    std::error_code ec;
    while (!in.Empty() && rows.size() < 12) {
        const uint8_t what = in.Byte();
        std::string name = in.Text();
        // A slash would split the name into several parts and could lead out of the scratch
        // directory.
        for (char& c : name)
            if (c == '/')
                c = '_';
        if (name.empty() || name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        if (what & 1)
            std::ofstream(path) << "x"; // the input exists
        if (what & 2)
            std::ofstream(ChangeFileExt(path, policy.Ext)) << "old"; // so does its output
        // With 4 and 8 both set the directory takes the output's own name; with 4 alone the name
        // gets "_001" appended. A failure lands in ec and the row is still added.
        if (what & 4)
            fs::create_directory(ChangeFileExt(path, policy.Ext) + (what & 8 ? "" : "_001"), ec);
        rows.push_back(FileRow{TLiRec{name, dir, "", ""}, (what & 16) == 0});
    }
    const std::vector<PlannedOutput> plans = PlanRun(rows, policy);
    fuzz::Check(plans.size() == rows.size());
    std::set<std::string> outputs;
    std::set<std::string> inputs;
    // Unchecked rows count as inputs too. Lower case makes names that differ only in case collide.
    for (const FileRow& row : rows)
        inputs.insert(LowerCase(RunInputPath(row.Rec)));
    for (size_t i = 0; i < plans.size(); ++i) {
        const PlannedOutput& plan = plans[i];
        // Plans are matched to rows by index; only rows that would really write an output are held
        // to the limits.
        if (!rows[i].Checked || plan.Skip || plan.Problem != FileProblem::None)
            continue;
        fuzz::Check(Fits(plan.Path) && Fits(plan.Temp));
        fuzz::Check(plan.Temp != plan.Path);
        fuzz::Check(outputs.insert(LowerCase(plan.Path)).second);
        fuzz::Check(inputs.count(LowerCase(plan.Path)) == 0);
    }
    // Leftover files would change what the next input finds in the shared directory.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        fs::remove_all(entry.path(), ec);
    return 0;
}
