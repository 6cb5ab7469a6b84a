#include "conversion/OutputPlan.h"

#include <sys/stat.h>

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"

namespace cw {

namespace {

std::string InsertBeforeExt(const std::string& path, const std::string& part) {
    const std::string ext = ExtractFileExt(path);
    return path.substr(0, path.size() - ext.size()) + part + ext;
}

} // namespace

std::string RunInputPath(const TLiRec& rec) {
    std::string path = rec.Directory.empty() ? rec.VideoFile : RowFullPath(rec);
    while (path.find("//") != std::string::npos)
        path = ReplaceAll(path, "//", "/");
    return path;
}

RunSoFar::RunSoFar(const std::vector<FileRow>& rows) {
    for (const FileRow& row : rows) {
        const std::string path = RunInputPath(row.Rec);
        inputNames_.insert(LowerCase(path));
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            inputFiles_.insert({st.st_dev, st.st_ino});
    }
}

bool RunSoFar::IsInput(const std::string& path) const {
    if (inputNames_.count(LowerCase(path)) != 0)
        return true;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && inputFiles_.count({st.st_dev, st.st_ino}) != 0;
}

bool RunSoFar::IsPlanned(const std::string& path) const {
    return planned_.count(LowerCase(path)) != 0;
}

void RunSoFar::AddPlanned(const std::string& path) {
    planned_.insert(LowerCase(path));
}

PlannedOutput PlanOutput(const FileRow& row, const OutputPolicy& policy, RunSoFar& soFar) {
    const std::string in = RunInputPath(row.Rec);
    std::string out = policy.OutDirIsInDir ? in : NormalizeDir(policy.OutDir) + "/" + ExtractFileName(in);
    out = ChangeFileExt(out, policy.Ext);
    // An output never replaces an input: neither by name nor through a link,
    // "./", ".." or a file system that ignores letter case.
    while (SameText(out, in) || IsSameFile(out, in) || soFar.IsInput(out))
        out = InsertBeforeExt(out, "_NEW");

    PlannedOutput plan;
    const auto taken = [&soFar](const std::string& path) {
        return SomethingExists(path) || soFar.IsPlanned(path);
    };
    if (taken(out)) {
        int policyIndex = policy.ExistsIndex;
        // Two encoders at once may not write one name, whichever would end last.
        if (policy.DistinctNames && soFar.IsPlanned(out) && policyIndex != kExistsSkip)
            policyIndex = kExistsRename;
        switch (policyIndex) {
        case kExistsRename:
            out = GetUniqueFileName(out, "_", 3, taken);
            plan.Outcome = FileOutcome::Renamed;
            break;
        case kExistsOverwrite:
            plan.Outcome = FileOutcome::Overwritten;
            break;
        default: // "Skip it", or nothing selected: no policy applies
            break;
        }
        // Every numbered name taken: nothing can be written.
        if (policyIndex == kExistsSkip || out.empty()) {
            plan.Skip = true;
            plan.Outcome = FileOutcome::Skipped;
        }
    }
    plan.Path = out;
    if (!plan.Skip)
        soFar.AddPlanned(out);
    return plan;
}

std::vector<PlannedOutput> PlanRun(const std::vector<FileRow>& rows, const OutputPolicy& policy) {
    RunSoFar soFar(rows);
    std::vector<PlannedOutput> plans(rows.size(), PlannedOutput{true, {}, FileOutcome::Skipped});
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Checked)
            plans[i] = PlanOutput(rows[i], policy, soFar);
    return plans;
}

} // namespace cw
