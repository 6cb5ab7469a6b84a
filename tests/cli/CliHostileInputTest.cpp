// clipwright-cli against what comes at it from outside: hang-ups and a
// closed terminal, oversized settings and list files, names that hold
// control characters or bytes that are not UTF-8, values the encoder would
// fail on, things that are not files, probes that never answer and a disk
// that runs full.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliProcess.h"
#include "cli/TestJson.h"
#include "integration/support/MediaTools.h"
#include "text/LangConversion.h"
#include "text/LangSettings.h"

namespace cw::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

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

std::vector<JsonValue> EventsOf(const std::vector<JsonValue>& events, const std::string& kind) {
    std::vector<JsonValue> found;
    for (const JsonValue& e : events)
        if (e["event"].text == kind)
            found.push_back(e);
    return found;
}

std::string FromBase64(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const size_t v = digits.find(c);
        if (v == std::string::npos)
            return "<not base64>";
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// A conversion that writes its unfinished file and then takes a minute.
constexpr const char* kSlowEncode = "--if-arg\n-y\n--file\n@last\n1000\n--if-arg\n-y\n--sleep\n60000\n";
// One that converts at once.
constexpr const char* kQuickEncode = "--if-arg\n-y\n--file\n@last\n100\n";

// The address space a refusal fits in, many times over; a file read whole
// would not. AddressSanitizer's shadow alone takes terabytes of it, so a
// sanitized build checks the refusals without the cap.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kMemoryCap = 0;
#else
constexpr uint64_t kMemoryCap = 64ull * 1024 * 1024;
#endif

class CliHostileInput : public ::testing::Test {
protected:
    CliProgram cli;
    TempDir work;
};

// A hang-up (SIGHUP, or the terminal of the live line closed) stops the run
// as Ctrl+C does: the encoder ended, nothing partial, the older output kept.
// A file stopped on purpose is no error: one line says so, no error log.
TEST_F(CliHostileInput, HangUpAndInterruptStopTheRunCleanly) {
    struct Case {
        const char* name;
        int signal;
        bool terminal;
        int exitCode;
    };
    const Case cases[] = {
        {"Ctrl+C", SIGINT, false, 130},
        {"SIGHUP", SIGHUP, false, 129},
        {"terminal closed", 0, true, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string clip = dir.Write("long.avi", "input");
        const std::string next = dir.Write("next.avi", "input");
        dir.Write("long.mp4", "older output");
        CliCall call{{"--encoder", FAKE_ENCODER_PATH, "--if-exists", "overwrite", clip, next},
                     {{"FAKE_ENCODER_SCRIPT", kSlowEncode}},
                     {},
                     c.signal};
        call.Terminal = c.terminal;
        call.HangUpTerminal = c.terminal;
        call.SignalWhen = [&](const std::string& out) {
            return Contains(out, "[1/2]") && !PartFiles(dir.Path()).empty();
        };
        const CliResult r = cli.Run(call);
        ASSERT_TRUE(r.Signalled) << r.Out << r.Err;
        EXPECT_EQ(r.ExitCode, c.exitCode) << r.Out << r.Err;
        EXPECT_LT(r.Seconds, 30) << "the encode ran on";
        EXPECT_EQ(ReadText(dir.File("long.mp4")), "older output");
        EXPECT_TRUE(PartFiles(dir.Path()).empty());
        EXPECT_FALSE(FileThere(dir.File("next.mp4")));
        EXPECT_TRUE(Contains(r.Err, "clipwright-cli: interrupted")) << r.Err;
        EXPECT_FALSE(Contains(r.Err, "Error # ")) << r.Err;
        EXPECT_FALSE(Contains(r.Err, "ExitCode")) << r.Err;
        if (!c.terminal) {
            // Where the output remains, the stopped file's line and the summary reach it.
            EXPECT_TRUE(Contains(r.Out, "[1/2] " + clip + ": stopped\n")) << r.Out;
            EXPECT_TRUE(Contains(r.Out, "2 files: ")) << r.Out;
        }
    }
}

// Settings, profiles and lists beyond a sane size are refused by name before
// they are read: under an address-space cap that reading them would break.
TEST_F(CliHostileInput, OversizedSettingsProfileAndListAreRefusedWithinAMemoryCap) {
    const std::string a = work.Write("a.avi", "input");
    std::string twoMegabytes = "[Video]\nOutputFormat=4\n";
    while (twoMegabytes.size() < 2 * 1024 * 1024)
        twoMegabytes += "; padding padding padding padding padding padding padding padding\n";
    const std::string profile = work.Write("big.ini", twoMegabytes);
    // Sparse files: large without taking the disk.
    const auto sparse = [&](const std::string& name, uint64_t bytes) {
        const std::string path = work.Write(name, "[Video]\nOutputFormat=4\n");
        fs::resize_file(path, bytes);
        return path;
    };
    const std::string hugeProfile = sparse("huge.ini", 200ull * 1024 * 1024);
    const std::string list = sparse("files.lst", 100ull * 1024 * 1024);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--profile", profile, a}, FileTooLargeText(Language::English, profile, "1 MB")},
        {{"--profile", hugeProfile, a}, FileTooLargeText(Language::English, hugeProfile, "1 MB")},
        {{"--list", list}, FileTooLargeText(Language::English, list, "64 MB")},
        {{"--lang", "pl", "--list", list}, FileTooLargeText(Language::Polish, list, "64 MB")},
    };
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CliCall call{c.args, {}, {}, 0};
        call.AddressSpaceLimit = kMemoryCap;
        const CliResult r = cli.Run(call);
        EXPECT_EQ(r.ExitCode, 2) << r.Out << r.Err;
        EXPECT_TRUE(Contains(r.Err, c.message)) << r.Err;
    }
    // The program's own settings file, too large: refused before anything runs.
    const std::string settings = cli.File("clipwright.ini");
    WriteText(settings, twoMegabytes);
    CliCall call{{a}, {}, {}, 0};
    call.AddressSpaceLimit = kMemoryCap;
    const CliResult r = cli.Run(call);
    EXPECT_EQ(r.ExitCode, 2) << r.Out << r.Err;
    EXPECT_TRUE(Contains(r.Err, FileTooLargeText(Language::English, settings, "1 MB"))) << r.Err;
    EXPECT_EQ(fs::file_size(settings), twoMegabytes.size());
    EXPECT_FALSE(FileThere(work.File("a.mp4")));
}

