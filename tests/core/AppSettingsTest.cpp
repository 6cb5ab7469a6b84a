/*
 * Checks how application settings travel between AppSettings and TAppParams in memory and the INI
 * file on disk, and what loading does with missing, odd or out-of-range values. Tests use a fresh
 * temporary directory for the files they write, and most write an INI text, load it over known
 * starting values and compare the result. Loading changes both objects: window and form state goes
 * to AppSettings, while language, encoder file, dialect and files at once go to TAppParams. The
 * starting values therefore matter, since for most keys a missing entry keeps them. Further tests
 * cover the memory figures that limit parallel encodes, and saving at close when a file cannot be
 * written.
 */
#include "settings/AppSettings.h"

#include "settings/Profiles.h"
#include "support/IniFile.h"
#include "text/LangSettings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cw {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// Loading checks the window position against this size, so the limits in ValuesAreLimited are tied
// to 1920 and 1080. Changing it means working those cases out again.
const ScreenSize kScreen{1920, 1080};

// Puts the paths inside the test's own directory, so no real settings are touched. The profiles
// directory is only named here, not created; a test that writes the last-session profile has to
// call CreateDataDirs first. The bare name "ffmpeg" is also the default that loading falls back
// to.
TAppParams ParamsIn(const TempDir& dir) {
    TAppParams p;
    p.EncoderFile = "ffmpeg";
    p.AppDir = dir.Path();
    p.DataDir = dir.Path();
    p.IniFile = dir.File("clipwright.ini");
    p.ProfilesDir = dir.File("profiles");
    p.LastProfileFile = dir.File("profiles/__Last.ini");
    return p;
}

// Sets values that differ from the defaults written out in KeysInTheirOrder, so a key lost in
// saving or loading shows up as an inequality. Maximized stays off, because a maximized save
// leaves the geometry out and Left to Height could not make the round trip.
AppSettings Changed(const TempDir& dir) {
    AppSettings s;
    s.Left = -40;
    s.Top = 30;
    s.Width = 1000;
    s.Height = 700;
    s.OutputFormat = 3;
    s.BottomPanelVisible = false;
    s.OutputExists = 2;
    s.AfterConversion = 1;
    s.OutIn = false;
    // The blanks at both ends are part of the path and have to survive the round trip; trimming
    // the value on load would make SavedSettingsLoadBack fail.
    s.OutDir = " /media/out dir ";
    s.ColumnWidths = {10, 20, 30, 40, 50};
    s.GridLines = false;
    // Must be a directory that exists, since loading ignores a LastDir that is gone and would
    // leave the old value in place.
    s.LastDir = dir.Path();
    return s;
}

TEST(AppSettingsTest, KeysInTheirOrder) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    AppSettings s;
    s.OutDir = "/home/u/out";
    s.LastDir = "/home/u/videos";
    SaveSettingsToIni(p.IniFile, s, p);
    // The whole file is compared, so a renamed, moved or added key fails here. Apart from the two
    // directories set above, these lines also record the starting values: switches are written as
    // 0 or 1, and lvColumn counts from 1 although ColumnWidths is a list counted from 0.
    EXPECT_EQ(ReadText(p.IniFile), "[MAIN]\n"
                                   "Language=EN\n"
                                   "ffmpeg=ffmpeg\n"
                                   "Maximized=0\n"
                                   "Left=256\n"
                                   "Top=115\n"
                                   "Width=786\n"
                                   "Height=600\n"
                                   "OutputFormat=0\n"
                                   "BottomPanelVisible=1\n"
                                   "cbOutputExists=0\n"
                                   "cbAfterConversion=0\n"
                                   "OutIn=1\n"
                                   "OutDir=/home/u/out\n"
                                   "lvColumn1=42\n"
                                   "lvColumn2=260\n"
                                   "lvColumn3=285\n"
                                   "lvColumn4=65\n"
                                   "lvColumn5=90\n"
                                   "GridLines=1\n"
                                   "LastDir=/home/u/videos\n"
                                   "EncoderDialect=auto\n"
                                   "FilesAtOnce=1\n"
                                   "KeepFolderStructure=1\n"
                                   "SkipConverted=0\n");
}

