// Interlaced sources and slow frame rates through a whole run with the real
// encoders: an interlaced picture comes out progressive at its frame rate (as
// idet sees it), a progressive one is not filtered, and a picture of 1 or 5
// frames a second with sound converts on FFmpeg 4.1 as on 5.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <utility>

#include "conversion/BatchConverter.h"
#include "conversion/EncoderAccess.h"
#include "conversion/EncoderCapabilities.h"
#include "conversion/FormatSupport.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "settings/EncoderSettings.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// The program's encoder, the arguments of its conversions kept.
struct RecordingEncoder : ProgramEncoder {
    using ProgramEncoder::ProgramEncoder;
    // Holds one entry for each call of Start, in call order. A test that first asserts a size of 1
    // can therefore take runs[0] as the conversion's own command.
    std::vector<std::vector<std::string>> runs;
    std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                          LineAssembler::LineSink onLine) override {
        // The arguments are stored before the real start, so they are on record even when the
        // encoder then fails. The call is still passed on: the conversion really happens and its
        // output can be examined.
        runs.push_back(args);
        return ProgramEncoder::Start(args, lines, std::move(onLine));
    }
};

// idet's verdict over the whole file: interlaced frames (TFF + BFF) and
// progressive ones; {-1, -1} when it printed none.
std::pair<int, int> InterlacedAndProgressive(const std::string& path) {
    // idet runs in the FFmpeg of FFMPEG_PATH, not in the encoder under test. The verdict so does
    // not depend on which filters the tested build has. The null muxer throws the decoded frames
    // away, as only the printed statistics matter.
    const test::ProgramResult r = test::RunProgram(
        FFMPEG_PATH, {"-hide_banner", "-nostdin", "-i", path, "-vf", "idet", "-f", "null", "-"});
    std::smatch m;
    // The numbers are padded with blanks, hence the " *" before each group. Frames that idet
    // counts as undetermined stand later in the same line and are not captured. A line with TFF
    // 48, BFF 0 and Progressive 2 gives {48, 2}.
    static const std::regex kMulti(R"(Multi frame detection: TFF: *(\d+) BFF: *(\d+) Progressive: *(\d+))");
    // The match holds iterators into r.Output, so r has to stay alive until the groups have been
    // read.
    if (!std::regex_search(r.Output, m, kMulti))
        return {-1, -1};
    return {std::stoi(m[1]) + std::stoi(m[2]), std::stoi(m[3])};
}

// The value of the option in an argument vector; empty when it is not there.
std::string OptionValue(const std::vector<std::string>& args, const std::string& option) {
    // The first occurrence counts. An option that is the last argument has no value after it and
    // gives an empty string too, instead of reading past the end.
    const auto at = std::find(args.begin(), args.end(), option);
    return at != args.end() && at + 1 != args.end() ? *(at + 1) : std::string();
}

// GoogleTest builds a new fixture for each test and each encoder, so a directory and a listener
// are shared only by the conversions within one test body.
class InterlaceReal : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running at all, so the bodies can use
        // GetParam().Path without asking again. An empty reason means that the encoder is there.
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
    }
    // Converts dir/name to H.264 at 25 frames a second with what the encoder
    // says it can do, less the filters named; the row's status.
    std::string Convert(const std::string& name, RecordingEncoder& encoder,
                        const std::vector<std::string>& lacking = {}) {
        // The output goes to "out" below the test's directory, apart from the sources, which is
        // where Out() looks for it.
        RunRequest rq =
            test::OneFileRequest(dir.Path(), name, kFormatMp4H264, GetParam().Path, dir.File("out"));
        rq.IfExists = OutputExistsPolicy::Overwrite;
        rq.Settings.VideoFPS = "25";
        // The capabilities are read from the real encoder, not made up, so the choice of filter is
        // tested against what this build reports. Were they not known, the checks on the chosen
        // filter would say little, hence the expectation below.
        rq.Caps = GetEncoderCapabilities(GetParam().Path, "");
        EXPECT_TRUE(rq.Caps.Known);
        // Taking a filter out of the set makes a full build look like one without it. With
        // {"bwdif"} the driver has to fall back to yadif, although the encoder itself could run
        // both.
        for (const std::string& filter : lacking)
            rq.Caps.Filters.erase(filter);
        TConversionState state;
        int errors = 0;
        // The listener is replaced before the driver is given it. Without this a second conversion
        // in the same test would add to the notes and log entries of the first.
        view = test::FakeRunListener{};
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        driver.Run(rq, encoder);
        // The request has a single row, so index 0 is that file's final status.
        return view.rowStatus[0];
    }
    std::string Out(const std::string& name) const { return dir.File("out/" + name); }

    test::TempDir dir;
    test::FakeRunListener view;
};

