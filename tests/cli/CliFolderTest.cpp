// clipwright-cli over folders: --recursive into a mirrored tree, --skip-done
// on the second pass, and a run killed with SIGKILL after 3 of 10 files that
// --resume finishes, converting each of the other 7 once. The fake encoder
// stands in for ffmpeg and logs each conversion's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include "cli/CliProcess.h"
#include "cli/TestJson.h"
#include "text/LangLibrary.h"

namespace cw::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Creates missing parent folders first, since an ofstream would not; an existing file is
// truncated.
void Touch(const fs::path& p, const std::string& data = "video") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// GoogleTest builds a new fixture for each test, while the runs inside one test share `work`. That
// sharing lets a later run meet the outputs and the conversion log of an earlier one.
class CliFolderTest : public ::testing::Test {
protected:
    CliProgram cli;
    TempDir work;

    // The encoder: writes the output it is handed, after `ms` milliseconds,
    // and notes the input of each conversion.
    CliCall Call(std::vector<std::string> args, int ms = 0) const {
        CliCall call;
        call.Args = {"--encoder", FAKE_ENCODER_PATH};
        call.Args.insert(call.Args.end(), args.begin(), args.end());
        // The sleep time is the only part of the script that varies; the log path stays the same,
        // so counts add up over the runs of a test.
        call.Env = {{"FAKE_ENCODER_SCRIPT",
                     "--if-arg\n-y\n--file\n@last\n100\n--if-arg\n-y\n--sleep\n" + std::to_string(ms) + "\n"},
                    {"FAKE_ENCODER_CONVERSION_LOG", work.File("conversions.log")}};
        return call;
    }
    // Counts started conversions, also those killed before they ended. A log that does not exist
    // yet reads as 0, because the first getline fails.
    int Conversions() const {
        std::ifstream in(work.File("conversions.log"));
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.rfind("start ", 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> FilesBelow(const std::string& dir) const {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file())
                files.push_back(fs::path(e.path()).lexically_relative(dir).string());
        // Directory iteration has no defined order, so the list is sorted before it is compared
        // with a literal one.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(CliFolderTest, RecursiveMirrorsTheTreeAndSkipDoneConvertsOnlyWhatChanged) {
    // Five files, of which three are expected to be converted: the picture and the hidden file
    // must leave no output.
    const fs::path in = work.File("Music");
    for (const char* name : {"a.mp3", "Live/b.flac", "Live/1999/c.wav", "Live/cover.jpg", ".hidden.mp3"})
        Touch(in / name);
    // A folder without --recursive is refused, naming it.
    const CliResult refused = cli.Run(Call({in.string()}));
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_TRUE(Contains(refused.Err, "--recursive")) << refused.Err;
    EXPECT_TRUE(Contains(refused.Err, in.string())) << refused.Err;

    // a.mp3 is already in the target format but is still expected as an output. The output folder
    // lies outside the input tree, so the mirrored a.mp3 cannot clash with its source.
    const std::vector<std::string> args = {
        "--format", "mp3", "--recursive", "--skip-done", "--output-dir", work.File("out"), in.string()};
    const CliResult first = cli.Run(Call(args));
    ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
    EXPECT_EQ(FilesBelow(work.File("out")),
              (std::vector<std::string>{"Live/1999/c.mp3", "Live/b.mp3", "a.mp3"}));
    EXPECT_TRUE(Contains(first.Out, "3 files: 3 done")) << first.Out;
    EXPECT_EQ(Conversions(), 3);

    const CliResult second = cli.Run(Call(args));
    ASSERT_EQ(second.ExitCode, 0) << second.Out << second.Err;
    EXPECT_EQ(Conversions(), 3) << "no encoder started for what is up to date";
    EXPECT_TRUE(Contains(second.Out, "3 files: 3 skipped")) << second.Out;
    EXPECT_TRUE(Contains(second.Out, txt::UpToDate(Language::English))) << second.Out;

    // One new file and one whose time moves 5 seconds on, set directly so that the test need not
    // wait for the clock. The new one counts as done and b.flac as overwritten, while a.mp3 and
    // c.wav are skipped: 1 + 1 + 2 = 4 files, and 3 + 2 = 5 conversions in the log.
    Touch(in / "Live/1999/d.ogg");
    fs::last_write_time(in / "Live/b.flac",
                        fs::last_write_time(in / "Live/b.flac") + std::chrono::seconds(5));
    const CliResult third = cli.Run(Call(args));
    ASSERT_EQ(third.ExitCode, 0) << third.Out << third.Err;
    EXPECT_EQ(Conversions(), 5);
    EXPECT_TRUE(Contains(third.Out, "4 files: 1 done, 1 overwritten, 2 skipped")) << third.Out;
}

TEST_F(CliFolderTest, AKilledRunIsResumedWithTheSevenFilesThatHadNotEnded) {
    std::vector<std::string> inputs;
    // Single digits keep name order and number order the same, which the checks by index below
    // rely on: a clip10 would sort before clip2.
    for (int i = 0; i < 10; ++i) {
        inputs.push_back(work.File("in/clip" + std::to_string(i) + ".avi"));
        Touch(inputs.back());
    }
    // The 300 ms per conversion leave time for the kill to land while later clips are still to be
    // done.
    CliCall run = Call({"--recursive", "--output-dir", work.File("out"), work.File("in")}, 300);
    // SIGKILL once the third file is done: nothing of the program runs on.
    run.SignalWhen = [](const std::string& out) { return Contains(out, "clip2.avi: Done"); };
    run.Signal = SIGKILL;
    const CliResult killed = cli.Run(run);
    ASSERT_TRUE(killed.Signalled) << killed.Out << killed.Err;
    // The shell's convention for a death by signal: 128 + 9 = 137.
    EXPECT_EQ(killed.ExitCode, 128 + SIGKILL);
    // The kill may leave unfinished part files beside the three outputs, so they are counted in
    // rather than assumed to be a fixed number.
    EXPECT_EQ(FilesBelow(work.File("out")).size(), 3u + PartFiles(work.File("out")).size());
    // Can exceed 3, since a fourth encoder may have started before the kill. Later checks
    // therefore use the difference: with 4 before, 11 after still means 7 conversions.
    const int before = Conversions();
    ASSERT_GE(before, 3);

    // Resuming takes nothing else: no files, no settings.
    EXPECT_EQ(cli.Run(Call({"--resume", inputs[0]})).ExitCode, 2);
    // This run succeeding also shows that the refused call above did not use up the interrupted
    // run.
    const CliResult resumed = cli.Run(Call({"--resume", "--json"}));
    ASSERT_EQ(resumed.ExitCode, 0) << resumed.Out << resumed.Err;
    // Counts the file-end events per input, so a clip converted twice would show as 2.
    std::map<std::string, int> converted;
    for (const std::string& line : Lines(resumed.Out)) {
        const std::optional<JsonValue> event = JsonReader::Parse(line);
        ASSERT_TRUE(event) << line;
        if ((*event)["event"].text == "file-end")
            ++converted[(*event)["input"].text];
        if ((*event)["event"].text == "end") {
            EXPECT_EQ((*event)["files"].number, 7);
            EXPECT_EQ((*event)["done"].number, 7);
        }
    }
    EXPECT_EQ(Conversions() - before, 7);
    // Indexing the map yields 0 for an input without an event, as expected for the three clips
    // finished before the kill.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(converted[inputs[i]], i < 3 ? 0 : 1) << inputs[i];
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back("clip" + std::to_string(i) + ".mp4");
    // An exact match of the whole list, so a leftover part file from the killed run would fail it
    // too.
    EXPECT_EQ(FilesBelow(work.File("out")), expected) << "no unfinished file is left";

    // Once finished, the run can't be resumed again: that is reported on standard error, yet with
    // exit code 0, and no encoder starts.
    const CliResult again = cli.Run(Call({"--resume"}));
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_TRUE(Contains(again.Err, "no interrupted conversion to resume")) << again.Err;
    EXPECT_EQ(Conversions() - before, 7);
}

TEST_F(CliFolderTest, ARunStoppedByCtrlCIsFinishedByResume) {
    // Ctrl+C stops the run as an interruption: it can be finished later.
    Touch(work.File("in/a.avi"));
    Touch(work.File("in/b.avi"));
    // No output folder is given, so results and part files appear next to the inputs. The 2000 ms
    // keep the first conversion running when the signal arrives.
    CliCall run = Call({"--recursive", work.File("in")}, 2000);
    // The name in the output alone might come before the encoder has written anything; the part
    // file shows that a conversion is under way.
    run.SignalWhen = [&](const std::string& out) {
        return Contains(out, "a.avi") && !PartFiles(work.File("in")).empty();
    };
    run.Signal = SIGINT;
    const CliResult interrupted = cli.Run(run);
    ASSERT_TRUE(interrupted.Signalled);
    // 128 + 2, the number of SIGINT.
    EXPECT_EQ(interrupted.ExitCode, 130) << interrupted.Out << interrupted.Err;
    const CliResult resumed = cli.Run(Call({"--resume"}));
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Out << resumed.Err;
    // Both files are counted, so the interrupted one is converted again from its source instead of
    // being taken as done.
    EXPECT_TRUE(Contains(resumed.Out, "2 files: 2 done")) << resumed.Out;
    EXPECT_TRUE(fs::exists(work.File("in/a.mp4")));
    EXPECT_TRUE(fs::exists(work.File("in/b.mp4")));
}

} // namespace
} // namespace cw::test