// While the window is maximized its size is that of the screen, so saving it would lose the size
// to restore to. The save must leave the four geometry keys as they already are in the file.
TEST(AppSettingsTest, MaximizedKeepsTheLastNormalGeometry) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    AppSettings maximized;
    maximized.Maximized = true;
    maximized.Left = 0;
    maximized.Width = 1920;
    // A first close while maximized writes no geometry at all.
    SaveSettingsToIni(p.IniFile, maximized, p);
    const std::string fresh = ReadText(p.IniFile);
    EXPECT_EQ(fresh.find("Left="), std::string::npos);
    EXPECT_EQ(fresh.find("Width="), std::string::npos);
    // Maximized directly followed by OutputFormat also proves that Top and Height are absent,
    // which the two searches above do not look at.
    EXPECT_NE(fresh.find("Language=EN\nffmpeg=ffmpeg\nMaximized=1\nOutputFormat=0\n"), std::string::npos)
        << fresh;

    AppSettings normal;
    normal.Left = 100;
    normal.Top = 50;
    normal.Width = 900;
    normal.Height = 600;
    SaveSettingsToIni(p.IniFile, normal, p);
    // The order matters: the normal save writes 100, 50, 900 and 600, and this one must change
    // Maximized without touching them. Had it written its own geometry, the load below would give
    // Left 0 and Width 1920.
    SaveSettingsToIni(p.IniFile, maximized, p);

    AppSettings loaded;
    ASSERT_TRUE(LoadSettingsFromIni(p.IniFile, loaded, p, kScreen));
    EXPECT_TRUE(loaded.Maximized);
    EXPECT_EQ(loaded.Left, 100);
    EXPECT_EQ(loaded.Top, 50);
    EXPECT_EQ(loaded.Width, 900);
    EXPECT_EQ(loaded.Height, 600);
}

TEST(AppSettingsTest, SavedSettingsLoadBack) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    const std::string encoder = dir.File("my ffmpeg");
    // The file has to exist, though it may be empty: a key that names nothing is replaced by the
    // default encoder on load. The blank in its name checks that the path is read back whole.
    WriteText(encoder, "");
    p.EncoderFile = encoder;
    p.LangPolish = true;
    p.EncoderDialect = DialectSetting::Legacy;
    SaveSettingsToIni(p.IniFile, Changed(dir), p);

    // Fresh parameters, so that Polish, the encoder path and the Legacy dialect can only have come
    // from the file and not from the object that was saved.
    TAppParams loadedParams = ParamsIn(dir);
    AppSettings loaded;
    ASSERT_TRUE(LoadSettingsFromIni(p.IniFile, loaded, loadedParams, kScreen));
    EXPECT_EQ(loaded, Changed(dir));
    EXPECT_TRUE(loadedParams.LangPolish);
    EXPECT_EQ(loadedParams.EncoderFile, encoder);
    EXPECT_EQ(loadedParams.EncoderDialect, DialectSetting::Legacy);
}

// Key and value are matched without regard to case, as "encoderdialect=LEGACY" shows. A word that
// is not known, such as "svn", gives Auto.
TEST(AppSettingsTest, EncoderDialectKey) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    AppSettings s;
    for (const auto& [text, setting] : std::vector<std::pair<std::string, DialectSetting>>{
             {"EncoderDialect=Modern", DialectSetting::Modern},
             {"encoderdialect=LEGACY", DialectSetting::Legacy},
             {"EncoderDialect=svn", DialectSetting::Auto},
             {"EncoderDialect=auto", DialectSetting::Auto}}) {
        SCOPED_TRACE(text);
        WriteText(p.IniFile, "[MAIN]\n" + text + "\n");
        // Starting from Legacy shows that an unknown word really sets Auto; if it were skipped
        // like a missing key, the "svn" case would end as Legacy.
        p.EncoderDialect = DialectSetting::Legacy;
        LoadSettingsFromIni(p.IniFile, s, p, kScreen);
        EXPECT_EQ(p.EncoderDialect, setting);
    }
    // A missing key keeps the current choice.
    WriteText(p.IniFile, "[MAIN]\n");
    p.EncoderDialect = DialectSetting::Modern;
    LoadSettingsFromIni(p.IniFile, s, p, kScreen);
    EXPECT_EQ(p.EncoderDialect, DialectSetting::Modern);
}

