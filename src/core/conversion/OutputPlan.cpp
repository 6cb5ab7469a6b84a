#include "conversion/OutputPlan.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "media/FolderScan.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Processes.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"

namespace cw {

namespace {

std::string InsertBeforeExt(const std::string& path, const std::string& part) {
    const std::string ext = ExtractFileExt(path);
    return path.substr(0, path.size() - ext.size()) + part + ext;
}

} // namespace

std::string OutputDirOf(const std::string& path) {
    if (path.find('/') == std::string::npos)
        return ".";
    const std::string dir = ExtractFileDir(path);
    return dir.empty() ? "/" : dir;
}

namespace {

bool EveryNameFits(const std::string& path) {
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash - start > kMaxNameBytes)
            return false;
        start = slash + 1;
    }
    return true;
}

// The checks of a run's target before its encoder starts: everything here
// would otherwise show up only at the final rename, after the whole encode.
FileProblem CheckTarget(const std::string& out, const std::string& temp, OutputExistsPolicy ifExists,
                        RunSoFar& soFar) {
    if (out.size() > kMaxPathBytes || temp.size() > kMaxPathBytes || !EveryNameFits(out) ||
        !EveryNameFits(temp))
        return FileProblem::NameTooLong;
    if (!soFar.CanWriteIn(OutputDirOf(out)))
        return FileProblem::CannotWrite;
    struct stat st {};
    if (ifExists == OutputExistsPolicy::Overwrite && ::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return FileProblem::DirectoryInTheWay;
    return FileProblem::None;
}

// The process id in a name made by TemporaryOutputPath or
// ShortTemporaryOutputPath, with the extension after it; 0 when the name has
// neither pattern.
pid_t TemporaryOwner(const std::string& name, std::string& ext) {
    if (name.empty() || name.front() != '.')
        return 0;
    const size_t part = name.rfind(".part-");
    if (part == std::string::npos)
        return 0;
    size_t i = part + 6;
    const size_t digits = i;
    long pid = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits < 9)
        pid = pid * 10 + (name[i++] - '0');
    if (i == digits)
        return 0;
    if (part == 0 && i < name.size() && name[i] == '-') { // the short form's number
        const size_t numberStart = ++i;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9')
            ++i;
        if (i == numberStart)
            return 0;
    }
    ext = name.substr(i);
    if (ext.size() < 2 || ext.front() != '.' || ext.find('.', 1) != std::string::npos)
        return 0;
    return static_cast<pid_t>(pid);
}

} // namespace

std::string TemporaryOutputPath(const std::string& outputPath) {
    const std::string dir = ExtractFileDir(outputPath);
    const std::string tail = ".part-" + std::to_string(::getpid()) + ExtractFileExt(outputPath);
    // A directory entry holds at most 255 bytes: a long output name gives up
    // the end of its copy here, never the temporary file.
    const size_t room = kMaxNameBytes - std::min(kMaxNameBytes, tail.size() + 1);
    const std::string name = "." + CutUtf8(ExtractFileName(outputPath), room) + tail;
    if (std::none_of(outputPath.begin(), outputPath.end(), IsPathSeparator))
        return name;
    return dir.empty() ? "/" + name : JoinPath(dir, name);
}

std::string ShortTemporaryOutputPath(const std::string& outputPath, unsigned n) {
    const std::string name =
        ".part-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ExtractFileExt(outputPath);
    if (std::none_of(outputPath.begin(), outputPath.end(), IsPathSeparator))
        return name;
    const std::string dir = ExtractFileDir(outputPath);
    return dir.empty() ? "/" + name : JoinPath(dir, name);
}

void RemoveStaleTemporaries(const std::vector<std::string>& dirs, const std::vector<std::string>& exts) {
    namespace fs = std::filesystem;
    const std::set<std::string> ours(exts.begin(), exts.end());
    for (const std::string& dir : std::set<std::string>(dirs.begin(), dirs.end())) {
        std::error_code ec;
        for (fs::directory_iterator it(FsPath(dir), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = FsPathText(it->path().filename());
            std::string ext;
            const pid_t owner = TemporaryOwner(name, ext);
            if (owner <= 0 || owner == ::getpid() || ours.count(LowerCase(ext)) == 0)
                continue;
            // A live owner (ours or another program's, after the id was reused)
            // keeps its file.
            if (!ProcessIsGone(owner))
                continue;
            std::error_code typeError;
            if (it->symlink_status(typeError).type() == fs::file_type::regular)
                ForceDeleteFile(JoinPath(dir, name));
        }
    }
}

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
        FileId id;
        if (GetFileId(path, id))
            inputFiles_.insert(id);
    }
}

