// clipwright-cli run as a process: real conversions checked with ffprobe, a
// failing file through the fake encoder, an interrupted encode, the JSON
// events, the dry run against the window's preview and profiles saved by the
// window's code. The program runs without a display throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "cli/CliProcess.h"
#include "cli/TestJson.h"
#include "conversion/ArgumentBuilder.h"
#include "conversion/CmdLinePreview.h"
#include "integration/support/MediaTools.h"
#include "settings/DeviceTargets.h"
#include "settings/EnablingRules.h"
#include "settings/EncoderSettings.h"
#include "settings/Profiles.h"
#include "support/EncoderLog.h"
#include "text/LangConversion.h"
#include "text/LangSettings.h"
#include "text/LangTargets.h"

namespace cw::test {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The text of the window's "Show command line" for these settings.
std::string WindowPreview(const EncoderSettings& s, EncoderDialect dialect = EncoderDialect::Modern,
                          char decimalSep = '.') {
    // Only these three fields are filled in, the others keep their defaults, and of the result
    // only AudioVolume is used.
    EnablingInputs enabling;
    enabling.OutputFormat = s.OutputFormat;
    enabling.DoNotCopyAudio = s.DoNotCopyAudio;
    enabling.Resolution = s.Resolution;
    std::vector<std::string> items = LoadResolutionItems("");
    // Entry 1 stands for the custom size: the tests that set ResWidth and ResHeight choose it with
    // Resolution = 1. Its text is replaced here because the list was loaded without it in the
    // wanted language.
    items[1] = ResolutionCustomText(Language::English);
    const BuilderInput input{
        &s, items, ComputeEnabling(enabling).AudioVolume, decimalSep, dialect, Language::English, nullptr};
    // The program ends its preview with a newline, so the expected text gets one too and the tests
    // can compare whole outputs.
    return BuildCmdLinePreview(BuildParamGroups(input)) + "\n";
}

EncoderSettings Defaults() {
    EncoderSettings s;
    SetDefaultParams(s);
    return s;
}

// Takes one JSON value from each line of the output. A line that does not parse fails the test and
// is left out, while a parsed value without "event" fails it and is kept. The check is an EXPECT
// because GoogleTest's ASSERT macros work only in functions that return void.
std::vector<JsonValue> JsonEvents(const std::string& out) {
    std::vector<JsonValue> events;
    for (const std::string& line : Lines(out)) {
        const std::optional<JsonValue> v = JsonReader::Parse(line);
        EXPECT_TRUE(v && v->kind == JsonValue::Object && v->Has("event")) << "not an event: " << line;
        if (v)
            events.push_back(*v);
    }
    return events;
}

// GoogleTest builds a new fixture for each test, so every test has its own copy of the program and
// its own work directory. Settings and profiles written beside `cli` in one test cannot affect
// another.
class CliTest : public ::testing::Test {
protected:
    CliProgram cli;
    TempDir work;
};

TEST_F(CliTest, VideoFormatIntoAnOutputDirectory) {
    const std::string a = work.File("a.avi");
    // The directory comes first in the argument, so it does not start with a dash itself; the dash
    // and the space must come through unchanged in the output's name.
    const std::string b = work.File("-odd name.avi");
    MakeClip(a);
    MakeClip(b);
    const CliResult r =
        cli.Run({"--encoder", FFMPEG_PATH, "--format", "mp4", "--output-dir", work.File("out"), a, b});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.Err, "");
    for (const std::string& out : {work.File("out/a.mp4"), work.File("out/-odd name.mp4")}) {
        const ProbeResult p = Probe(out);
        ASSERT_NE(p.FirstOfType("video"), nullptr) << out;
        EXPECT_EQ(p.FirstOfType("video")->Get("codec_name"), "h264");
        ASSERT_NE(p.FirstOfType("audio"), nullptr) << out;
        EXPECT_EQ(p.FirstOfType("audio")->Get("codec_name"), "aac");
        // The tolerance leaves room for codecs that store sound and picture in whole frames and so
        // do not end exactly at two seconds.
        EXPECT_NEAR(p.Duration(), 2.0, 0.3);
    }
    // Not a terminal: one plain line as each file starts and ends, then the summary.
    const std::vector<std::string> lines = Lines(r.Out);
    // Two lines for each of the two files and one for the summary make five. The size is asserted
    // because the lines are then read by index.
    ASSERT_EQ(lines.size(), 5u) << r.Out;
    EXPECT_EQ(lines[0], "[1/2] " + a);
    EXPECT_EQ(lines[1], "[1/2] " + a + ": Done -> " + work.File("out/a.mp4"));
    EXPECT_EQ(lines[3], "[2/2] " + b + ": Done -> " + work.File("out/-odd name.mp4"));
    // rfind with position 0 can only match at the start, so this is a "begins with" test that
    // leaves the text after the dash open.
    EXPECT_EQ(lines[4].rfind("2 files: 2 done — ", 0), 0u) << lines[4];
    EXPECT_TRUE(PartFiles(work.File("out")).empty());
}