// A present key always decides: 0, -3 and "many" all become 1, not the current 6. "Auto" is
// accepted with blanks around it and in other case. The empty text stands for a file without the
// key, where 6 stays.
TEST(AppSettingsTest, FilesAtOnceKey) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    AppSettings s;
    for (const auto& [text, setting] :
         std::vector<std::pair<std::string, int>>{{"FilesAtOnce=4", 4},
                                                  {"FilesAtOnce= Auto ", kFilesAtOnceAuto},
                                                  {"FilesAtOnce=0", 1},
                                                  {"FilesAtOnce=-3", 1},
                                                  {"FilesAtOnce=many", 1},
                                                  {"", 6}}) {
        SCOPED_TRACE(text);
        WriteText(p.IniFile, "[MAIN]\n" + text + "\n");
        p.FilesAtOnce = 6; // a missing key keeps the current choice
        LoadSettingsFromIni(p.IniFile, s, p, kScreen);
        EXPECT_EQ(p.FilesAtOnce, setting);
    }
    // The automatic choice is written as the word "auto" and not as the number behind the
    // constant, so the file does not depend on that number.
    p.FilesAtOnce = kFilesAtOnceAuto;
    SaveSettingsToIni(p.IniFile, s, p);
    EXPECT_NE(ReadText(p.IniFile).find("FilesAtOnce=auto\n"), std::string::npos);
}