// A name can steer a terminal only as itself: in text it is shown escaped,
// in JSON as the exact text.
TEST_F(CliHostileInput, ControlCharactersInNamesAreShownEscaped) {
    const std::string name = "esc\033[31mred\x7f\xc2\x9b"
                             "2J.avi";
    const std::string clip = work.Write(name, "input");
    const std::string shown = work.File("esc\\033[31mred\\177\\302\\2332J.avi");
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    const auto raw = [](const std::string& text) {
        return text.find_first_of("\033\x7f") != std::string::npos || Contains(text, "\xc2\x9b");
    };
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        CliCall call{{"--if-exists", "overwrite", clip}, {{"FAKE_ENCODER_SCRIPT", kQuickEncode}}, {}, 0};
        call.Terminal = terminal;
        const CliResult r = cli.Run(call);
        ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
        EXPECT_FALSE(raw(r.Out)) << r.Out;
        EXPECT_TRUE(Contains(r.Out, terminal ? "esc\\033[31mred" : shown + ": Done -> ")) << r.Out;
    }
    const CliResult json = cli.Run(CliCall{
        {"--json", "--if-exists", "overwrite", clip}, {{"FAKE_ENCODER_SCRIPT", kQuickEncode}}, {}, 0});
    ASSERT_EQ(json.ExitCode, 0) << json.Out << json.Err;
    const std::vector<JsonValue> starts = EventsOf(JsonEvents(json.Out), "start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["input"].text, clip);
    // A refusal names the file escaped too.
    const CliResult missing = cli.Run({work.File("gone\033]0;title\007.avi")});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_FALSE(raw(missing.Err) || Contains(missing.Err, "\007")) << missing.Err;
    EXPECT_TRUE(Contains(missing.Err, "gone\\033]0;title\\007.avi")) << missing.Err;
}