// A sound format beside the inputs, then the same run again under each
// existing-file policy, in Polish.
TEST_F(CliTest, SoundFormatAndTheExistingFilePolicies) {
    const std::string a = work.File("a.avi");
    MakeClip(a);
    // The encoder comes from the settings file here. The file stays beside the program, so the
    // runs in the loop below find the encoder without --encoder as well.
    cli.WriteSettings(std::string("ffmpeg=") + FFMPEG_PATH + "\n");
    const CliResult first = cli.Run({"--format=mp3", "--lang=pl", a});
    ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
    const ProbeResult p = Probe(work.File("a.mp3"));
    EXPECT_EQ(p.CountOfType("video"), 0);
    ASSERT_NE(p.FirstOfType("audio"), nullptr);
    EXPECT_EQ(p.FirstOfType("audio")->Get("codec_name"), "mp3");
    EXPECT_NEAR(p.Duration(), 2.0, 0.3);
    EXPECT_TRUE(Contains(first.Out, ": Zrobiono -> " + work.File("a.mp3"))) << first.Out;
    EXPECT_TRUE(Contains(first.Out, "1 plik: zrobiono 1 — ")) << first.Out;
    // Kept from before the policy runs, to compare with what the overwrite leaves.
    const std::string firstBytes = ReadText(work.File("a.mp3"));

    struct Case {
        const char* policy;
        const char* status;
        const char* summary;
    };
    // All three runs meet the a.mp3 of the first run. Only "rename" may add a file, which is what
    // the count after the loop relies on.
    for (const Case& c : {Case{"skip", "Pominięto", "1 plik: pominięto 1 — "},
                          Case{"rename", "OK - Zmieniono nazwę", "1 plik: zmieniono nazwę 1 — "},
                          Case{"overwrite", "OK - Nadpisano", "1 plik: nadpisano 1 — "}}) {
        const CliResult r = cli.Run({"--format", "mp3", "--lang", "pl", "--if-exists", c.policy, a});
        EXPECT_EQ(r.ExitCode, 0) << c.policy << r.Out << r.Err;
        EXPECT_TRUE(Contains(r.Out, c.status)) << c.policy << r.Out;
        EXPECT_TRUE(Contains(r.Out, c.summary)) << c.policy << r.Out;
    }
    // Skip left the file alone, rename wrote a numbered copy, overwrite replaced it.
    std::vector<std::string> mp3s;
    for (const auto& e : std::filesystem::directory_iterator(work.Path()))
        if (e.path().extension() == ".mp3")
            mp3s.push_back(e.path().filename().string());
    // A directory is listed in no particular order. After sorting, "a.mp3" comes before "a_...",
    // because '.' has a lower code than '_'.
    std::sort(mp3s.begin(), mp3s.end());
    ASSERT_EQ(mp3s.size(), 2u);
    EXPECT_EQ(mp3s[0], "a.mp3");
    EXPECT_NE(mp3s[1].find("a_"), std::string::npos);
    EXPECT_EQ(Probe(work.File("a.mp3")).FirstOfType("audio")->Get("codec_name"), "mp3");
    // Only the sizes are compared: the same input encoded with the same options should come out
    // equally long, and a cut-off file would not.
    EXPECT_EQ(ReadText(work.File("a.mp3")).size(), firstBytes.size());
}

// Encoder the settings file names; one file of three fails.
TEST_F(CliTest, FailingFileIsReportedAndTheOthersAreConverted) {
    for (const char* name : {"one.avi", "bad.avi", "three.avi"})
        work.Write(name, "input");
    // The list has Windows line endings. If the carriage return stayed part of a name, none of the
    // three files would be found.
    const std::string list = work.Write("files.lst", work.File("one.avi") + "\r\n" + work.File("bad.avi") +
                                                         "\r\n" + work.File("three.avi") + "\r\n");
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    // The conversions (they start with -y) of the good files write their output;
    // the bad one's prints an error and fails; the probes print nothing.
    const std::string script =
        "--if-arg\nbad.avi\n--if-arg\n-y\n--err\nbad.avi: Invalid data found when processing input\\n\n"
        "--if-arg\nbad.avi\n--exit\n1\n"
        "--unless-arg\nbad.avi\n--if-arg\n-y\n--file\n@last\n4096\n";
    // The script reaches the fake encoder through the environment that the program passes on. The
    // empty function and the 0 mean that no signal is sent.
    CliCall call{{"--list", list}, {{"FAKE_ENCODER_SCRIPT", script}}, {}, 0};
    const CliResult r = cli.Run(call);
    // One failed file is enough for exit code 1, even though the other two are converted.
    EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
    // 4096 is the size the script writes to its last argument, so the file under the final name is
    // the encoder's own output.
    EXPECT_EQ(std::filesystem::file_size(work.File("one.mp4")), 4096u);
    EXPECT_EQ(std::filesystem::file_size(work.File("three.mp4")), 4096u);
    EXPECT_FALSE(FileThere(work.File("bad.mp4")));
    EXPECT_TRUE(PartFiles(work.Path()).empty());
    EXPECT_EQ(ReadText(work.File("bad.avi")), "input");
    // The error log entry, as the window's log shows it.
    EXPECT_TRUE(Contains(r.Err, "Error # 1")) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "ExitCode: 1")) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "bad.avi: Invalid data found when processing input")) << r.Err;
    // The end line of a failed file still has the arrow and an output after its status.
    EXPECT_TRUE(Contains(r.Out, work.File("bad.avi") + ": Error (1) -> ")) << r.Out;
    EXPECT_TRUE(Contains(r.Out, "3 files: 2 done, 1 failed — ")) << r.Out;
}

// Ctrl+C during a real encode and SIGTERM during a scripted one stop the run
// as the Abort button does: the unfinished file goes, the older output stays.
TEST_F(CliTest, InterruptStopsTheEncodeAndKeepsTheOlderOutput) {
    struct Case {
        int signal;
        bool realEncoder;
    };
    for (const Case& c : {Case{SIGINT, true}, Case{SIGTERM, false}}) {
        // Adds the signal's number to each failure message, which otherwise would not tell the two
        // cases apart.
        SCOPED_TRACE(c.signal);
        TempDir dir;
        const std::string clip = dir.File("long.avi");
        const std::string next = dir.File("next.avi");
        CliCall call;
        if (c.realEncoder) {
            ClipOptions o;
            // Thirty seconds played in real time last well past the 25 seconds allowed below, so
            // an encode that ignored the signal would be noticed. The small picture keeps the clip
            // quick to make.
            o.Seconds = 30;
            o.Width = 64;
            o.Height = 48;
            MakeClip(clip, o);
            MakeClip(next);
            // The realtime filter makes the encode last as long as the clip.
            call.Args = {"--encoder", FFMPEG_PATH, "--extra", "-vf realtime"};
        } else {
            // The fake encoder reads no media, so any text will do as input. Its script writes
            // 1000 bytes and then sleeps for 60 seconds, but only in calls with -y, so that other
            // calls return at once.
            dir.Write("long.avi", "input");
            dir.Write("next.avi", "input");
            call.Args = {"--encoder", FAKE_ENCODER_PATH};
            call.Env = {
                {"FAKE_ENCODER_SCRIPT", "--if-arg\n-y\n--file\n@last\n1000\n--if-arg\n-y\n--sleep\n60000\n"}};
        }
        // With the overwrite policy a finished run would replace this text, so finding it
        // afterwards shows that the output is put in place only at the end.
        dir.Write("long.mp4", "older output");
        call.Args.insert(call.Args.end(), {"--json", "--if-exists", "overwrite", clip, next});
        // Once the encoder is writing its unfinished file.
        call.SignalWhen = [&](const std::string& out) {
            return Contains(out, "\"event\":\"start\"") && !PartFiles(dir.Path()).empty();
        };
        // The condition above waits for the partial file as well as the start event. With the
        // event alone the signal could come before the encoder had created anything, and the
        // clean-up would go untested.
        call.Signal = c.signal;
        const CliResult r = cli.Run(call);
        ASSERT_TRUE(r.Signalled) << r.Out << r.Err;
        // Run reports a death by SIGTERM (15) as 143. Getting 130 for that signal too means the
        // program caught it, cleaned up and chose its own exit code.
        EXPECT_EQ(r.ExitCode, 130) << r.Out << r.Err;
        EXPECT_LT(r.Seconds, 25) << "ran to its end";
        EXPECT_EQ(ReadText(dir.File("long.mp4")), "older output");
        EXPECT_TRUE(PartFiles(dir.Path()).empty());
        EXPECT_FALSE(FileThere(dir.File("next.mp4")));
        const std::vector<JsonValue> events = JsonEvents(r.Out);
        // At least start, file-end and end. Any number of progress events may lie between them, so
        // the last two are counted from the back.
        ASSERT_GE(events.size(), 3u);
        const JsonValue& fileEnd = events[events.size() - 2];
        EXPECT_EQ(fileEnd["event"].text, "file-end");
        EXPECT_EQ(fileEnd["outcome"].text, "aborted");
        const JsonValue& end = events.back();
        EXPECT_EQ(end["event"].text, "end");
        EXPECT_EQ(end["aborted"].number, 1);
        // next.avi was still waiting, so it counts as not started and not as aborted.
        EXPECT_EQ(end["not_started"].number, 1);
        EXPECT_EQ(end["exit_code"].number, 130);
    }
}