TEST(AppSettingsTest, FilesAtOnceAutoRule) {
    // Auto is every core, whatever the format; a number never above the cores.
    EXPECT_EQ(ResolveFilesAtOnce(kFilesAtOnceAuto, 15), 15);
    EXPECT_EQ(ResolveFilesAtOnce(kFilesAtOnceAuto, 2), 2);
    // A core count of 0 must still give one encode, or nothing would ever be started.
    EXPECT_EQ(ResolveFilesAtOnce(kFilesAtOnceAuto, 0), 1);
    EXPECT_EQ(ResolveFilesAtOnce(1, 15), 1);
    EXPECT_EQ(ResolveFilesAtOnce(32, 15), 15);
    EXPECT_GE(ProcessorCount(), 1);

    // Unless memory holds fewer encodes of the output's size.
    struct Case {
        const char* name;
        int format;
        int64_t pixels; // 0: the source's size, not known
        int cores;
        int64_t memoryMB; // below 0: unknown
        int expected;
    };
    // The expected count is memory divided by the cost of one encode, rounded down, then held
    // between 1 and the cores. For H.264 at 1080p one encode costs 912 MB: 8000 / 912 is 8.77, so
    // 8 of 15 cores are used. At 720p it costs 485 MB: 4000 MB would hold 8, but two cores allow
    // 2, and 700 MB holds 1. With 10 MB the division gives 0 and the result is still 1.
    const Case cases[] = {
        {.name = "memory unknown",
         .format = kFormatMp4H264,
         .pixels = 0,
         .cores = 15,
         .memoryMB = -1,
         .expected = 15},
        {.name = "1080p, plenty",
         .format = kFormatMp4H264,
         .pixels = 1920 * 1080,
         .cores = 15,
         .memoryMB = 32000,
         .expected = 15},
        {.name = "1080p, 8 GB",
         .format = kFormatMp4H264,
         .pixels = 1920 * 1080,
         .cores = 15,
         .memoryMB = 8000,
         .expected = 8},
        {.name = "size unknown counts as 1080p",
         .format = kFormatM4vH264,
         .pixels = 0,
         .cores = 15,
         .memoryMB = 4000,
         .expected = 4},
        {.name = "720p on two cores",
         .format = kFormatMp4H264,
         .pixels = 1280 * 720,
         .cores = 2,
         .memoryMB = 4000,
         .expected = 2},
        {.name = "720p, room for one",
         .format = kFormatMp4H264,
         .pixels = 1280 * 720,
         .cores = 2,
         .memoryMB = 700,
         .expected = 1},
        {.name = "not even one fits",
         .format = kFormatMp4H264,
         .pixels = 1920 * 1080,
         .cores = 8,
         .memoryMB = 10,
         .expected = 1},
        {.name = "MPEG-4 720p",
         .format = kFormatMovMpeg4,
         .pixels = 1280 * 720,
         .cores = 15,
         .memoryMB = 1000,
         .expected = 6},
        {.name = "QVGA H.264",
         .format = kFormatMp4H264,
         .pixels = 320 * 240,
         .cores = 15,
         .memoryMB = 1000,
         .expected = 5},
        {.name = "sound",
         .format = kFormatWav,
         .pixels = 1920 * 1080,
         .cores = 8,
         .memoryMB = 200,
         .expected = 3},
        {.name = "sound, plenty",
         .format = kFormatMp3,
         .pixels = 0,
         .cores = 15,
         .memoryMB = 4000,
         .expected = 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodesMemoryHolds(c.cores, c.memoryMB, EncodeMemoryMB(c.format, c.pixels)), c.expected)
            << c.name;
    // The figures measured, exactly at the sizes measured.
    EXPECT_EQ(EncodeMemoryMB(kFormatMp4H264, 1280 * 720), 485);
    EXPECT_EQ(EncodeMemoryMB(kFormatMp4H264, 1920 * 1080), 912);
    // The cost depends on the codec as well as on the size: MPEG-4 needs 234 MB where H.264 needs
    // 912 MB for the same picture.
    EXPECT_EQ(EncodeMemoryMB(kFormatMp4Mpeg4, 1920 * 1080), 234);
    // One more encode beside those running: exactly full still fits.
    EXPECT_TRUE(MemoryHoldsAnother(1000, 515, 485));
    // The arguments are the memory, what is in use and what one more encode needs. Above, 515 +
    // 485 is exactly 1000 and fits; here the sum is 1001 and does not.
    EXPECT_FALSE(MemoryHoldsAnother(1000, 516, 485));
    // Memory below 0 means unknown, and then no amount in use holds an encode back.
    EXPECT_TRUE(MemoryHoldsAnother(-1, 1 << 30, 912));
}

TEST(AppSettingsTest, AvailableMemoryFromTheSystemsTexts) {
    // The wanted line is MemAvailable: 8388608 kB / 1024 is 8192 MB. The total and free lines
    // carry other numbers, so picking the wrong one would be noticed.
    const std::string meminfo =
        "MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    8388608 kB\n";
    const std::string gib = std::to_string(1024LL * 1024 * 1024);
    struct Case {
        const char* name;
        std::string meminfo;
        // One entry for each group level, the nearest first, with the limit and the present use as
        // texts in bytes.
        std::vector<CgroupMemory> levels;
        int64_t expectedMB;
    };
    // A level's room is its limit less its use, and the smallest room of all levels and meminfo
    // wins. For "a parent's limit counts" that is 1073741824 - 536870912 bytes, or 512 MB,
    // although the levels around it say "max". An empty use counts as 0. Use above the limit gives
    // 0 and not a negative number, because -1 means that nothing could be read.
    const Case cases[] = {
        {"meminfo alone", meminfo, {}, 8192},
        {"no limit in the group", meminfo, {{"max\n", "123456\n"}}, 8192},
        {"the group's limit less its use", meminfo, {{"2147483648\n", gib + "\n"}}, 1024},
        {"a parent's limit counts", meminfo, {{"max", "5"}, {gib, "536870912"}, {"max", ""}}, 512},
        {"the nearer, smaller room wins", meminfo, {{gib, "0"}, {"4294967296", "0"}}, 1024},
        {"use above the limit leaves none", meminfo, {{gib, "2147483648"}}, 0},
        {"no meminfo, a limit", "", {{"4294967296", ""}}, 4096},
        {"garbage", "MemAvailable: lots\n", {{"-5", "x"}, {"", ""}}, -1},
        {"nothing", "", {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvailableMemoryFrom(c.meminfo, c.levels), c.expectedMB) << c.name;

    // The environment stands for the system where set; the budget keeps a quarter back.
    ::setenv("CLIPWRIGHT_MEMORY_MB", "2000", 1);
    // The variable belongs to the whole process, so it has to be removed at the end of the test;
    // otherwise later tests in the same run would see it too. Below, the text "two" is not a
    // number and the system's figure is used instead.
    EXPECT_EQ(AvailableMemoryMB(), 2000);
    EXPECT_EQ(EncoderMemoryBudgetMB(), 1500);
    ::setenv("CLIPWRIGHT_MEMORY_MB", "two", 1);
    // The system's own figure (read twice, so it may move a little in between).
    EXPECT_NEAR(static_cast<double>(AvailableMemoryMB()), static_cast<double>(SystemAvailableMemoryMB()),
                512);
    ::unsetenv("CLIPWRIGHT_MEMORY_MB");
    EXPECT_GT(SystemAvailableMemoryMB(), 0); // this machine says
}

TEST(AppSettingsTest, MissingKeysKeepTheCurrentValues) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    AppSettings s = Changed(dir);
    // Without a file the load reports false and leaves the settings exactly as they were.
    EXPECT_FALSE(LoadSettingsFromIni(p.IniFile, s, p, kScreen));
    EXPECT_EQ(s, Changed(dir));

    // Section and key names match in any case: "[Main]" and "language" are found as well.
    WriteText(p.IniFile, "[Main]\nlanguage=PL\n");
    p.LangPolish = false;
    ASSERT_TRUE(LoadSettingsFromIni(p.IniFile, s, p, kScreen));
    EXPECT_TRUE(p.LangPolish);
    AppSettings expected = Changed(dir);
    expected.BottomPanelVisible = true; // its default is "shown", not the current state
    EXPECT_EQ(s, expected);
}

TEST(AppSettingsTest, ValuesAreLimited) {
    struct Case {
        const char* text;
        // What the settings must hold after loading. A position off the screen becomes 0: Left may
        // be 1920 and Top 1080, but 1081 is too far. Text that is no number keeps the current 7
        // and 8. OutputFormat is pulled to the nearest end, 12 to kFormatLast and -3 to 0, while a
        // list index out of range becomes -1, meaning no selection.
        int left, top, outputFormat, outputExists, afterConversion;
    };
    // The current values before loading: left 7, top 8, format 3, lists 1 and 1.
    const std::vector<Case> cases = {
        {"Left=5000\nTop=-20", 0, 0, 3, 1, 1},
        {"Left=-1500\nTop=1080", -1500, 1080, 3, 1, 1},
        {"Left=-1921\nTop=1081", 0, 0, 3, 1, 1},
        {"Left=1920\nTop=0", 1920, 0, 3, 1, 1},
        {"Left=abc\nTop=", 7, 8, 3, 1, 1},
        {"OutputFormat=12\ncbOutputExists=5\ncbAfterConversion=2", 7, 8, kFormatLast, -1, 2},
        {"OutputFormat=-3\ncbOutputExists=-1\ncbAfterConversion=3", 7, 8, 0, -1, -1},
    };
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(p.IniFile, std::string("[MAIN]\n") + c.text + "\n");
        // New settings for each case, so that a value kept from the start cannot be confused with
        // one left by the case before.
        AppSettings s;
        s.Left = 7;
        s.Top = 8;
        s.OutputFormat = 3;
        s.OutputExists = 1;
        s.AfterConversion = 1;
        LoadSettingsFromIni(p.IniFile, s, p, kScreen);
        EXPECT_EQ(s.Left, c.left);
        EXPECT_EQ(s.Top, c.top);
        EXPECT_EQ(s.OutputFormat, c.outputFormat);
        EXPECT_EQ(s.OutputExists, c.outputExists);
        EXPECT_EQ(s.AfterConversion, c.afterConversion);
    }
}

// Unlike the key, the value is compared with its case: "PL" is Polish, also with blanks around it,
// and "pl" is not. A file without the key means English and does not keep the current language.
TEST(AppSettingsTest, LanguageKey) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    for (const auto& [text, polish] : std::vector<std::pair<std::string, bool>>{{"Language=PL", true},
                                                                                {"Language=pl", false},
                                                                                {"Language=EN", false},
                                                                                {"", false},
                                                                                {"Language= PL ", true}}) {
        SCOPED_TRACE(text);
        WriteText(p.IniFile, "[MAIN]\n" + text + "\n");
        // Starts from the opposite of the expected result, so every case has to change the flag,
        // the one without a key included.
        p.LangPolish = !polish;
        AppSettings s;
        LoadSettingsFromIni(p.IniFile, s, p, kScreen);
        EXPECT_EQ(p.LangPolish, polish);
    }
}