TEST_P(InterlaceReal, InterlacedComesOutProgressiveAtItsFrameRate) {
    // Lacking has a default, so only the case that hides a filter has to name it. Deinterlacer
    // also serves as the mark of an interlaced source: it is nullptr just for the progressive
    // case.
    struct Case {
        const char* Name;
        std::vector<std::string> Make; // after the output's name is appended
        const char* File;
        const char* Deinterlacer; // the chain's start; nullptr: none
        std::vector<std::string> Lacking = {};
    };
    // tinterlace weaves two pictures of the 50 a second into one, each giving one field, so 25
    // interlaced frames a second remain and 2 seconds hold 50 of them. setfield marks the field
    // order, and +ilme+ildct with -top make the MPEG-2 encoder code the frames as interlaced in
    // that order. The order in tinterlace, setfield and -top has to agree within a case, and so
    // has the parity expected of the filter.
    const std::vector<Case> cases{
        {"1080i, top field first, in a transport stream",
         {"-f",     "lavfi",       "-i",   "testsrc2=s=1920x1080:r=50,tinterlace=interleave_top,setfield=tff",
          "-f",     "lavfi",       "-i",   "sine=f=440:sample_rate=48000",
          "-t",     "2",           "-c:v", "mpeg2video",
          "-flags", "+ilme+ildct", "-top", "1",
          "-r",     "25",          "-b:v", "8M",
          "-c:a",   "mp2"},
         "i1080.ts",
         "bwdif=mode=send_frame:parity=tff:deint=all,"},
        {"576i, bottom field first, in a program stream",
         {"-f",     "lavfi",
          "-i",     "testsrc2=s=720x576:r=50,tinterlace=interleave_bottom,setfield=bff",
          "-f",     "lavfi",
          "-i",     "sine=f=440:sample_rate=48000",
          "-t",     "2",
          "-c:v",   "mpeg2video",
          "-flags", "+ilme+ildct",
          "-top",   "0",
          "-r",     "25",
          "-b:v",   "4M",
          "-c:a",   "mp2"},
         "i576.mpg",
         "bwdif=mode=send_frame:parity=bff:deint=all,"},
        {"576i on a build without bwdif: yadif",
         {"-f",     "lavfi",       "-i",   "testsrc2=s=720x576:r=50,tinterlace=interleave_top,setfield=tff",
          "-f",     "lavfi",       "-i",   "sine=f=440:sample_rate=48000",
          "-t",     "2",           "-c:v", "mpeg2video",
          "-flags", "+ilme+ildct", "-top", "1",
          "-r",     "25",          "-b:v", "4M",
          "-c:a",   "mp2"},
         "y576.mpg",
         "yadif=mode=send_frame:parity=tff:deint=all,",
         {"bwdif"}},
        // testsrc, not testsrc2: idet takes the latter's fast thin lines for combing.
        {"progressive",
         {"-f", "lavfi", "-i", "testsrc=s=720x576:r=25", "-f", "lavfi", "-i", "sine=f=440:sample_rate=48000",
          "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"},
         "p576.mp4",
         nullptr},
    };
    // The cases share the test's directory. Their file names differ also without the extension
    // (i1080, i576, y576, p576), because each source becomes a .mp4 of the same stem in one output
    // directory.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> make = c.Make;
        make.push_back(dir.File(c.File));
        test::MakeSource(make);
        // The source is what it claims, or the check below proves nothing.
        const auto [sourceInterlaced, sourceProgressive] = InterlacedAndProgressive(dir.File(c.File));
        // One expectation covers both kinds: a case that expects a deinterlacer must have
        // interlaced frames in its source, and one that expects none must not.
        EXPECT_EQ(sourceInterlaced > 0, c.Deinterlacer != nullptr)
            << sourceInterlaced << "/" << sourceProgressive;

        // A new recorder for each case keeps runs[0] the command of this case.
        RecordingEncoder encoder(GetParam().Path, '.');
        ASSERT_EQ(Convert(c.File, encoder, c.Lacking), "Done");
        // This must be an ASSERT: the lines below index runs[0].
        ASSERT_EQ(encoder.runs.size(), 1u);
        const std::string chain = OptionValue(encoder.runs[0], "-vf");
        if (c.Deinterlacer == nullptr) {
            // Each argument is searched, not just the value of -vf, so the filter would be found
            // in whichever option it had been put.
            for (const std::string& arg : encoder.runs[0])
                EXPECT_EQ(arg.find("bwdif"), std::string::npos) << arg;
        } else {
            // rfind with position 0 tests only the very start, so this is "begins with". The
            // deinterlacer has to come first, since scaling an interlaced frame would mix lines of
            // its two fields, and they could not be taken apart afterwards. The comma at the end
            // of the expected text shows that more filters follow.
            EXPECT_EQ(chain.rfind(c.Deinterlacer, 0), 0u) << chain;
        }

        // Only the extension changes on the way: i1080.ts is looked for as out/i1080.mp4.
        const std::string out = Out(std::filesystem::path(c.File).stem().string() + ".mp4");
        const auto [interlaced, progressive] = InterlacedAndProgressive(out);
        // Zero also rules out the {-1, -1} of an idet that printed nothing.
        EXPECT_EQ(interlaced, 0);
        EXPECT_GT(progressive, 0); // the rest undetermined (idet hesitates over still parts)
        const test::ProbeResult p = test::Probe(out);
        ASSERT_NE(p.FirstOfType("video"), nullptr);
        // One picture comes out for each frame (send_frame), not one for each field, so 25
        // interlaced frames a second stay 25 and do not become 50.
        EXPECT_EQ(p.FirstOfType("video")->Get("r_frame_rate"), "25/1");
        EXPECT_NEAR(p.Duration(), 2.0, 0.2);
    }
}