// Walks through the events in order and keeps the state that one event leaves for the next: the
// current file's number and the last percentage seen.
TEST_F(CliTest, JsonEventsAreWellFormedAndProgressOnlyGrows) {
    const std::string a = work.File("a.avi");
    const std::string b = work.File("b.avi");
    ClipOptions o;
    o.Seconds = 3;
    MakeClip(a, o);
    MakeClip(b, o);
    // Real time, so that the encoder reports progress along the way.
    const CliResult r = cli.Run({"--encoder", FFMPEG_PATH, "--json", "--extra", "-vf realtime", a, b});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const std::vector<JsonValue> events = JsonEvents(r.Out);
    ASSERT_FALSE(events.empty());
    int file = 0;
    // Starts below zero so that a first reading of 0 % passes the "not less than before" check.
    int percent = -1;
    int progressBetween = 0;
    int withLeft = 0; // progress events with an estimate of the time left
    for (const JsonValue& e : events) {
        const std::string kind = e["event"].text;
        if (kind == "start") {
            ++file;
            EXPECT_EQ(e["file"].number, file);
            EXPECT_EQ(e["files"].number, 2);
            EXPECT_EQ(e["input"].text, file == 1 ? a : b);
            // Progress is measured for each file alone, so the second file may begin at 0 again
            // after the first ended at 100.
            percent = -1;
        } else if (kind == "progress") {
            EXPECT_EQ(e["file"].number, file);
            const int p = static_cast<int>(e["percent"].number);
            EXPECT_GE(p, percent) << "progress went back";
            EXPECT_LE(p, 100);
            // Counts only readings strictly inside the range. A run that reported just 0 and 100
            // would satisfy the ordering check but fail the one after the loop.
            progressBetween += p > 0 && p < 100 ? 1 : 0;
            percent = p;
            EXPECT_EQ(e["elapsed"].kind, JsonValue::Number);
            for (const char* key : {"left", "run_left"})
                EXPECT_TRUE(e[key].kind == JsonValue::Number || e[key].kind == JsonValue::Null) << key;
            // The time left may be null while there is no estimate yet; the check after the loop
            // asks for a number at least once.
            withLeft += e["left"].kind == JsonValue::Number ? 1 : 0;
        } else if (kind == "file-end") {
            // `percent` still holds the last progress event of this file, so a file must report
            // 100 before its end event.
            EXPECT_EQ(percent, 100) << "file " << file << " did not end at 100";
            EXPECT_EQ(e["outcome"].text, "done");
            EXPECT_EQ(e["exit_code"].number, 0);
            EXPECT_EQ(e["status"].text, "Done");
            EXPECT_EQ(e["output"].text, work.File(file == 1 ? "a.mp4" : "b.mp4"));
            EXPECT_TRUE(FileThere(e["output"].text));
        } else {
            // Any kind of event other than the three above must be the closing one.
            EXPECT_EQ(kind, "end");
        }
    }
    EXPECT_EQ(file, 2);
    EXPECT_GT(progressBetween, 0);
    EXPECT_GT(withLeft, 0);
    const JsonValue& end = events.back();
    ASSERT_EQ(end["event"].text, "end");
    EXPECT_EQ(end["files"].number, 2);
    EXPECT_EQ(end["done"].number, 2);
    EXPECT_EQ(end["failed"].number, 0);
    EXPECT_EQ(end["exit_code"].number, 0);
    EXPECT_EQ(end["summary"].text.rfind("2 files: 2 done — ", 0), 0u);
}

