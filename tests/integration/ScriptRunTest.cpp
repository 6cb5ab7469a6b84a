// A shell script exported from a run, executed with sh, makes the same files
// as the run itself, whatever the file names hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "conversion/ArgumentBuilder.h"
#include "conversion/BatchConverter.h"
#include "conversion/CmdLinePreview.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TempDir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

// The state belongs to the caller, because the name of the exported script is read from it after
// the run. Whether the request exports a script or converts for real depends only on its
// ScriptFile, so both go through this one function.
RunResult RunDriver(TConversionState& state, test::FakeRunListener& view, const RunRequest& rq) {
    int errors = 0;
    BatchConverter driver(state, errors, view, view, view.Control());
    driver.SetPauseMs(0);
    RunResult result = driver.Run(rq);
    // The first log entry is added to the failure message to tell which error was counted.
    EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
    return result;
}

TEST(ScriptRunReal, ShellScriptMakesTheSameFilesAsTheRun) {
    test::TempDir dir;
    // Blanks, both kinds of quotes, $HOME, backticks, a percent sign and letters outside ASCII: a
    // shell would expand, split or run several of these if the script did not quote them. The
    // input directory below has such a name too, so the path is tested as well as the file name.
    const std::vector<std::string> names = {"plain.avi", "with blank's \"quotes\".avi",
                                            "$HOME and 100% `x`.avi", "źdźbło ÆØÅ.avi"};
    const std::string inDir = dir.File("in $dir 'q'");
    fs::create_directory(inDir);
    for (const std::string& name : names)
        test::MakeClip(inDir + "/" + name, test::ClipOptions{.Seconds = 1});

    // One format with a picture and one with sound only, so two different kinds of command pass
    // through the script.
    for (int format : {kFormatMp4Mpeg4, kFormatWav}) {
        SCOPED_TRACE(format);
        RunRequest rq;
        for (const std::string& name : names)
            rq.Rows.push_back(FileRow{TLiRec{name, inDir, "", "Ready"}, true});
        rq.Settings.OutputFormat = format;
        // The blank inside the quoted title has to survive as part of one argument, both in the
        // run and in the script's text.
        rq.Settings.AdditionalParams = {"-metadata \"title=A clip\""};
        rq.ResolutionItems = {"Auto", "Custom"};
        rq.EncoderPath = FFMPEG_PATH;
        rq.Dialect = ResolveDialect(FFMPEG_PATH, DialectSetting::Auto, ReadEncoderVersion);
        rq.OutDirIsInDir = false;
        // The tag goes into the script's name and both output directories, which keeps the two
        // formats apart in the same temporary directory.
        const std::string tag = std::to_string(format);

        // The script, exported before anything exists, then run by sh.
        TConversionState state;
        test::FakeRunListener scriptView;
        rq.ScriptFile = dir.File("convert " + tag + ".sh");
        rq.OutDir = dir.File("by script " + tag);
        ASSERT_TRUE(RunDriver(state, scriptView, rq).Completed);
        const test::ProgramResult sh = test::RunProgram("/bin/sh", {state.ScriptFileName});
        // The shell's output is attached to each failure reported later in this round, as a
        // missing file alone would not show what went wrong in the script.
        SCOPED_TRACE(sh.Output);

        // The same run for real.
        rq.ScriptFile.clear();
        test::FakeRunListener runView;
        rq.OutDir = dir.File("by run " + tag);
        // The state is used again for the real run. The script's name has been read from it by
        // then.
        ASSERT_TRUE(RunDriver(state, runView, rq).Completed);

        for (const std::string& name : names) {
            const std::string file = fs::path(name).stem().string() + GetExt(format, true);
            const std::string byScript = dir.File("by script " + tag + "/" + file);
            const std::string byRun = dir.File("by run " + tag + "/" + file);
            ASSERT_TRUE(FileExists(byScript)) << byScript;
            ASSERT_TRUE(FileExists(byRun)) << byRun;
            // The files are compared byte for byte, so a difference in the arguments that changes
            // the output in any way is seen.
            EXPECT_EQ(ReadWholeFile(byScript), ReadWholeFile(byRun)) << file;
        }
    }
}

// Without a terminal the exported script waits for no key and tells by its
// status how many files failed, under dash and bash alike.
TEST(ScriptRunReal, ShellScriptExitsWithTheNumberOfFailedFiles) {
    test::TempDir dir;
    const std::vector<std::string> names = {"one.avi", "two.avi", "three.avi"};
    for (const std::string& name : names)
        test::MakeClip(dir.File(name), test::ClipOptions{.Seconds = 1});
    RunRequest rq;
    for (const std::string& name : names)
        rq.Rows.push_back(FileRow{TLiRec{name, dir.Path(), "", "Ready"}, true});
    rq.Settings.OutputFormat = kFormatWav;
    rq.ResolutionItems = {"Auto", "Custom"};
    rq.EncoderPath = FFMPEG_PATH;
    rq.Dialect = ResolveDialect(FFMPEG_PATH, DialectSetting::Auto, ReadEncoderVersion);
    rq.OutDirIsInDir = false;
    rq.OutDir = dir.File("out");
    rq.ScriptFile = dir.File("convert.sh");
    TConversionState state;
    test::FakeRunListener view;
    ASSERT_TRUE(RunDriver(state, view, rq).Completed);
    fs::create_directory(rq.OutDir);

    // The same script runs under both shells, so it may use only what both understand.
    for (const char* shell : {"/bin/dash", "/bin/bash"}) {
        SCOPED_TRACE(shell);
        // Standard input is /dev/null: no terminal to wait for.
        const test::ProgramResult all = test::RunProgram(shell, {rq.ScriptFile});
        EXPECT_EQ(all.ExitCode, 0) << all.Output;
        // The prompt itself must be absent, not merely passed over: a script started without a
        // terminal has nobody to press the key.
        EXPECT_EQ(all.Output.find("Press Enter"), std::string::npos) << all.Output;
        for (const std::string& name : names)
            EXPECT_TRUE(FileExists(dir.File("out/" + fs::path(name).stem().string() + ".wav"))) << name;
    }
    // Two inputs damaged after the export: two failures.
    for (const char* name : {"one.avi", "three.avi"})
        test::WriteText(dir.File(name), "not a video");
    // The script is not exported again. It finds one.avi and three.avi unreadable and two.avi
    // still good, goes on after each failure and ends with the status 2.
    for (const char* shell : {"/bin/dash", "/bin/bash"}) {
        SCOPED_TRACE(shell);
        const test::ProgramResult two = test::RunProgram(shell, {rq.ScriptFile});
        EXPECT_EQ(two.ExitCode, 2) << two.Output;
    }
}