TEST(AppSettingsTest, LocaleDecidesOnlyWithoutASettingsFile) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    DecideStartLanguage(p, true);
    EXPECT_TRUE(p.LangPolish);
    DecideStartLanguage(p, false);
    EXPECT_FALSE(p.LangPolish);
    // Even an empty settings file counts as present; from then on the locale passed in no longer
    // changes the language.
    WriteText(p.IniFile, "");
    p.LangPolish = false;
    DecideStartLanguage(p, true);
    EXPECT_FALSE(p.LangPolish);
}

TEST(AppSettingsTest, EncoderOverride) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    const std::string encoder = dir.File("other-ffmpeg");
    WriteText(encoder, "");

    WriteText(p.IniFile, "[MAIN]\nffmpeg=" + encoder + "\n");
    AppSettings s;
    LoadSettingsFromIni(p.IniFile, s, p, kScreen);
    EXPECT_EQ(p.EncoderFile, encoder);

    // No key keeps the current encoder file.
    WriteText(p.IniFile, "[MAIN]\n");
    // The parameters are carried over from the load before, so the path found there is the current
    // one that must be kept.
    LoadSettingsFromIni(p.IniFile, s, p, kScreen);
    EXPECT_EQ(p.EncoderFile, encoder);

    // A key naming nothing falls back to the default, which the next close writes.
    WriteText(p.IniFile, "[MAIN]\nffmpeg=" + dir.File("gone") + "\n");
    LoadSettingsFromIni(p.IniFile, s, p, kScreen);
    EXPECT_EQ(p.EncoderFile, "ffmpeg");
    SaveSettingsToIni(p.IniFile, s, p);
    // Shows that the stale path is really replaced in the file, and not only in memory.
    EXPECT_EQ(IniFile(p.IniFile).ReadString("MAIN", "ffmpeg", ""), "ffmpeg");
}