// Describes each conversion twice, once as command-line options and once as the settings the
// window would hold, and expects the same text from both.
TEST_F(CliTest, DryRunPrintsTheWindowsPreview) {
    struct Case {
        std::vector<std::string> args;
        EncoderSettings settings;
        EncoderDialect dialect = EncoderDialect::Modern;
    };
    std::vector<Case> cases;
    // No options at all must give the same preview as the default settings.
    cases.push_back({{}, Defaults()});
    {
        EncoderSettings s = Defaults();
        s.OutputFormat = kFormatMp3;
        s.Volume = 150;
        // These two fields hold positions in a list, while the options take the value itself: 128
        // is found at position 11 and 44100 at position 6.
        s.AudioBitrate = 11; // 128
        s.AudioSampling = 6; // 44100
        cases.push_back(
            {{"--format", "mp3", "--volume", "150", "--audio-bitrate=128", "--sample-rate", "44100"}, s});
    }
    {
        EncoderSettings s = Defaults();
        // The format is given by number here, --format=3, where other cases use a name.
        s.OutputFormat = kFormatMovMpeg4;
        s.Resolution = 1;
        s.ResWidth = 320;
        s.ResHeight = 240;
        // The crop option lists top, bottom, left and right. "8,6,0,2" sets three fields, and the
        // 0 for the left side is what the defaults already have.
        s.CropTop = 8;
        s.CropBottom = 6;
        s.CropRight = 2;
        s.VideoFPS = "25";
        s.VideoBitrate = "800";
        cases.push_back({{"--format=3", "--size", "320x240", "--crop", "8,6,0,2", "--fps", "25",
                          "--video-bitrate", "800"},
                         s});
    }
    {
        EncoderSettings s = Defaults();
        // A size given by the full text of a list entry selects that entry (14) and not the custom
        // one, so no width or height is set.
        s.Resolution = 2 + 12; // "852 x 480 - HD480"
        s.TimeLimitStart = true;
        // "1:30" is split into 1 minute and 30 seconds, while the plain "45" of the duration goes
        // into the seconds alone.
        s.TimeLimitSM = 1;
        s.TimeLimitSS = 30;
        s.TimeLimitDuration = true;
        s.TimeLimitDS = 45;
        s.SizeLimit = true;
        // "700KB" is taken apart into the number, kept as text, and unit 0.
        s.SizeLimitValue = "700";
        s.SizeLimitUnit = 0;
        s.DoNotCopyAudio = true;
        cases.push_back({{"--size", "852 x 480 - HD480", "--start", "1:30", "--duration", "45",
                          "--size-limit", "700KB", "--no-audio"},
                         s});
    }
    {
        EncoderSettings s = Defaults();
        // Each --extra adds an entry of its own, in the order given, and quotes inside it are kept
        // as typed.
        s.AdditionalParams = {"-vf \"scale=320:-2\"", "-threads 1"};
        cases.push_back({{"--extra", "-vf \"scale=320:-2\"", "--extra", "-threads 1"}, s});
    }
    {
        EncoderSettings s = Defaults();
        // The dialect is not part of the settings, so it is stored beside them in the case and
        // handed to WindowPreview separately.
        s.OutputFormat = kFormatM4vH264;
        s.Volume = 50;
        cases.push_back(
            {{"--dialect", "legacy", "--format", "m4v", "--volume", "50"}, s, EncoderDialect::Legacy});
    }
    // --jobs changes no encoder parameter.
    cases.push_back({{"--jobs", "auto", "--jobs=2"}, Defaults()});
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Inserted at the front so that a case's own options follow. No input file is named, which
        // a dry run accepts with exit code 0.
        args.insert(args.begin(), {"--encoder", FFMPEG_PATH, "--dry-run"});
        const CliResult r = cli.Run(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        // The whole output is compared, so an extra line or message on standard output would fail
        // as well.
        EXPECT_EQ(r.Out, WindowPreview(c.settings, c.dialect)) << testing::PrintToString(c.args);
    }

    // With files: where each would go, planned as the run plans it, and nothing written.
    const std::string a = work.Write("a.avi", "input");
    // The name a.mp4 is taken, and with no policy given the plan must move to a name that begins
    // with "a_".
    work.Write("a.mp4", "older output");
    const CliResult r = cli.Run({"--encoder", FFMPEG_PATH, "--dry-run", a});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 2u) << r.Out;
    EXPECT_EQ(lines[0] + "\n", WindowPreview(Defaults()));
    // The prefix stops at the underscore, since only the start of the new name is fixed here.
    const std::string prefix = a + " -> " + work.File("a_");
    EXPECT_EQ(lines[1].rfind(prefix, 0), 0u) << lines[1];
    // Skips the input's path and the four characters of " -> ", which leaves the planned output. A
    // dry run must not have created it.
    EXPECT_FALSE(FileThere(lines[1].substr(a.size() + 4)));
    EXPECT_EQ(ReadText(work.File("a.mp4")), "older output");
}

// Under a locale with a decimal comma the frame rate is typed with one, as in the window.
// The dry run plans each file with the checks of a run: a file the run would
// refuse is named with the run's status, not with an output.
TEST_F(CliTest, DryRunNamesTheFilesARunWouldRefuse) {
    const std::string a = work.Write("a.avi", "input");
    const std::string b = work.Write("b.avi", "input");
    std::filesystem::create_directory(work.File("a.mp4")); // in the way of a.avi's output
    // Overwrite keeps a.mp4 as the target, which is the name the directory holds, so a.avi has to
    // be refused; b.avi has no such obstacle.
    const CliResult r =
        cli.Run({"--encoder", FAKE_ENCODER_PATH, "--dry-run", "--if-exists", "overwrite", a, b});
    // A refused file does not make the dry run itself fail.
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // The expected text is the English one because Run sets LC_ALL to C.UTF-8 unless the call says
    // otherwise.
    EXPECT_TRUE(Contains(r.Out, a + ": " + txt::DirectoryInTheWay(Language::English) + "\n")) << r.Out;
    EXPECT_FALSE(Contains(r.Out, a + " -> ")) << r.Out;
    EXPECT_TRUE(Contains(r.Out, b + " -> " + work.File("b.mp4") + "\n")) << r.Out;
}

TEST_F(CliTest, DryRunTakesTheLocalesDecimalComma) {
    // The call serves only to find out whether the locale is installed, as the child needs it and
    // this process does not.
    if (std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") == nullptr)
        GTEST_SKIP() << "pl_PL.UTF-8 is not installed";
    // The locale belongs to the whole process, so it is put back at once; otherwise number
    // handling in this and later tests would use the comma.
    std::setlocale(LC_NUMERIC, "C");
    EncoderSettings s = Defaults();
    s.VideoFPS = "29,97";
    // The call's LC_ALL takes the place of the C.UTF-8 that Run would set.
    CliCall call{
        {"--encoder", FFMPEG_PATH, "--dry-run", "--fps", "29,97"}, {{"LC_ALL", "pl_PL.UTF-8"}}, {}, 0};
    const CliResult r = cli.Run(call);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, WindowPreview(s, EncoderDialect::Modern, ','));
    // The comma is only for typing: the encoder's argument must have a point, so "29,97" becomes
    // "-r 29.97".
    EXPECT_TRUE(Contains(r.Out, "-r 29.97")) << r.Out;
}