// With so few pictures a second, many sound packets can be ready before the first picture is
// encoded, and the muxer has to queue them until each stream has started. At AAC's 1024 samples a
// packet, 20 seconds of 48000 Hz sound are about 940 packets (960000 / 1024), well within the 9999
// asked for.
TEST_P(InterlaceReal, SlowFrameRatesWithSoundConvert) {
    for (int rate : {1, 5}) {
        SCOPED_TRACE(rate);
        const std::string name = "slow" + std::to_string(rate) + ".mp4";
        // Twenty seconds are 20 pictures at a rate of 1 and 100 at a rate of 5, while the sound is
        // equally long in both.
        test::MakeSource({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=" + std::to_string(rate), "-f", "lavfi",
                          "-i", "sine=f=440:sample_rate=48000", "-t", "20", "-c:v", "libx264", "-pix_fmt",
                          "yuv420p", "-c:a", "aac", dir.File(name)});
        RecordingEncoder encoder(GetParam().Path, '.');
        // The first log entry, if there is one, is printed with a failure, as the status alone
        // would not tell why the encoder stopped.
        EXPECT_EQ(Convert(name, encoder), "Done")
            << (view.logEntries.empty() ? "" : view.logEntries[0].first);
        ASSERT_EQ(encoder.runs.size(), 1u);
        EXPECT_EQ(OptionValue(encoder.runs[0], "-max_muxing_queue_size"), "9999");
        const test::ProbeResult p = test::Probe(Out(name));
        EXPECT_EQ(p.CountOfType("video"), 1);
        EXPECT_EQ(p.CountOfType("audio"), 1);
        // The tolerance is one second, the length of a single picture at the slower rate.
        EXPECT_NEAR(p.Duration(), 20.0, 1.0);

        // The same command without the queue is the failure it prevents on 4.1.
        if (GetParam().Name == "ffmpeg41") {
            // A copy is changed, so the recorded command stays as it was run.
            std::vector<std::string> args = encoder.runs[0];
            const auto at = std::find(args.begin(), args.end(), "-max_muxing_queue_size");
            // The range of two takes out the option together with its value. A "9999" left behind
            // would be read as an output file name.
            args.erase(at, at + 2);
            // The output is the last argument. A name of its own keeps this attempt from meeting
            // the file that the conversion has already written.
            args.back() = dir.File("without queue.mp4");
            const test::ProgramResult r = test::RunProgram(GetParam().Path, args);
            EXPECT_NE(r.ExitCode, 0);
            // The message is checked besides the exit status, so that a failure for some other
            // reason does not pass for the one meant here.
            EXPECT_NE(r.Output.find("Too many packets buffered"), std::string::npos) << r.Output;
        }
    }
}

