/*
 * Turns the facts gathered about a row into one result, then words that result for the row's
 * status and for the error log. Decide tests the facts in a fixed order and returns at the first
 * that settles the row, so moving a test changes which cause is reported. The FileResult it
 * returns holds its own copies and is all that FileStatusText reads; ProblemLogText builds on that
 * status text and adds the paths. Nothing here keeps state between calls.
 */
#include "conversion/RowOutcome.h"

#include "text/LangChecks.h"
#include "text/LangConversion.h"
#include "text/LangCopy.h"
#include "text/LangLibrary.h"
#include "text/LangSettings.h"

namespace cw {

namespace {

// The result of a row that failed before (or instead of) its encode.
FileResult ProblemResult(FileProblem problem, const std::string& dir, const std::string& detail = {}) {
    // The exit code stays 0 although the row failed, so a reader must look at Problem before the
    // code.
    FileResult result{FileOutcome::Failed, 0};
    result.Problem = problem;
    result.Dir = dir;
    result.Detail = detail;
    return result;
}

// What was copied: everything, the picture alone, the sound alone; empty
// when nothing was.
std::string CopiedText(const CopiedStreams& copied, Language lang) {
    if (!copied.Video && !copied.Audio)
        return {};
    if (copied.Video && copied.AudioEncoded)
        return txt::SoundConvertedSuffix(lang);
    if (copied.Audio && copied.VideoEncoded)
        return txt::SoundCopiedSuffix(lang);
    // Also reached by a file with a single stream: sound copied with no picture encoded gets the
    // plain suffix.
    return txt::CopiedSuffix(lang);
}

} // namespace

FileResult Decide(const RowEnd& end) {
    // Plan is dereferenced unchecked, so the caller must have set it. A skipped plan returns
    // before the abort is looked at and stays Skipped in an aborted run.
    const PlannedOutput& plan = *end.Plan;
    if (plan.Skip) {
        FileResult skipped{FileOutcome::Skipped, 0};
        skipped.UpToDate = plan.UpToDate;
        return skipped;
    }
    if (plan.Problem != FileProblem::None)
        return ProblemResult(plan.Problem, plan.Dir);
    if (end.ProbeTimedOut)
        return ProblemResult(FileProblem::EncoderSilent, {});
    if (end.Refusal.Problem != FileProblem::None)
        return ProblemResult(end.Refusal.Problem, {}, end.Refusal.Detail);
    // An abort outranks the full disk: the row then goes on to the tests below.
    if (end.DiskFull && !end.Aborted) {
        FileResult full = ProblemResult(FileProblem::DiskFull, OutputDirOf(plan.Path));
        full.ExitCode = end.Encoded ? end.ExitCode : 0;
        return full;
    }
    // Only an exit code of 0 lets the shortfall decide. With exit code 1 and a shortfall, the row
    // falls through and ends as Failed with code 1.
    if (end.Encoded && !end.Aborted && end.ExitCode == 0 && !end.Shortfall.empty())
        return ProblemResult(FileProblem::OutputIncomplete, {}, end.Shortfall);
    if (end.Encoded && end.RenameFailed)
        return ProblemResult(FileProblem::CannotWrite, OutputDirOf(plan.Path));
    // Later assignments override earlier ones: planned Renamed with exit code 1 becomes Failed,
    // and an abort turns that into Aborted with the 1 kept. Without an encode the code counts as 0
    // and the planned outcome stands.
    FileResult result{plan.Outcome, end.Encoded ? end.ExitCode : 0};
    if (result.ExitCode != 0)
        result.Outcome = FileOutcome::Failed;
    if (end.Aborted)
        result.Outcome = FileOutcome::Aborted;
    // Replaces Renamed and Overwritten too, so the status then no longer tells that the name was
    // changed or a file replaced.
    if (end.LimitReached && result.Outcome != FileOutcome::Failed && result.Outcome != FileOutcome::Aborted)
        result.Outcome = FileOutcome::SizeLimitReached;
    if (end.Encoded)
        result.Copied = end.Copied;
    return result;
}

// The match is exact, letter case included; the same message in another language is not
// recognised.
bool SaysDiskFull(const std::string& encoderOutput) {
    // The system's own words (ENOSPC), as every encoder prints them.
    return encoderOutput.find("No space left on device") != std::string::npos;
}

FileResult Decide(uint32_t exitCode, bool aborted, FileOutcome planned) {
    PlannedOutput plan;
    plan.Outcome = planned;
    RowEnd end;
    // The plan is a local, which is enough because Decide keeps no pointer to it.
    end.Plan = &plan;
    end.Aborted = aborted;
    end.Encoded = true;
    end.ExitCode = exitCode;
    return Decide(end);
}

std::string FileStatusText(const FileResult& result, Language lang) {
    switch (result.Outcome) {
    case FileOutcome::Converted:
        return txt::Done(lang) + CopiedText(result.Copied, lang);
    case FileOutcome::Renamed:
        return txt::Renamed(lang) + CopiedText(result.Copied, lang);
    case FileOutcome::Overwritten:
        return txt::Overwritten(lang) + CopiedText(result.Copied, lang);
    case FileOutcome::SizeLimitReached:
        return txt::SizeLimitReached(lang);
    case FileOutcome::Skipped:
        return result.UpToDate ? txt::UpToDate(lang) : txt::Skipped(lang);
    case FileOutcome::Failed:
        switch (result.Problem) {
        case FileProblem::None:
            // Leaves the inner switch only, to reach the text with the exit code below it.
            break;
        case FileProblem::NameTooLong:
            return txt::NameTooLong(lang);
        case FileProblem::DirectoryInTheWay:
            return txt::DirectoryInTheWay(lang);
        case FileProblem::CannotWrite:
            return txt::CannotWriteTo(lang) + result.Dir;
        case FileProblem::DiskFull:
            return txt::DiskFull(lang) + result.Dir + ")";
        case FileProblem::EncoderSilent:
            return txt::FailureWord(lang);
        case FileProblem::NoSound:
            return txt::NoSoundToExtract(lang);
        case FileProblem::NothingToConvert:
            return txt::NothingToConvert(lang);
        case FileProblem::Unreadable:
            return txt::CannotReadFile(lang);
        case FileProblem::UnreadableKind:
            return txt::CannotReadKind(lang) + result.Detail + txt::CannotReadKindEnd(lang);
        case FileProblem::OutputIncomplete:
        case FileProblem::FormatRefused:
            return txt::OutputError(lang) + result.Detail;
        }
        return std::string(txt::FailureWord(lang)) + " (" + std::to_string(result.ExitCode) + ")";
    case FileOutcome::Aborted:
        return txt::AbortWord(lang);
    }
    return {};
}

std::string ProblemLogText(const FileResult& result, const std::string& inputPath,
                           const std::string& outputPath, Language lang) {
    const std::string crlf = "\r\n";
    // Handled first because the status text for this problem is the bare failure word, too little
    // for a log entry.
    if (result.Problem == FileProblem::EncoderSilent)
        return std::string(txt::EncoderSilentLog(lang)) + crlf + txt::LogInputFile(lang) + inputPath;
    std::string text = FileStatusText(result, lang) + crlf + txt::LogInputFile(lang) + inputPath;
    // The directory the user can act on, not the hidden file the encoder would write.
    if (result.Problem == FileProblem::CannotWrite || result.Problem == FileProblem::DiskFull)
        return text + crlf + txt::LogOutputDir(lang) + result.Dir;
    return text + crlf + txt::LogOutputFile(lang) + outputPath;
}

} // namespace cw