// Saves settings with the window's own SaveProfile and lets the program read them back, so a field
// that one side writes and the other does not read shows up as a different preview.
TEST_F(CliTest, ProfileSavedByTheWindowGivesTheSameCommandLine) {
    EncoderSettings s = Defaults();
    s.OutputFormat = kFormatMp4Mpeg4;
    s.VideoBitrate = "300";
    s.Volume = 80;
    s.Resolution = 1;
    s.ResWidth = 320;
    s.ResHeight = 180;
    s.AudioBitrate = 9; // 96
    s.AdditionalParams = {"-threads 2"};
    // Profiles are looked up in this directory beside the program's copy, and the fresh scratch
    // directory does not have it yet.
    std::filesystem::create_directory(cli.File("profiles"));
    const std::string file = cli.File("profiles/Phone small.ini");
    SaveProfile(file, s);

    // The same profile is named exactly, in other letter case and by its full path; all three must
    // find it.
    for (const std::string& name : {std::string("Phone small"), std::string("phone SMALL"), file}) {
        const CliResult r = cli.Run({"--encoder", FFMPEG_PATH, "--dry-run", "--profile", name});
        EXPECT_EQ(r.ExitCode, 0) << name << r.Err;
        EXPECT_EQ(r.Out, WindowPreview(s)) << name;
    }
    // Options after the profile change only what they name.
    EncoderSettings changed = s;
    changed.OutputFormat = kFormatAac;
    // An --extra on the command line takes the place of the profile's "-threads 2" and is not
    // added to it. The bitrate, volume and size of the profile stay.
    changed.AdditionalParams = {"-threads 1"};
    const CliResult r = cli.Run({"--encoder", FFMPEG_PATH, "--dry-run", "--profile", "Phone small",
                                 "--format", "aac", "--extra", "-threads 1"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, WindowPreview(changed));
}

// --list-targets in both languages; --target as the window's "<- Load" of the
// target, the options after it changing one thing each; an unknown name or a
// target beside a profile is bad usage.
TEST_F(CliTest, DeviceTargetsFromTheCommandLine) {
    for (const Language lang : {Language::English, Language::Polish}) {
        const CliResult r = cli.Run({"--list-targets", "--lang", lang == Language::Polish ? "pl" : "en"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        const std::vector<std::string> lines = Lines(r.Out);
        // Asserted before the loop, which uses the same index for the printed lines and the table.
        ASSERT_EQ(lines.size(), DeviceTargets().size()) << r.Out;
        for (size_t i = 0; i < lines.size(); ++i) {
            const DeviceTarget& t = DeviceTargets()[i];
            // The name is the first word of the line, and the lines keep the order of the table.
            EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')), t.Name);
            EXPECT_TRUE(Contains(lines[i], t.Description(lang))) << lines[i];
        }
    }

    // `change` applies to the target's settings what the other options in `args` are expected to
    // do.
    struct DryRun {
        const char* target;
        std::vector<std::string> args;
        std::function<void(EncoderSettings&)> change;
    };
    const std::vector<DryRun> runs{
        {"apple-1080p30", {"--target", "apple-1080p30"}, [](EncoderSettings&) {}},
        {"apple-720p30",
         {"--target=apple-720p30", "--video-quality", "20"},
         [](EncoderSettings& s) { s.VideoQuality = 20; }},
        // The target comes first wherever it is given.
        {"ipod-480p",
         {"--size", "640x360", "--target", "ipod-480p"},
         [](EncoderSettings& s) {
             // An exact size also switches off SizeUpTo. The options are given before --target
             // here, and must still win over it.
             s.ResWidth = 640;
             s.ResHeight = 360;
             s.SizeUpTo = false;
         }},
    };
    for (const DryRun& run : runs) {
        std::vector<std::string> args{"--encoder", FFMPEG_PATH, "--dry-run"};
        args.insert(args.end(), run.args.begin(), run.args.end());
        // A copy, so `change` does not alter the target table for the later runs. The pointer is
        // used without a check, so each name in `runs` must exist in the table.
        EncoderSettings expected = FindDeviceTarget(run.target)->Settings;
        run.change(expected);
        const CliResult r = cli.Run(args);
        EXPECT_EQ(r.ExitCode, 0) << testing::PrintToString(run.args) << r.Err;
        EXPECT_EQ(r.Out, WindowPreview(expected)) << testing::PrintToString(run.args);
    }

    // The input exists, so the target is the only thing the program can object to in the runs
    // below.
    const std::string a = work.File("a.avi");
    work.Write("a.avi", "input");
    for (const Language lang : {Language::English, Language::Polish}) {
        const CliResult r =
            cli.Run({"--target", "apple-1080p24", "--lang", lang == Language::Polish ? "pl" : "en", a});
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(Contains(r.Err, std::string(txt::UnknownTarget(lang)) + "apple-1080p24\n")) << r.Err;
        // The message goes on to list every known target, indented by two spaces, so that the user
        // can pick one.
        for (const DeviceTarget& t : DeviceTargets())
            EXPECT_TRUE(Contains(r.Err, std::string("  ") + t.Name + " ")) << t.Name << r.Err;
    }
    std::filesystem::create_directory(cli.File("profiles"));
    // The profile has to exist; otherwise the last run could fail for a missing profile and not
    // for the forbidden pair.
    SaveProfile(cli.File("profiles/mine.ini"), Defaults());
    const CliResult both = cli.Run({"--target", "apple-1080p30", "--profile", "mine", a});
    EXPECT_EQ(both.ExitCode, 2);
    EXPECT_TRUE(Contains(both.Err, "--target and --profile cannot be used together")) << both.Err;
    EXPECT_FALSE(FileThere(work.File("a.mp4")));
}

// Bad usage and refused settings: exit 2, a message on standard error, nothing converted.
TEST_F(CliTest, BadUsageAndRefusedSettingsExitWithTwo) {
    const std::string a = work.File("a.avi");
    work.Write("a.avi", "input");
    // An existing file with an extension the program does not take, for the case that must tell
    // "not supported" from "no such file".
    work.Write("notes.txt", "text");
    // With a working encoder in the settings, each case fails for its own reason and not because
    // the encoder is missing. The one case about a missing encoder overrides it with --encoder.
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    // `message` needs to be only a part of standard error, so the text around it may change.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The values are wrong in different ways: "1:75" has more than 59 seconds, "1,2,3" has three
    // numbers where four are needed, "100" is a number but not an offered bitrate, and --format
    // stands last with nothing after it.
    const std::vector<Case> cases{
        {{"--frobnicate", a}, "unknown option: --frobnicate"},
        {{"-x", a}, "unknown option: -x"},
        {{a, "--format"}, "missing value after --format"},
        {{"--quiet=yes", a}, "this option takes no value: --quiet"},
        {{"--format", "flac", a}, "invalid value for --format \"flac\""},
        {{"--volume", "301", a}, "invalid value for --volume \"301\""},
        {{"--crop", "1,2,3", a}, "invalid value for --crop \"1,2,3\""},
        {{"--size", "4x6000", a}, "invalid value for --size \"4x6000\""},
        {{"--start", "1:75", a}, "invalid value for --start \"1:75\""},
        {{"--audio-bitrate", "100", a}, "invalid value for --audio-bitrate \"100\""},
        {{"--if-exists", "never", a}, "invalid value for --if-exists \"never\""},
        {{"--jobs", "0", a}, "invalid value for --jobs \"0\""},
        {{"--jobs=many", a}, "invalid value for --jobs \"many\""},
        {{"--lang", "de", a}, "invalid value for --lang \"de\""},
        {{"--profile", "No such", a}, "no such profile: No such"},
        {{"--video-quality", "60", a}, "invalid value for --video-quality \"60\""},
        {{"--video-level", "9", a}, "invalid value for --video-level \"9\""},
        {{"--size-up-to", "auto", a}, "invalid value for --size-up-to \"auto\""},
        {{work.File("missing.avi")}, "no such file: " + work.File("missing.avi")},
        {{work.File("notes.txt")}, "not a supported file: " + work.File("notes.txt")},
        {{"--list", work.File("none.lst")}, "cannot read the list file"},
        {{}, "no file to convert"},
        // Refused by the window's own checks, with its warnings.
        {{"--fps", "fast", a}, VideoFpsWarning(Language::English, "fast")},
        {{"--size-limit", "lots", a}, "File size limit must be a number!"},
        {{"--encoder", work.File("no-encoder"), a}, EncoderMissingText(Language::English)},
        {{"--dry-run", "--video-bitrate", "x"}, VideoBitrateWarning(Language::English, "x")},
    };
    for (const Case& c : cases) {
        const CliResult r = cli.Run(c.args);
        EXPECT_EQ(r.ExitCode, 2) << testing::PrintToString(c.args) << r.Out << r.Err;
        EXPECT_TRUE(Contains(r.Err, c.message)) << testing::PrintToString(c.args) << "\n" << r.Err;
        // Errors belong on standard error alone, so that a script reading standard output never
        // takes one for a result.
        EXPECT_EQ(r.Out, "") << testing::PrintToString(c.args);
    }
    // Checked once after all the cases, since a conversion started by any of them would leave one
    // of these files behind.
    EXPECT_FALSE(FileThere(work.File("a.mp4")));
    EXPECT_TRUE(PartFiles(work.Path()).empty());

    // Polish messages when asked for, also for options read before --lang.
    const CliResult pl = cli.Run({"--volume", "999", "--lang", "pl", a});
    EXPECT_EQ(pl.ExitCode, 2);
    EXPECT_TRUE(Contains(pl.Err, "nieprawidłowa wartość opcji --volume \"999\"")) << pl.Err;

    // Without --lang the locale decides.
    const CliResult byLocale = cli.Run(CliCall{{"--volume", "999", a}, {{"LC_ALL", "pl_PL.UTF-8"}}, {}, 0});
    EXPECT_EQ(byLocale.ExitCode, 2);
    EXPECT_TRUE(Contains(byLocale.Err, "nieprawidłowa wartość opcji --volume \"999\"")) << byLocale.Err;

    const CliResult help = cli.Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(Contains(help.Out, "Usage: clipwright-cli")) << help.Out;
}

// Uses a name with an apostrophe, the character that ends a single-quoted string in the shell, to
// check how paths are quoted in the script.
TEST_F(CliTest, ScriptModeWritesTheScriptAndConvertsNothing) {
    const std::string a = work.File("it's.avi");
    work.Write("it's.avi", "input");
    const std::string script = work.File("run.sh");
    const CliResult r = cli.Run({"--encoder", FFMPEG_PATH, "--script", script, "--format", "wav", a});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // Nothing was converted, so no file is reported as done.
    EXPECT_EQ(r.Out, "script written: " + script + "\n");
    const std::string text = ReadText(script);
    // Inside single quotes an apostrophe is written by closing the quotes, adding an escaped one
    // and opening them again: it's becomes it'\''s. The backslash is doubled here only for the C++
    // literal.
    EXPECT_TRUE(Contains(text, "/it'\\''s.avi' ")) << text;
    EXPECT_TRUE(Contains(text, "/it'\\''s.wav'")) << text;
    struct stat st {};
    ASSERT_EQ(::stat(script.c_str(), &st), 0);
    // The script must be executable by its owner, so that it can be started directly.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    EXPECT_FALSE(FileThere(work.File("it's.wav")));
}

// --copy auto copies a picture and sound the chosen format already takes
// (the default format's Baseline H.264 at 30 fps, AAC-LC at 48 kHz);
// --copy never encodes them. The script of a copying run holds each file's copy.
TEST_F(CliTest, CopyAutoCopiesWhatAlreadyPlaysAndNeverEncodes) {
    const std::string source = work.File("phone.mkv");
    // About 45 KB: it fits a size limit of 100 KB as it is.
    MakeSource({"-f",   "lavfi",   "-i",         "testsrc2=s=320x240:r=30:d=2",
                "-f",   "lavfi",   "-i",         "sine=r=48000:d=2",
                "-c:v", "libx264", "-profile:v", "baseline",
                "-b:v", "150k",    "-pix_fmt",   "yuv420p",
                "-c:a", "aac",     "-b:a",       "48k",
                "-ac",  "2",       source});
    // Hashes the video packets as they are stored, without decoding them. A copied stream keeps
    // the hash of its source, while an encoded one gets another.
    const auto hash = [](const std::string& path) {
        const ProgramResult r = RunProgram(FFMPEG_PATH, {"-v", "error", "-nostdin", "-i", path, "-map", "0:v",
                                                         "-c", "copy", "-f", "streamhash", "-"});
        // Keeps the text from '=' on, without the stream's label in front of it. If there is no
        // '=', std::min turns npos into the length and the result is empty, where substr would
        // otherwise throw.
        return r.Output.substr(std::min(r.Output.find('='), r.Output.size()));
    };
    const struct {
        const char* Copy;
        const char* SizeLimit;
        const char* Status;
        bool Copied;
    } cases[] = {
        {"auto", nullptr, ": Done (copied) -> ", true},
        {"never", nullptr, ": Done -> ", false},
        // The limit would lower an encode's rate; a copy that fits is not decided by it.
        {"auto", "100KB", ": Done (copied) -> ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Copy) + (c.SizeLimit ? " with a size limit" : ""));
        // Each case gets its own directory, out-auto, out-never or out-auto-limit, so no case
        // meets an earlier phone.mp4 and has to rename its output.
        const std::string outDir = work.File(std::string("out-") + c.Copy + (c.SizeLimit ? "-limit" : ""));
        std::vector<std::string> args{"--encoder",    FFMPEG_PATH, "--copy", c.Copy,
                                      "--output-dir", outDir,      source};
        if (c.SizeLimit)
            args.insert(args.begin(), {"--size-limit", c.SizeLimit});
        const CliResult r = cli.Run(args);
        ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
        EXPECT_TRUE(Contains(r.Out, c.Status)) << r.Out;
        // Compares both ways: the hashes must be equal where a copy is expected and must differ
        // where the file is encoded.
        EXPECT_EQ(hash(outDir + "/phone.mp4") == hash(source), c.Copied);
    }
    const std::string script = work.File("copy.sh");
    const CliResult r = cli.Run({"--encoder", FFMPEG_PATH, "--copy", "auto", "--script", script, source});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // The header names the run's groups; the file's own line is what runs.
    const std::string text = ReadText(script);
    // The first place where the script calls the encoder through its variable; the text before it
    // is not looked at.
    const size_t at = text.find("\"$ffmpeg\"");
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts out the rest of that line. Without a newline after it the count is very large, and
    // substr stops at the end of the text.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_TRUE(Contains(line, "'-c:v' 'copy'")) << line;
    EXPECT_TRUE(Contains(line, "'-c:a' 'copy'")) << line;
    EXPECT_FALSE(Contains(line, "libx264")) << line;

    // Only the exit code is checked here: a value that --copy does not know is bad usage.
    EXPECT_EQ(cli.Run({"--copy", "sometimes", source}).ExitCode, 2);
}

// On a terminal the file's line is redrawn in place with the encoder's
// readings, then replaced by its end line.
TEST_F(CliTest, LiveLineOnATerminal) {
    const std::string a = work.Write("a.avi", "input");
    // A call without -y gets the description of a 10 second input at 25 frames per second, which
    // makes 250 frames. The conversion then reports frame 50 at 2 seconds (20 %), waits 1.3
    // seconds, reports frame 125 at 5 seconds (50 %), waits again and writes its file.
    const std::string script =
        "--unless-arg\n-y\n--err\nInput #0, avi, from 'a.avi':\\n  Duration: 00:00:10.00, start: 0.000000, "
        "bitrate: 100 kb/s\\n    Stream #0:0: Video: mpeg4, yuv420p, 160x120, 25 fps, 25 tbr, 25 tbn\\n\n"
        "--if-arg\n-y\n--err\nframe=   50 fps= 25 q=2.0 size=     100kB time=00:00:02.00 bitrate= "
        "400.0kbits/s    \\r\n"
        "--if-arg\n-y\n--sleep\n1300\n"
        "--if-arg\n-y\n--err\nframe=  125 fps= 25 q=2.0 size=     200kB time=00:00:05.00 bitrate= "
        "400.0kbits/s    \\r\n"
        "--if-arg\n-y\n--sleep\n400\n"
        "--if-arg\n-y\n--file\n@last\n100\n";
    // The input's own rate, so that the scripted frame counts are those a real encoder writes.
    CliCall call{
        {"--encoder", FAKE_ENCODER_PATH, "--fps", "25", a}, {{"FAKE_ENCODER_SCRIPT", script}}, {}, 0};
    // The live line depends on this: with a pipe the program prints plain lines, as the first test
    // shows.
    call.Terminal = true;
    const CliResult r = cli.Run(call);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // The expected text stops before the last digit of the clock, because the seconds passed
    // depend on the machine. The leading carriage return shows that the line is drawn over the one
    // before.
    EXPECT_TRUE(Contains(r.Out, "\r[1/1] a.avi  20 %  25 fps  frame 50/250  0:0")) << r.Out;
    EXPECT_TRUE(Contains(r.Out, "\r[1/1] a.avi  50 %  25 fps  frame 125/250  0:0")) << r.Out;
    EXPECT_TRUE(Contains(r.Out, " left")) << r.Out;
    // The live line is blanked before the end line is written over it.
    const size_t end = r.Out.find("[1/1] " + a + ": Done -> " + work.File("a.mp4"));
    ASSERT_NE(end, std::string::npos) << r.Out;
    // The two characters before the end line are the last blank and the return to the line's
    // start. Without the blanks, the tail of a longer live line would stay visible.
    EXPECT_EQ(r.Out.substr(end - 2, 2), " \r");
    EXPECT_TRUE(Contains(r.Out.substr(end), "1 file: 1 done — ")) << r.Out;
}

// Several files at once: never more encoders than asked for, the same outputs
// and statuses as one at a time, and an interrupt that ends every one of them.
TEST_F(CliTest, SeveralFilesAtOnceWithJobs) {
    // Each conversion reports progress, waits and writes its output; c3 fails.
    const std::string script =
        "--if-arg\n-y\n--out\nframe=1 fps=1 q=1 size=1kB time=00:00:01.00 bitrate=1\\r\n"
        "--if-arg\n-y\n--sleep\n300\n--if-arg\n-y\n--file\n@last\n20\n"
        "--if-arg\n-y\n--if-arg\nc3.avi\n--exit\n1";
    std::vector<std::string> inputs;
    for (int i = 0; i < 8; ++i)
        inputs.push_back(work.Write("c" + std::to_string(i) + ".avi", "input"));
    // What each file came to, by input: outcome, status and output name.
    const auto endsOf = [](const std::vector<JsonValue>& events) {
        // Keyed by input, because files that run side by side may end in any order. Only the file
        // name of the output is kept, as the two runs write to different directories.
        std::map<std::string, std::string> ends;
        for (const JsonValue& e : events)
            if (e["event"].text == "file-end")
                ends[e["input"].text] = e["outcome"].text + " | " + e["status"].text + " | " +
                                        std::filesystem::path(e["output"].text).filename().string();
        return ends;
    };
    // One result for each number of jobs, compared after the loop.
    std::map<std::string, std::string> ends[2];
    const char* jobs[2] = {"1", "4"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(jobs[k]);
        // A log for each run, so that the overlap of one run is not mixed with the other's.
        const std::string log = work.File(std::string("encoder-") + jobs[k] + ".log");
        std::vector<std::string> args = {"--encoder",
                                         FAKE_ENCODER_PATH,
                                         "--json",
                                         "--jobs",
                                         jobs[k],
                                         "--output-dir",
                                         work.File(std::string("out") + jobs[k])};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const CliResult r =
            cli.Run({args, {{"FAKE_ENCODER_SCRIPT", script}, {"FAKE_ENCODER_CONVERSION_LOG", log}}, {}, 0});
        EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err; // one failed
        const std::vector<JsonValue> events = JsonEvents(r.Out);
        ends[k] = endsOf(events);
        EXPECT_EQ(ends[k].size(), 8u) << r.Out;
        // Every file event names its row; the rows are the list's.
        for (const JsonValue& e : events) {
            if (e["event"].text == "start" || e["event"].text == "file-end") {
                // The row is used directly as an index into the inputs, so it counts from 0.
                EXPECT_EQ(e["input"].text, inputs[static_cast<size_t>(e["row"].number)]);
            }
        }
        EXPECT_EQ(events.back()["summary"].text.rfind("8 files: 7 done, 1 failed", 0), 0u);
        // Eight conversions, never more at once than asked for.
        const std::vector<EncoderRecord> records = ReadEncoderRecords(log);
        // Each of the eight conversions leaves two records, 8 x 2 = 16.
        EXPECT_EQ(records.size(), 16u);
        EXPECT_LE(MostAlive(records), k == 0 ? 1 : 4);
        if (k == 1) {
            EXPECT_GE(MostAlive(records), 2); // each waits 300 ms: four at a time overlap
        }
    }
    // Running four at a time may change the order of events but not what becomes of any file.
    EXPECT_EQ(ends[0], ends[1]);
    // The failed file still names the output it would have had.
    EXPECT_EQ(ends[1][inputs[3]], "failed | Error (1) | c3.mp4");

    // Without --jobs the settings file's choice holds, as in the window.
    cli.WriteSettings("FilesAtOnce=3");
    const std::string settingsLog = work.File("encoder-settings.log");
    std::vector<std::string> args = {"--encoder", FAKE_ENCODER_PATH, "--output-dir",
                                     work.File("out-settings")};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const CliResult bySettings = cli.Run(
        {args, {{"FAKE_ENCODER_SCRIPT", script}, {"FAKE_ENCODER_CONVERSION_LOG", settingsLog}}, {}, 0});
    EXPECT_EQ(bySettings.ExitCode, 1) << bySettings.Out << bySettings.Err;
    // At most three shows that the setting is a limit; at least two shows that it was read and the
    // files were not converted one by one.
    const int most = MostAlive(ReadEncoderRecords(settingsLog));
    EXPECT_LE(most, 3);
    EXPECT_GE(most, 2);

    // Ctrl+C ends all four with nothing partial left, and no file after them starts.
    const std::string log = work.File("interrupted.log");
    // A second log under its own variable, used at the end to get the process ids of the encoders.
    const std::string allLog = work.File("interrupted-all.log");
    CliCall call;
    call.Args = {"--encoder", FAKE_ENCODER_PATH, "--json", "--jobs", "4", "--output-dir", work.File("outi")};
    call.Args.insert(call.Args.end(), inputs.begin(), inputs.end());
    call.Env = {{"FAKE_ENCODER_SCRIPT", "--if-arg\n-y\n--file\n@last\n1000\n--if-arg\n-y\n--sleep\n60000\n"},
                {"FAKE_ENCODER_CONVERSION_LOG", log},
                {"FAKE_ENCODER_LOG", allLog}};
    call.SignalWhen = [&](const std::string&) {
        // The directory is checked first because PartFiles throws if it does not exist yet. Four
        // partial files mean that all four encoders are at work when the signal goes out.
        return FileThere(work.File("outi")) && PartFiles(work.File("outi")).size() == 4;
    };
    call.Signal = SIGINT;
    const CliResult r = cli.Run(call);
    ASSERT_TRUE(r.Signalled) << r.Out << r.Err;
    EXPECT_EQ(r.ExitCode, 130) << r.Out << r.Err;
    EXPECT_LT(r.Seconds, 30) << "ran to its end";
    EXPECT_TRUE(PartFiles(work.File("outi")).empty());
    const std::vector<EncoderRecord> records = ReadEncoderRecords(log);
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const EncoderRecord& rec) { return rec.what == "start"; }),
              4); // no file after the first four started
    // Signal 0 is not delivered; kill only reports whether the process exists. One that has ended
    // but was not waited for would still count as existing.
    for (const EncoderRecord& rec : ReadEncoderRecords(allLog))
        EXPECT_NE(::kill(rec.pid, 0), 0) << rec.pid; // gone and reaped
    const JsonValue end = JsonEvents(r.Out).back();
    EXPECT_EQ(end["aborted"].number, 4);
    // Four aborted and four not started make up the eight inputs.
    EXPECT_EQ(end["not_started"].number, 4);
}

// Every option of --help is in the man page and in the bash completion.
TEST_F(CliTest, ManPageAndCompletionKnowEveryOption) {
    const CliResult help = cli.Run({"--help"});
    ASSERT_EQ(help.ExitCode, 0);
    const std::string man = ReadText(std::string(CLIPWRIGHT_SOURCE_DIR) + "/dist/clipwright-cli.1");
    const std::string completion =
        ReadText(std::string(CLIPWRIGHT_SOURCE_DIR) + "/dist/clipwright-cli.bash-completion");
    int options = 0;
    for (const std::string& line : Lines(help.Out)) {
        // Only lines that begin with two spaces and two dashes introduce an option; usage text and
        // continuation lines are passed over.
        if (line.rfind("  --", 0) != 0)
            continue;
        // Takes the text from the dashes up to the next space, so a line "  --jobs N" gives
        // "--jobs". If no space follows, the rest of the line is taken.
        const std::string option = line.substr(2, line.find(' ', 2) - 2);
        ++options;
        std::string roff;
        // In the man page's source a dash is written as \-, so "--if-exists" is looked for as
        // "\-\-if\-exists".
        for (const char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(Contains(man, roff)) << option;
        // As a whole word: not just the start of a longer option.
        bool whole = false;
        // Tries one match after another until one stands alone. For "--size" a match inside
        // "--size-limit" is followed by a dash and does not count, so the search moves on.
        for (size_t at = completion.find(option); at != std::string::npos && !whole;
             at = completion.find(option, at + 1)) {
            // A match at the very end of the file has no next character; a space stands in for it,
            // so it counts as a whole word.
            const char next = at + option.size() < completion.size() ? completion[at + option.size()] : ' ';
            whole = next != '-' && !std::isalnum(static_cast<unsigned char>(next));
        }
        EXPECT_TRUE(whole) << option;
    }
    // The fixed number guards the loop itself: if the layout of the help changed and no line
    // matched, the checks above would never run. It has to be raised with each new option.
    EXPECT_EQ(options, 48);
}

} // namespace
} // namespace cw::test