TEST_P(InterlaceReal, TheScriptMakesTheFilesTheRunMakes) {
    test::MakeSource({"-f",
                      "lavfi",
                      "-i",
                      "testsrc2=s=720x576:r=50,tinterlace=interleave_bottom,setfield=bff",
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=f=440:sample_rate=48000",
                      "-t",
                      "1",
                      "-c:v",
                      "mpeg2video",
                      "-flags",
                      "+ilme+ildct",
                      "-top",
                      "0",
                      "-r",
                      "25",
                      "-b:v",
                      "4M",
                      "-c:a",
                      "mp2",
                      dir.File("i576.mpg")});
    test::MakeSource({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=5", "-f", "lavfi", "-i",
                      "sine=f=440:sample_rate=48000", "-t", "20", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                      "-c:a", "aac", dir.File("slow5.mp4")});
    // The output directory is left empty here because the script and the run each set their own
    // below.
    RunRequest rq = test::OneFileRequest(dir.Path(), "i576.mpg", kFormatMp4H264, GetParam().Path, "");
    // The second row brings in the slow source, so a single script has to carry both the
    // deinterlacing filter and the longer muxing queue.
    rq.Rows.push_back(FileRow{TLiRec{"slow5.mp4", dir.Path(), "", "Ready"}, true});
    rq.Settings.VideoFPS = "25";
    rq.Caps = GetEncoderCapabilities(GetParam().Path, "");
    // The request is captured by reference: the changes made to ScriptFile and OutDir between the
    // two calls are what tells them apart. State and error count are new in each call, so nothing
    // is carried from the export to the run. The script's name is returned by value, as the state
    // ends with the call.
    const auto run = [&rq](test::FakeRunListener& listener) {
        TConversionState state;
        int errors = 0;
        BatchConverter driver(state, errors, listener, listener, listener.Control());
        driver.SetPauseMs(0);
        EXPECT_TRUE(driver.Run(rq).Completed);
        EXPECT_EQ(errors, 0);
        return state.ScriptFileName;
    };
    // With a script file named, the driver writes the commands there. Clearing the name further
    // down makes the same request a real run.
    rq.ScriptFile = dir.File("convert.sh");
    rq.OutDir = dir.File("by script");
    test::FakeRunListener scriptView;
    const std::string script = run(scriptView);
    const std::string text = ReadWholeFile(script);
    // The script is read before it is executed. The parity is bff because the source has its
    // bottom field first, and each argument is expected in single quotes of its own.
    EXPECT_NE(text.find("bwdif=mode=send_frame:parity=bff:deint=all,"), std::string::npos) << text;
    EXPECT_NE(text.find("'-max_muxing_queue_size' '9999'"), std::string::npos) << text;
    // Its exit status is that of the pause at its end; the files tell.
    test::RunProgram("/bin/sh", {script});

    rq.ScriptFile.clear();
    // A directory of its own keeps the run's files from replacing those the script made, since
    // both use the same names.
    rq.OutDir = dir.File("by run");
    test::FakeRunListener runView;
    run(runView);
    for (const char* name : {"i576.mp4", "slow5.mp4"}) {
        SCOPED_TRACE(name);
        const std::string byRun = ReadWholeFile(dir.File(std::string("by run/") + name));
        // Two empty strings would compare equal, so the comparison only means something once the
        // run's file is known to have content.
        ASSERT_FALSE(byRun.empty());
        EXPECT_EQ(ReadWholeFile(dir.File(std::string("by script/") + name)), byRun);
    }
}

