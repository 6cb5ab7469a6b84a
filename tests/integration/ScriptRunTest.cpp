// A shell script exported from a run, executed with sh, makes the same files
// as the run itself, whatever the file names hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "conversion/ArgumentBuilder.h"
#include "conversion/BatchConverter.h"
#include "core/FakeConversionView.h"
#include "integration/support/MediaTools.h"
#include "support/TempDir.h"
#include "support/TL_FileSystem.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

RunResult RunDriver(TConversionState& state, test::FakeConversionView& view, const RunRequest& rq) {
    int errors = 0;
    BatchConverter driver(state, errors, view, view);
    driver.SetPauseMs(0);
    RunResult result = driver.Run(rq);
    EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
    return result;
}

TEST(ScriptRunReal, ShellScriptMakesTheSameFilesAsTheRun) {
    test::TempDir dir;
    const std::vector<std::string> names = {"plain.avi", "with blank's \"quotes\".avi",
                                            "$HOME and 100% `x`.avi", "źdźbło ÆØÅ.avi"};
    const std::string inDir = dir.File("in $dir 'q'");
    fs::create_directory(inDir);
    for (const std::string& name : names)
        test::MakeClip(inDir + "/" + name, test::ClipOptions{.Seconds = 1});

    for (int format : {kFormatMp4Mpeg4, kFormatWav}) {
        SCOPED_TRACE(format);
        RunRequest rq;
        for (const std::string& name : names)
            rq.Rows.push_back(FileRow{TLiRec{name, inDir, "", "Ready"}, true});
        rq.Settings.OutputFormat = format;
        rq.Settings.AdditionalParams = {"-metadata \"title=A clip\""};
        rq.ResolutionItems = {"Auto", "Custom"};
        rq.EncoderPath = FFMPEG_PATH;
        rq.Dialect = ResolveDialect(FFMPEG_PATH, DialectSetting::Auto, ReadEncoderVersion);
        rq.OutDirIsInDir = false;
        const std::string tag = std::to_string(format);

        // The script, exported before anything exists, then run by sh.
        TConversionState state;
        test::FakeConversionView scriptView;
        state.ScriptMode = true;
        state.ScriptFileName = dir.File("convert " + tag + ".sh");
        rq.OutDir = dir.File("by script " + tag);
        ASSERT_TRUE(RunDriver(state, scriptView, rq).Completed);
        const test::ProgramResult sh = test::RunProgram("/bin/sh", {state.ScriptFileName});
        SCOPED_TRACE(sh.Output);

        // The same run for real.
        state.ScriptMode = false;
        test::FakeConversionView runView;
        rq.OutDir = dir.File("by run " + tag);
        ASSERT_TRUE(RunDriver(state, runView, rq).Completed);

        for (const std::string& name : names) {
            const std::string file = fs::path(name).stem().string() + GetExt(format, true);
            const std::string byScript = dir.File("by script " + tag + "/" + file);
            const std::string byRun = dir.File("by run " + tag + "/" + file);
            ASSERT_TRUE(FileExists(byScript)) << byScript;
            ASSERT_TRUE(FileExists(byRun)) << byRun;
            EXPECT_EQ(ReadWholeFile(byScript), ReadWholeFile(byRun)) << file;
        }
    }
}

} // namespace
} // namespace cw
