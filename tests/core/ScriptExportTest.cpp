/*
 * Runs the batch converter with a script file set in the request and checks the batch or shell
 * script it writes in place of converting. The fixture gathers rows and settings in one request,
 * Export hands that request to a new driver, and the tests read the resulting file back from a
 * temporary directory. Listener, state and request live as long as one test, so a second Export in
 * the same test sees what the first one left. The ScriptBuilder tests skip the driver and check
 * quoting and escaping on the built text. The last test closes the circle by running a shell
 * script with sh and comparing the words that reach the encoder with those built for a run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/BatchConverter.h"
#include "conversion/ScriptExport.h"
#include "core/FakeRunListener.h"
#include "media/FileList.h"
#include "process/ConRun.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

using namespace cw;
namespace fs = std::filesystem;

namespace {

struct ScriptRun : ::testing::Test {
    test::TempDir tempDir;
    // Initialised from tempDir, so it must stay declared below it: members are initialised in
    // declaration order.
    fs::path dir{tempDir.Path()};
    TConversionState state;
    int errorCount = 0;
    test::FakeRunListener view;
    RunRequest rq;

    void SetUp() override {
        // The stream is a temporary and closes at the end of the statement, so the file is on disk
        // before a run looks for it. It only has to exist; an encoder path that leads nowhere ends
        // the export early, as EarlyEndsWriteNoFile shows.
        std::ofstream(dir / "ffmpeg") << "#!/bin/sh\n";
        rq.EncoderPath = (dir / "ffmpeg").string();
        rq.Dialect = EncoderDialect::Legacy;
        rq.OutDirIsInDir = true;
    }

    // Rows are appended, and their order is the order of the conversion lines in the script. The
    // file's content is a placeholder, since exporting converts nothing.
    void AddRow(const std::string& name, bool checked = true, bool create = true) {
        if (create)
            std::ofstream(dir / name) << "video";
        rq.Rows.push_back(FileRow{TLiRec{name, dir.string(), "5 bytes", "Ready"}, checked});
    }
    // The extension of scriptName picks the kind of script: run.bat gives batch lines, run.sh a
    // shell script. Each call builds a new driver but passes the same state, error count and
    // listener.
    RunResult Export(const std::string& scriptName) {
        rq.ScriptFile = (dir / scriptName).string();
        BatchConverter driver(state, errorCount, view, view, view.Control());
        driver.SetPauseMs(0);
        return driver.Run(rq);
    }
    std::string In(const std::string& name) const { return (dir / name).string(); }
};

} // namespace

TEST_F(ScriptRun, BatLinesForTheDefaultsByteForByte) {
    AddRow("clip.avi");
    AddRow("skip.avi", false);
    AddRow("100% clip.mov");
    rq.After = AfterConversionAction::CloseApplication;
    const RunResult result = Export("run.bat");

    const std::string d = dir.string();
    // The path is stored with quotes of its own, so %ffmpeg% expands to a quoted word. Empty
    // groups still get a set line, which clears a variable of the same name inherited from the
    // environment. The percent sign in "100% clip" is doubled because cmd reads a single one as
    // the start of a variable. The unticked skip.avi leaves no line.
    const std::string expected = "@echo off\r\n"
                                 "set \"ffmpeg=\"" +
                                 d +
                                 "/ffmpeg\"\"\r\n"
                                 "set \"VCodec=\"\r\n"
                                 "set \"VParams=-f ipod -b 500k -r 30\"\r\n"
                                 "set \"ACodec=-acodec libfaac\"\r\n"
                                 "set \"AParams=-ab 96k -ar 48000 -ac 2\"\r\n"
                                 "set \"AdvParams=\"\r\n"
                                 "set \"AddParams=\"\r\n"
                                 "%ffmpeg% -y -i \"" +
                                 d +
                                 "/clip.avi\" %VCodec% %VParams% %ACodec% %AParams% "
                                 "%AdvParams% %AddParams% \"" +
                                 d +
                                 "/clip.mp4\"\r\n"
                                 "%ffmpeg% -y -i \"" +
                                 d +
                                 "/100%% clip.mov\" %VCodec% %VParams% %ACodec% "
                                 "%AParams% %AdvParams% %AddParams% \"" +
                                 d +
                                 "/100%% clip.mp4\"\r\n"
                                 "pause\r\n";
    EXPECT_EQ(ReadWholeFile(In("run.bat")), expected);
    // Nothing ran: no statuses, no progress window, and the after-conversion choice still applies.
    EXPECT_TRUE(view.rowStatus.empty());
    EXPECT_EQ(view.progressWindowShown, 0);
    EXPECT_EQ(result.After, AfterConversionAction::CloseApplication);
    EXPECT_FALSE(state.Converting);
    EXPECT_EQ(view.enabled, 1);
}

TEST_F(ScriptRun, NamingAndPolicyAreThoseOfARunAndNothingIsDeleted) {
    AddRow("a.avi");
    AddRow("b.avi");
    AddRow("c.mp4");              // would be its own output
    std::ofstream(dir / "a.mp4"); // exists, empty: a script run must leave it
    std::ofstream(dir / "b.mp4") << "old";
    rq.IfExists = OutputExistsPolicy::Rename;
    Export("run.bat");
    const std::string text = ReadWholeFile(In("run.bat"));
    // The closing quote and the line end pin the match to the output, which is the last word of a
    // conversion line.
    EXPECT_NE(text.find("\"" + In("a_001.mp4") + "\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"" + In("b_001.mp4") + "\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"" + In("c_NEW.mp4") + "\"\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "a.mp4"));

    // Same rows, other policy: a.avi and b.avi drop out because a.mp4 and b.mp4 exist, the empty
    // one included. c.mp4 stays, since its output is c_NEW.mp4 and the first export only wrote
    // that name into a script without creating the file.
    rq.IfExists = OutputExistsPolicy::Skip;
    Export("skip.bat");
    const std::string skipped = ReadWholeFile(In("skip.bat"));
    EXPECT_EQ(skipped.find("%ffmpeg% -y -i \"" + In("a.avi")), std::string::npos);
    EXPECT_EQ(skipped.find("%ffmpeg% -y -i \"" + In("b.avi")), std::string::npos);
    EXPECT_NE(skipped.find("%ffmpeg% -y -i \"" + In("c.mp4")), std::string::npos);
}

TEST_F(ScriptRun, EarlyEndsWriteNoFile) {
    struct Case {
        const char* what;
        // Takes the fixture as a parameter so that the lambdas in the table need no capture.
        std::function<void(ScriptRun&)> setUp;
        size_t warnings;
    };
    const Case cases[] = {
        {"no ticked row", [](ScriptRun& t) { t.AddRow("a.avi", false); }, 0},
        {"refused bitrate",
         [](ScriptRun& t) {
             t.AddRow("a.avi");
             t.rq.Settings.VideoBitrate = "5.5";
         },
         1},
        {"encoder missing",
         [](ScriptRun& t) {
             t.AddRow("a.avi");
             t.rq.EncoderPath = t.In("none");
         },
         1},
        {"line break in a name", [](ScriptRun& t) { t.AddRow("a\nb.avi"); }, 1},
        // It would close the quoted path in a batch file and hand the rest to cmd.
        {"double quote in a name", [](ScriptRun& t) { t.AddRow("a\" & del x & \".avi"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a blank request, so a refused setting or a bad path cannot carry
        // over into the next one. The values from SetUp are lost with it, hence the encoder path
        // and dialect are set again.
        rq = RunRequest{};
        rq.EncoderPath = In("ffmpeg");
        rq.Dialect = EncoderDialect::Legacy;
        // The listener is shared by the cases. Without this the counts would add up, and the last
        // case would see 4 warnings instead of 1.
        view.warnings.clear();
        c.setUp(*this);
        const RunResult result = Export("early.bat");
        EXPECT_FALSE(result.Completed);
        EXPECT_FALSE(fs::exists(dir / "early.bat"));
        EXPECT_EQ(view.warnings.size(), c.warnings);
        EXPECT_FALSE(state.Converting);
        rq.Rows.clear();
    }
}

TEST_F(ScriptRun, ShellScriptQuotesEveryPathAndIsExecutable) {
    AddRow("it's $HOME `x` 50% zażółć.avi");
    Export("run.sh");
    const std::string text = ReadWholeFile(In("run.sh"));
    const std::string d = dir.string();
    // The groups are expanded unquoted so that sh splits them into words; "set -f" keeps a "*" in
    // them from turning into file names. Inside single quotes only the single quote itself is
    // special, so it is written as '\'': close, escaped quote, reopen. The percent sign stays
    // single here. An exit status has eight bits, so the count is capped: 256 failures would
    // otherwise read as 0, which means success.
    const std::string expected = "#!/bin/sh\n"
                                 "set -f\n"
                                 "failed=0\n"
                                 "ffmpeg='" +
                                 d +
                                 "/ffmpeg'\n"
                                 "VCodec=''\n"
                                 "VParams='-f ipod -b 500k -r 30'\n"
                                 "ACodec='-acodec libfaac'\n"
                                 "AParams='-ab 96k -ar 48000 -ac 2'\n"
                                 "AdvParams=''\n"
                                 "AddParams=''\n"
                                 "\"$ffmpeg\" -y -i '" +
                                 d +
                                 "/it'\\''s $HOME `x` 50% zażółć.avi' $VCodec $VParams "
                                 "$ACodec $AParams $AdvParams $AddParams '" +
                                 d +
                                 "/it'\\''s $HOME `x` 50% zażółć.mp4' || failed=$((failed + 1))\n"
                                 "if [ -t 0 ]; then\n"
                                 "    printf '%s' 'Press Enter to continue . . . '\n"
                                 "    read -r reply\n"
                                 "fi\n"
                                 "exit $((failed > 255 ? 255 : failed))\n";
    EXPECT_EQ(text, expected);
    struct stat st {};
    ASSERT_EQ(::stat(In("run.sh").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// The set line doubles the percent sign and cmd stores a single one. Expanding %AddParams% later
// does not scan the value again, so the encoder gets "50%".
TEST(ScriptBuilder, BatGroupsKeepTheirPercentSigns) {
    ScriptBuilder bat(ScriptKind::Bat);
    ParamGroups groups;
    groups.AddParams = "-vf \"drawtext=text=50%\"";
    bat.SetHeader("C:/ffmpeg.exe", groups);
    EXPECT_NE(bat.Text().find("set \"AddParams=-vf \"drawtext=text=50%%\"\"\r\n"), std::string::npos);
}

// cmd switches between quoted and unquoted at every double quote, and the one that opens the set
// argument counts as the first. So "a&calc" is quoted and needs no caret. In -vf "a|b" -x >y the
// group's first quote ends the quoting, which gives "^|", and its second one starts it again,
// which leaves ">" alone. After an odd quote the rest is unquoted, so "^(" becomes "^^^(".
TEST(ScriptBuilder, BatSetLinesRunNoCommand) {
    // The value cmd stores is the group itself; no "&", "|", "<" or ">" acts
    // at the set line, also after an odd double quote.
    struct Case {
        const char* group;
        const char* line;
    } cases[] = {
        {"-metadata title=a&calc", "set \"AddParams=-metadata title=a&calc\""},
        {"-vf \"a|b\" -x >y", "set \"AddParams=-vf \"a^|b\" -x >y\""},
        {"-vf \"a&b", "set \"AddParams=-vf \"a^&b\""},
        {"-i x\" ^(<z>)", "set \"AddParams=-i x\" ^^^(^<z^>^)\""},
    };
    for (const Case& c : cases) {
        ScriptBuilder bat(ScriptKind::Bat);
        ParamGroups groups;
        groups.AddParams = c.group;
        bat.SetHeader("C:/ffmpeg.exe", groups);
        EXPECT_NE(bat.Text().find(std::string(c.line) + "\r\n"), std::string::npos) << bat.Text();
    }
}

TEST(ScriptBuilder, BatPathsCannotHoldADoubleQuote) {
    EXPECT_TRUE(ScriptCanHoldPath("/a/\"b\".avi", ScriptKind::Sh));
    EXPECT_FALSE(ScriptCanHoldPath("/a/\"b\".avi", ScriptKind::Bat));
}

// One word with a blank in it changes the layout of the script: words are then stored one per line
// and IFS is set to a newline, so "title=My clip" stays whole when $AddParams is split.
// InputParams go through no variable; they are quoted word by word ahead of -i.
TEST(ScriptBuilder, ShellWordsWithBlanksAreSplitAtLineEnds) {
    ScriptBuilder sh(ScriptKind::Sh);
    ParamGroups groups;
    groups.InputParams = " -ss 90";
    groups.AddParams = "-metadata \"title=My clip\" -vf \"scale=320:-2\"";
    sh.SetHeader("/usr/bin/ffmpeg", groups);
    sh.AddFile("/in.avi", "/out.mp4");
    const std::string text = sh.Text();
    EXPECT_NE(text.find("IFS='\n'\n"), std::string::npos);
    EXPECT_NE(text.find("AddParams='-metadata\ntitle=My clip\n-vf\nscale=320:-2'\n"), std::string::npos);
    EXPECT_NE(text.find("\"$ffmpeg\" -y '-ss' '90' -i '/in.avi' $VCodec"), std::string::npos);
    // The extension is matched without regard to case and only on the file name, not on a folder
    // called "a.sh". A name with no extension counts as a batch file.
    EXPECT_EQ(ScriptKindFor("/a/RUN.SH"), ScriptKind::Sh);
    EXPECT_EQ(ScriptKindFor("/a.sh/run.bat"), ScriptKind::Bat);
    EXPECT_EQ(ScriptKindFor("/a/run"), ScriptKind::Bat);
}

TEST_F(ScriptRun, ShellScriptHandsTheEncoderTheWordsOfARun) {
    // Run by sh, the script must give the encoder exactly the arguments of a
    // run: names full of shell syntax, a leading "-", an empty word, words with
    // blanks, glob characters.
    AddRow("-it's \"$HOME\" `x` 50% !^&;*.avi");
    rq.EncoderPath = FAKE_ENCODER_PATH;
    // sh collapses runs of newlines when it splits at them, so the empty word is the one most
    // easily lost. The two blanks in "a  b" and the "*" show whether splitting or globbing alters
    // a word.
    rq.Settings.AdditionalParams = {"-metadata \"\" -metadata \"title=a  b\" -vf scale=*:-2"};
    rq.Settings.TimeLimitStart = true;
    rq.Settings.TimeLimitSS = 5;
    rq.Dialect = EncoderDialect::Modern;
    Export("run.sh");

    // The expected words come from the same builder functions and the same request, so this
    // compares script and run with each other, not with a list typed by hand.
    const BuilderInput input{
        &rq.Settings, rq.ResolutionItems, rq.VolumeEnabled, rq.DecimalSep, rq.Dialect, rq.Lang, nullptr};
    std::vector<std::string> expected;
    for (std::string& arg : BuildConversionArgs(BuildParamGroups(input), In(rq.Rows[0].Rec.VideoFile),
                                                In("-it's \"$HOME\" `x` 50% !^&;*.mp4")))
        expected.push_back(std::move(arg));

    ::setenv("FAKE_ENCODER_SCRIPT", "--args", 1);
    LineList lines;
    // stdin is /dev/null: the closing "read" meets its end at once.
    RunConsoleApp("/bin/sh", {In("run.sh")}, &lines, {});
    ::unsetenv("FAKE_ENCODER_SCRIPT");
    std::vector<std::string> got(lines.Lines().begin(), lines.Lines().end());
    // The closing prompt and the final empty line follow the arguments.
    ASSERT_GE(got.size(), expected.size());
    // The check above makes sure this only cuts lines off. Growing the list would add empty
    // strings, which could pass for empty arguments.
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
}