// The minimal 7.1 has neither deinterlacer: the file is converted all the
// same, interlaced, and the note says so.
TEST(InterlaceMinimal, WithoutADeinterlacerTheFileStaysInterlacedWithANote) {
    // A plain TEST, because it concerns one build only: that build is looked up by its name in the
    // list of all test encoders.
    const std::vector<test::TestEncoder> all = test::AllTestEncoders();
    const auto minimal =
        std::find_if(all.begin(), all.end(), [](const test::TestEncoder& e) { return e.Name == "ffmpeg71"; });
    // The iterator is dereferenced next, so a list without this build has to end the test here.
    ASSERT_NE(minimal, all.end());
    if (const std::string why = test::EncoderMissing(*minimal); !why.empty())
        GTEST_SKIP() << why;
    test::TempDir dir;
    // It reads MP4 and H.264, not MPEG-2 streams.
    test::MakeSource({"-f",
                      "lavfi",
                      "-i",
                      "testsrc2=s=720x576:r=50,tinterlace=interleave_top,setfield=tff",
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=f=440:sample_rate=48000",
                      "-t",
                      "2",
                      "-c:v",
                      "libx264",
                      "-flags",
                      "+ildct+ilme",
                      "-x264opts",
                      "tff=1",
                      "-pix_fmt",
                      "yuv420p",
                      "-c:a",
                      "aac",
                      dir.File("i576.mp4")});
    RunRequest rq =
        test::OneFileRequest(dir.Path(), "i576.mp4", kFormatMp4H264, minimal->Path, dir.File("out"));
    rq.Caps = GetEncoderCapabilities(minimal->Path, "");
    ASSERT_TRUE(rq.Caps.Known);
    // The build really has to lack both filters. Otherwise a deinterlacer would be chosen and the
    // test would not reach the fallback.
    ASSERT_FALSE(rq.Caps.HasFilter("bwdif") || rq.Caps.HasFilter("yadif"));
    TConversionState state;
    int errors = 0;
    test::FakeRunListener view;
    RecordingEncoder encoder(minimal->Path, '.');
    BatchConverter driver(state, errors, view, view, view.Control());
    driver.SetPauseMs(0);
    driver.Run(rq, encoder);
    EXPECT_EQ(view.rowStatus[0], "Done");
    ASSERT_EQ(encoder.runs.size(), 1u);
    // OptionValue gives an empty string when there is no -vf at all, and that passes here as well:
    // what counts is that no bwdif was asked of a build that cannot run it.
    EXPECT_EQ(OptionValue(encoder.runs[0], "-vf").find("bwdif"), std::string::npos);
    // Beside the run's own stand-ins (its muxer, encoder and scaler), this file's.
    const std::string note = "i576.mp4: " + FallbackNote(FormatFallback::LeftInterlaced, Language::English);
    // Exactly one: the note must be there and must not be repeated for the same file.
    EXPECT_EQ(std::count(view.notes.begin(), view.notes.end(), note), 1)
        << ::testing::PrintToString(view.notes);
    // The output is examined too, so the note is shown to be true of the picture and not just
    // printed.
    EXPECT_GT(InterlacedAndProgressive(dir.File("out/i576.mp4")).first, 0);
}

// Where a header names no field order, a short look at the frames settles
// it: an interlaced picture is found so, a progressive one progressive.
TEST_P(InterlaceReal, ALookAtTheFramesSettlesAnOrderTheHeaderLeavesOpen) {
    // Both sources use the same codec and container, so the two results can differ only through
    // the pictures themselves.
    test::MakeSource({"-f", "lavfi", "-i", "testsrc2=s=720x576:r=50,tinterlace=interleave_top,setfield=tff",
                      "-t", "2", "-r", "25", "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1",
                      "-b:v", "4M", dir.File("i576.mpg")});
    test::MakeSource({"-f", "lavfi", "-i", "testsrc=s=720x576:r=25", "-t", "2", "-c:v", "mpeg2video", "-b:v",
                      "4M", dir.File("p576.mpg")});
    for (const auto& [name, expected] :
         {std::pair{"i576.mpg", FieldOrder::TopFirst}, std::pair{"p576.mpg", FieldOrder::Progressive}}) {
        SCOPED_TRACE(name);
        // The information is read from the file in the usual way first. Only the field order is
        // then wiped, so that the rest of the layout is what the look at the frames would meet in
        // a real run.
        TMediaInfo info;
        GetMediaInfo(dir.File(name), GetParam().Path, info, '.');
        ASSERT_FALSE(info.Layout.empty());
        info.Layout[0].Fields = FieldOrder::Unknown; // as a header that says nothing leaves it
        // This confirms that the wiped picture counts as one of unknown order. Without it a look
        // that had nothing to do could not be told from one that failed.
        ASSERT_NE(PictureOfUnknownFieldOrder(info), nullptr);
        // The answer is written back into info, in place of the Unknown set above.
        LookAtFieldOrder(dir.File(name), GetParam().Path, info);
        EXPECT_EQ(info.Layout[0].Fields, expected);
    }
}

// Each test is repeated for each listed encoder. The encoder's name becomes part of the test's
// name, so it has to be unique and made of letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Encoders, InterlaceReal, ::testing::ValuesIn(test::TestEncoders()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace cw