TEST(AppSettingsTest, LastDirOnlyWhenItExists) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    std::filesystem::create_directory(dir.File("videos"));
    AppSettings s;
    s.LastDir = "/start";
    WriteText(p.IniFile, "[MAIN]\nLastDir=" + dir.File("videos") + "\n");
    LoadSettingsFromIni(p.IniFile, s, p, kScreen);
    EXPECT_EQ(s.LastDir, dir.File("videos"));
    // The second load reads the same INI text; only the directory is gone, so the difference in
    // the result comes from the check on disk.
    std::filesystem::remove(dir.File("videos"));
    s.LastDir = "/start";
    LoadSettingsFromIni(p.IniFile, s, p, kScreen);
    EXPECT_EQ(s.LastDir, "/start");
}

TEST(AppSettingsTest, HostileSettingsFilesLoadWithoutHarm) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(99);
    std::string garbage(300000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() & 0xFF);
    std::string huge;
    while (huge.size() < 10 * 1024 * 1024)
        huge += "[MAIN]\nOutputFormat=" + std::to_string(huge.size()) +
                "\nLeft=" + std::to_string(huge.size()) + "\n";
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    for (const auto& [name, text] : std::vector<std::pair<const char*, std::string>>{
             {"empty", ""},
             {"binary garbage", garbage},
             {"10 MB", huge},
             {"duplicates", "[MAIN]\nOutputFormat=2\nOutputFormat=5\n[main]\nOutputFormat=6\nLeft=900\n"}}) {
        SCOPED_TRACE(name);
        WriteText(p.IniFile, text);
        AppSettings s;
        // A file that can be read loads with success whatever it contains, so the ranges below are
        // what protects the rest of the program from its values.
        ASSERT_TRUE(LoadSettingsFromIni(p.IniFile, s, p, kScreen));
        EXPECT_GE(s.OutputFormat, 0);
        EXPECT_LE(s.OutputFormat, 7);
        EXPECT_LE(s.Left, kScreen.Width);
        EXPECT_GE(s.OutputExists, -1);
        EXPECT_LT(s.OutputExists, 3);
        SaveSettingsToIni(p.IniFile, s, p);
        AppSettings again;
        LoadSettingsFromIni(p.IniFile, again, p, kScreen);
        // Saving into such a file has to change the very entry that loading reads. With
        // duplicates, writing to a later one would leave the first in force and this comparison
        // would fail.
        EXPECT_EQ(again, s);
    }
    WriteText(p.IniFile, "[MAIN]\nOutputFormat=2\nOutputFormat=5\n[main]\nOutputFormat=6\nLeft=900\n");
    AppSettings s;
    LoadSettingsFromIni(p.IniFile, s, p, kScreen);
    // The first of several equal keys wins, so 2 and not 5. The second "[main]" section is not
    // merged into the first, which is why Left stays at its default of 256.
    EXPECT_EQ(s.OutputFormat, 2);
    EXPECT_EQ(s.Left, 256);
}