// Values that pass as numbers but that no encoder takes are refused with the
// window's warning before anything runs.
TEST_F(CliHostileInput, ValuesTheEncoderWouldFailOnAreRefused) {
    const std::string a = work.Write("a.avi", "input");
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    const std::string sizeLimit = txt::SizeLimitOutOfRange(Language::English);
    struct Case {
        std::string option;
        std::string value;
        std::string warning;
    };
    const std::vector<Case> cases{
        {"--video-bitrate", "-5", VideoBitrateRangeWarning(Language::English, "-5")},
        {"--video-bitrate", "0", VideoBitrateRangeWarning(Language::English, "0")},
        {"--video-bitrate", "1000001", VideoBitrateRangeWarning(Language::English, "1000001")},
        {"--fps", "-1", VideoFpsRangeWarning(Language::English, "-1")},
        {"--fps", "0", VideoFpsRangeWarning(Language::English, "0")},
        {"--fps", "1e308", VideoFpsRangeWarning(Language::English, "1e308")},
        {"--size-limit", "99999999999999999MB", sizeLimit},
        {"--size-limit", "-1", sizeLimit},
        {"--size-limit", "0", sizeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.value);
        const CliResult r = cli.Run(CliCall{
            {c.option, c.value, a}, {{"FAKE_ENCODER_SCRIPT", "--if-arg\n-y\n--file\n@last\n100\n"}}, {}, 0});
        EXPECT_EQ(r.ExitCode, 2) << r.Out << r.Err;
        EXPECT_TRUE(Contains(r.Err, c.warning.substr(c.warning.find("\r\n") + 2))) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_FALSE(FileThere(work.File("a.mp4")));
    }
    // The edges themselves are values.
    for (const std::vector<std::string>& ok : std::vector<std::vector<std::string>>{
             {"--video-bitrate", "1"}, {"--fps", "1000"}, {"--fps", "0.5"}, {"--size-limit", "1KB"}}) {
        std::vector<std::string> args = ok;
        args.insert(args.end(), {"--if-exists", "overwrite", a});
        const CliResult r = cli.Run(CliCall{args, {{"FAKE_ENCODER_SCRIPT", kQuickEncode}}, {}, 0});
        EXPECT_EQ(r.ExitCode, 0) << testing::PrintToString(ok) << r.Out << r.Err;
    }
}

// A directory or a FIFO named as a file or a list is said to be one, at once
// (reading a FIFO would wait for a writer for good).
TEST_F(CliHostileInput, DirectoryAndFifoAreNamedInWords) {
    const std::string dir = work.File("folder.avi");
    fs::create_directory(dir);
    const std::string fifo = work.File("pipe.avi");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const std::string fifoList = work.File("pipe.lst");
    ASSERT_EQ(::mkfifo(fifoList.c_str(), 0600), 0) << std::strerror(errno);
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{dir}, dir + " is a directory"},
        {{fifo}, fifo + " is not a regular file"},
        {{"--list", work.Path()}, work.Path() + " is a directory"},
        {{"--list", fifoList}, fifoList + " is not a regular file"},
        {{"--lang", "pl", dir}, dir + " jest katalogiem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliResult r = cli.Run(c.args);
        EXPECT_EQ(r.ExitCode, 2) << r.Out << r.Err;
        EXPECT_TRUE(Contains(r.Err, c.message)) << r.Err;
        EXPECT_FALSE(Contains(r.Err, "no such file")) << r.Err;
    }
}

// A name that is not UTF-8 reaches JSON as U+FFFD in its text and as its
// exact bytes beside it.
TEST_F(CliHostileInput, JsonCarriesTheExactBytesOfANameThatIsNotUtf8) {
    const std::string clip = work.Write("bad\xff\xfe name.avi", "input");
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    const CliResult r = cli.Run(CliCall{{"--json", clip}, {{"FAKE_ENCODER_SCRIPT", kQuickEncode}}, {}, 0});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const std::vector<JsonValue> events = JsonEvents(r.Out);
    const std::vector<JsonValue> starts = EventsOf(events, "start");
    const std::vector<JsonValue> ends = EventsOf(events, "file-end");
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(FromBase64(starts[0]["path_b64"].text), clip);
    EXPECT_EQ(FromBase64(ends[0]["path_b64"].text), clip);
    const std::string output = FromBase64(ends[0]["output_b64"].text);
    EXPECT_EQ(output, work.File("bad\xff\xfe name.mp4"));
    EXPECT_EQ(fs::file_size(output), 100u);
    EXPECT_NE(starts[0]["input"].text, clip); // the text alone loses the bytes
}