bool RunSoFar::IsInput(const std::string& path) const {
    if (inputNames_.count(LowerCase(path)) != 0)
        return true;
    FileId id;
    return GetFileId(path, id) && inputFiles_.count(id) != 0;
}

bool RunSoFar::IsPlanned(const std::string& path) const {
    return planned_.count(LowerCase(path)) != 0;
}

void RunSoFar::AddPlanned(const std::string& path) {
    planned_.insert(LowerCase(path));
}

bool RunSoFar::CanWriteIn(const std::string& dir) {
    const auto known = writable_.find(dir);
    if (known != writable_.end())
        return known->second;
    const bool ok = CanCreateFileIn(dir);
    writable_[dir] = ok;
    return ok;
}

std::string OutputDirFor(const FileRow& row, const OutputPolicy& policy) {
    const std::string in = RunInputPath(row.Rec);
    if (policy.OutDirIsInDir)
        return OutputDirOf(in);
    const std::string dir = NormalizeDir(policy.OutDir);
    // A tree place that would climb out of the output directory is not taken.
    if (!policy.KeepTree || row.TreeDir.empty() || !IsSafeTreeDir(row.TreeDir))
        return dir;
    return JoinPath(dir, row.TreeDir);
}

std::string FirstOutputName(const FileRow& row, const OutputPolicy& policy, const RunSoFar& soFar) {
    const std::string in = RunInputPath(row.Rec);
    std::string out = policy.OutDirIsInDir ? in : JoinPath(OutputDirFor(row, policy), ExtractFileName(in));
    out = policy.FixedPath.empty() ? ChangeFileExt(out, policy.Ext) : policy.FixedPath;
    // An output never replaces an input: neither by name nor through a link,
    // "./", ".." or a file system that ignores letter case.
    while (SameText(out, in) || IsSameFile(out, in) || soFar.IsInput(out))
        out = InsertBeforeExt(out, "_NEW");
    return out;
}

PlannedOutput PlanOutput(const FileRow& row, const OutputPolicy& policy, RunSoFar& soFar,
                         const std::string& fixedName) {
    const std::string in = RunInputPath(row.Rec);
    std::string out = FirstOutputName(row, policy, soFar);
    // The name an earlier run chose stays, as long as it still replaces no input.
    if (!fixedName.empty() && !SameText(fixedName, in) && !IsSameFile(fixedName, in) &&
        !soFar.IsInput(fixedName))
        out = fixedName;

    PlannedOutput plan;
    const auto taken = [&soFar](const std::string& path) {
        return SomethingExists(path) || soFar.IsPlanned(path);
    };
    OutputExistsPolicy ifExists = policy.IfExists;
    if (taken(out)) {
        // A name an earlier row of this run writes is never written again,
        // whatever the policy: one of the two results would be lost.
        if (soFar.IsPlanned(out))
            ifExists = OutputExistsPolicy::Rename;
        switch (ifExists) {
        case OutputExistsPolicy::Rename:
            out = GetUniqueFileName(out, "_", 3, taken);
            plan.Outcome = FileOutcome::Renamed;
            break;
        case OutputExistsPolicy::Overwrite:
            plan.Outcome = FileOutcome::Overwritten;
            break;
        case OutputExistsPolicy::Skip:
        case OutputExistsPolicy::None: // nothing chosen: no policy applies
            break;
        }
        // Every numbered name taken: nothing can be written.
        if (ifExists == OutputExistsPolicy::Skip || out.empty()) {
            plan.Skip = true;
            plan.Outcome = FileOutcome::Skipped;
        }
    }
    plan.Path = out;
    if (plan.Skip)
        return plan;
    plan.Temp = TemporaryOutputPath(out);
    // A path too deep for the long temporary name may still take the output.
    if (plan.Temp.size() > kMaxPathBytes) {
        static std::atomic<unsigned> counter{0};
        plan.Temp = ShortTemporaryOutputPath(out, ++counter);
    }
    if (policy.CheckTargets) {
        plan.Problem = CheckTarget(out, plan.Temp, ifExists, soFar);
        if (plan.Problem == FileProblem::CannotWrite)
            plan.Dir = OutputDirOf(out);
        if (plan.Problem != FileProblem::None)
            return plan;
    }
    soFar.AddPlanned(out);
    return plan;
}

std::vector<PlannedOutput> PlanRun(const std::vector<FileRow>& rows, const OutputPolicy& policy,
                                   const std::vector<std::string>& fixedNames) {
    RunSoFar soFar(rows);
    PlannedOutput unused;
    unused.Skip = true;
    unused.Outcome = FileOutcome::Skipped;
    std::vector<PlannedOutput> plans(rows.size(), unused);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Checked)
            plans[i] =
                PlanOutput(rows[i], policy, soFar, i < fixedNames.size() ? fixedNames[i] : std::string());
    return plans;
}

} // namespace cw