TEST(AppSettingsTest, DataDirsAreCreatedAtStart) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    // Two levels that do not exist yet, so the parent directories must be created along with the
    // profiles directory.
    p.DataDir = dir.File("config/clipwright");
    p.ProfilesDir = p.DataDir + "/profiles";
    CreateDataDirs(p);
    EXPECT_TRUE(std::filesystem::is_directory(p.ProfilesDir));
    CreateDataDirs(p); // and again, when they are there
    EXPECT_TRUE(std::filesystem::is_directory(p.ProfilesDir));
}

TEST(AppSettingsTest, ClosingNeverLosesThePreviousFiles) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    CreateDataDirs(p);
    EncoderSettings encoder;
    encoder.OutputFormat = 4;
    ASSERT_TRUE(SaveSettingsAndLastProfile(p, AppSettings{}, encoder));

    // A read-only settings file stays as it was; the last-session profile is still written.
    const std::string before = ReadText(p.IniFile);
    ::chmod(p.IniFile.c_str(), 0444);
    encoder.OutputFormat = 5;
    AppSettings changed = Changed(dir);
    // The result is false as soon as one of the two files fails, but the other must still be
    // written. The profile below therefore holds the new format 5, while the settings file keeps
    // its old text.
    EXPECT_FALSE(SaveSettingsAndLastProfile(p, changed, encoder));
    EXPECT_EQ(ReadText(p.IniFile), before);
    EXPECT_EQ(IniFile(p.LastProfileFile).ReadInteger("VIDEO", "OutputFormat", -1), 5);
    ::chmod(p.IniFile.c_str(), 0644);

    // A directory that takes no new file: both old files survive whole.
    const std::string profileBefore = ReadText(p.LastProfileFile);
    ::chmod(dir.Path().c_str(), 0555);
    ::chmod(p.ProfilesDir.c_str(), 0555);
    // (The system lets a privileged user write anyway; a directory in the
    // way of the temporary file fails for everybody.)
    std::filesystem::create_directory(p.IniFile + ".tmp-" + std::to_string(::getpid()));
    std::filesystem::create_directory(p.LastProfileFile + ".tmp-" + std::to_string(::getpid()));
    encoder.OutputFormat = 6;
    EXPECT_FALSE(SaveSettingsAndLastProfile(p, changed, encoder));
    EXPECT_EQ(ReadText(p.IniFile), before);
    EXPECT_EQ(ReadText(p.LastProfileFile), profileBefore);
}

TEST(AppSettingsTest, FifosInPlaceOfTheFilesAreLeftAlone) {
    TempDir dir;
    TAppParams p = ParamsIn(dir);
    CreateDataDirs(p);
    ASSERT_EQ(::mkfifo(p.IniFile.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(p.LastProfileFile.c_str(), 0644), 0);
    // Both paths are reported, the settings file before the profile.
    EXPECT_EQ(SettingsFilesNotRegular(p), (std::vector<std::string>{p.IniFile, p.LastProfileFile}));
    // Neither load nor save waits for a writer that never comes; both refuse.
    auto work = std::async(std::launch::async, [&] {
        AppSettings s;
        EXPECT_FALSE(LoadSettingsFromIni(p.IniFile, s, p, kScreen));
        EncoderSettings encoder;
        EXPECT_FALSE(LoadProfile(p.LastProfileFile, encoder));
        EXPECT_FALSE(SaveSettingsAndLastProfile(p, Changed(dir), encoder));
    });
    // Opening a FIFO to read normally blocks until a writer comes, so the work runs in its own
    // thread and gets ten seconds. If it is stuck, opening each FIFO for reading and writing and
    // closing it again wakes the thread. Without that, the wait below would hang the whole test
    // run.
    if (work.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "blocked on a FIFO";
        for (const std::string* fifo : {&p.IniFile, &p.LastProfileFile})
            ::close(::open(fifo->c_str(), O_RDWR | O_NONBLOCK));
    }
    work.wait();
    struct stat st {};
    for (const std::string* fifo : {&p.IniFile, &p.LastProfileFile}) {
        // Looks at the path itself with lstat: a save that replaced the FIFO by a regular file
        // would be found here.
        ASSERT_EQ(::lstat(fifo->c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << *fifo;
    }
    EXPECT_NE(
        NotRegularSettingsFileText(Language::English, "/x/clipwright.ini").find("\"/x/clipwright.ini\""),
        std::string::npos);
}

} // namespace
} // namespace cw