// An encoder that never answers a probe: the probes go side by side, and once
// two have run out of time the others are given a few seconds, so 8 files at
// 4 at once end in about one time limit, not eight.
TEST_F(CliHostileInput, ProbesThatNeverAnswerEndTheRunSoon) {
    std::vector<std::string> args{"--json", "--jobs", "4"};
    for (int i = 0; i < 8; ++i)
        args.push_back(work.Write("clip" + std::to_string(i) + ".avi", "input"));
    cli.WriteSettings(std::string("ffmpeg=") + FAKE_ENCODER_PATH + "\n");
    const CliResult r = cli.Run(
        CliCall{args, {{"FAKE_ENCODER_SCRIPT", "--probe-sleep\n600000\n--file\n@last\n10\n"}}, {}, 0});
    EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
    // About 33 s: four time out together at 30 s, the other four after 3 s
    // more. One group after another would take 60 s, no hurry 78 s, both 240 s.
    EXPECT_LT(r.Seconds, 50) << "the probes waited one after another";
    const std::vector<JsonValue> ends = EventsOf(JsonEvents(r.Out), "file-end");
    ASSERT_EQ(ends.size(), 8u) << r.Out;
    for (const JsonValue& e : ends)
        EXPECT_EQ(e["outcome"].text, "failed") << e["input"].text;
    EXPECT_EQ(Count(r.Err, txt::EncoderSilentLog(Language::English)), 8u) << r.Err;
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(FileThere(work.File("clip" + std::to_string(i) + ".mp4")));
}

// A small file system of its own, mounted for the test and gone after it.
class SmallDisk {
public:
    SmallDisk(const std::string& dir, const char* size) : dir_(dir) {
        fs::create_directory(dir_);
        const std::string options = std::string("size=") + size;
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    const std::string& WhyNot() const { return why_; }

private:
    std::string dir_;
    bool mounted_ = false;
    std::string why_;
};

// A disk that runs full: the row says so in words, the files after it into
// the same directory are not started, nothing partial is left.
TEST_F(CliHostileInput, AFullDiskIsSaidInWordsAndStopsFilesIntoItsDirectory) {
    const std::string out = work.File("small");
    SmallDisk disk(out, "256k");
    if (!disk.WhyNot().empty())
        GTEST_SKIP() << disk.WhyNot();
    // Ten seconds of sound as WAV: 1.7 MB, far more than the disk holds.
    std::vector<std::string> inputs;
    for (const char* name : {"one.avi", "two.avi", "three.avi"}) {
        inputs.push_back(work.File(name));
        MakeClip(inputs.back(), ClipOptions{.Seconds = 10, .Width = 64, .Height = 48});
    }
    // The real encoder behind a wrapper that counts the conversions.
    const std::string log = work.File("conversions.log");
    const std::string wrapper =
        work.Write("ffmpeg", std::string("#!/bin/sh\ncase \" $* \" in *\" -y \"*) echo conversion >> '") +
                                 log + "';; esac\nexec '" + FFMPEG_PATH + "' \"$@\"\n");
    fs::permissions(wrapper, fs::perms::owner_all);
    std::vector<std::string> args{"--encoder", wrapper, "--format", "wav", "--output-dir", out, "--json"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const CliResult r = cli.Run(args);
    EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
    const std::string status = std::string(txt::DiskFull(Language::English)) + out + ")";
    const std::vector<JsonValue> ends = EventsOf(JsonEvents(r.Out), "file-end");
    ASSERT_EQ(ends.size(), 3u) << r.Out;
    for (const JsonValue& e : ends) {
        EXPECT_EQ(e["outcome"].text, "failed") << e["input"].text;
        EXPECT_EQ(e["status"].text, status) << e["input"].text;
    }
    EXPECT_EQ(ReadText(log), "conversion\n") << "a file was started into the full disk";
    EXPECT_TRUE(fs::is_empty(out)) << "a partial file was left";
    // The encoder's own words are in the first file's log entry.
    EXPECT_TRUE(Contains(r.Err, "No space left on device")) << r.Err;
}

} // namespace
} // namespace cw::test