// The user's filters merged into ours: the script, and the command line the
// preview shows with the file names put in, make the files a run makes.
class MergedChain : public ::testing::TestWithParam<test::TestEncoder> {};

TEST_P(MergedChain, IsTheSameInTheRunTheScriptAndThePreview) {
    if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
        GTEST_SKIP() << why;
    const std::string encoder = GetParam().Path;
    test::TempDir dir;
    const std::string name = "clip 'one'.avi";
    test::MakeClip(dir.File(name), test::ClipOptions{.Seconds = 1, .Width = 320, .Height = 240});

    RunRequest rq;
    rq.Rows.push_back(FileRow{TLiRec{name, dir.Path(), "", "Ready"}, true});
    rq.Settings.OutputFormat = kFormatMp4H264;
    rq.Settings.CropTop = rq.Settings.CropBottom = 30;
    rq.Settings.Volume = 50;
    // The user's filters have to join the crop and the volume of the settings in one chain each,
    // since FFmpeg applies just one -vf to a stream and a second would replace the first. The flip
    // is there because it changes the picture without changing its size.
    rq.Settings.AdditionalParams = {"-vf \"scale=200:-2,hflip\" -af \"highpass=f=300\"",
                                    "-metadata \"title=A clip\""};
    rq.ResolutionItems = {"Auto", "Custom"};
    rq.EncoderPath = encoder;
    rq.Dialect = ResolveDialect(encoder, DialectSetting::Auto, ReadEncoderVersion);
    rq.OutDirIsInDir = false;

    TConversionState state;
    test::FakeRunListener scriptView;
    rq.ScriptFile = dir.File("merged.sh");
    rq.OutDir = dir.File("by script");
    ASSERT_TRUE(RunDriver(state, scriptView, rq).Completed);
    const std::string script = ReadWholeFile(state.ScriptFileName);
    // Crop comes before our own scale, so the bars are gone before the size is worked out.
    EXPECT_NE(script.find("crop=iw-0-0:ih-30-30:0:30,scale=w="), std::string::npos) << script;
    // The user's filters follow ours. They therefore see the picture already cropped, scaled and
    // with square pixels.
    EXPECT_NE(script.find("setsar=1,scale=200:-2,hflip"), std::string::npos) << script;
    const test::ProgramResult sh = test::RunProgram("/bin/sh", {state.ScriptFileName});
    SCOPED_TRACE(sh.Output);

    rq.ScriptFile.clear();
    test::FakeRunListener runView;
    rq.OutDir = dir.File("by run");
    ASSERT_TRUE(RunDriver(state, runView, rq).Completed);

    // The values are matched to the fields by position. The structure takes the address of
    // rq.Settings, so the request has to outlive it.
    const BuilderInput in{&rq.Settings, rq.ResolutionItems, true,   '.',
                          rq.Dialect,   Language::English,  nullptr};
    std::string preview = BuildCmdLinePreview(BuildParamGroups(in));
    const std::string byPreview = dir.File("by preview.mp4");
    // Double quotes are put around the paths because the name has blanks and apostrophes in it.
    // SplitParams then cuts the line into arguments, and the encoder is started without a shell.
    preview = ReplaceAll(preview, "<input_file>", "\"" + dir.File(name) + "\"");
    preview = ReplaceAll(preview, "<output_file>", "\"" + byPreview + "\"");
    const test::ProgramResult direct = test::RunProgram(encoder, SplitParams(preview));
    ASSERT_EQ(direct.ExitCode, 0) << preview << "\n" << direct.Output;

    // The run's file is the reference for both others. It is first shown to have content, as empty
    // results would all be equal.
    const std::string byRun = ReadWholeFile(dir.File("by run/clip 'one'.mp4"));
    ASSERT_FALSE(byRun.empty());
    EXPECT_EQ(ReadWholeFile(dir.File("by script/clip 'one'.mp4")), byRun);
    EXPECT_EQ(ReadWholeFile(byPreview), byRun);
    const test::ProbeResult p = test::Probe(byPreview);
    ASSERT_NE(p.FirstOfType("video"), nullptr);
    EXPECT_EQ(p.FirstOfType("video")->Get("width"), "200");
    // 200 x 180 / 320 is 112.5, and the -2 in the user's scale asks for an even height, so 112.
    // Without the crop it would be 150.
    EXPECT_EQ(p.FirstOfType("video")->Get("height"), "112"); // 320 x 180 after the crop
}

INSTANTIATE_TEST_SUITE_P(Encoders, MergedChain, ::testing::ValuesIn(test::TestEncoders()),
                         [](const ::testing::TestParamInfo<test::TestEncoder>& info) {
                             return info.param.Name;
                         });

} // namespace
} // namespace cw
