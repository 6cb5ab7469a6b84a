/*
 * Checks how an encoder's version text is turned into a Legacy or Modern dialect, and how that
 * answer is remembered. ReadEncoderVersion runs the program and returns its text, DetectDialect
 * classifies the text, and ResolveDialect joins the two with the user's setting and a cache. The
 * reader is passed in as a callback, so most tests hand over a lambda that counts its calls and
 * starts no process. The cache outlives a single call: ForgetEncoderDialects empties it, after
 * which an optional record file can still supply the answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

#include "conversion/EncoderDialect.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// The execute bits matter: ReadEncoderVersion gets no text from a file without them, as the
// "plain" file further down shows.
std::string MakeScript(const test::TempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(EncoderDialect, DetectDialectFromVersionOutput) {
    struct Case {
        const char* Name;
        const char* Output;
        EncoderDialect Expected;
    };
    // The rows pin the order of the rules. A 0.x release is Legacy whatever its libavcodec: 0.8.5
    // reports 53 and is still Legacy. A git build has no release number, so libavcodec decides: 52
    // gives Legacy, 53 gives Modern. Text that yields neither falls back to Modern.
    const std::vector<Case> cases{
        {"today's release",
         "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers\n"
         "built with gcc 12\nlibavutil      57. 28.100 / 57. 28.100\nlibavcodec     59. 37.100 / 59. "
         "37.100\n",
         EncoderDialect::Modern},
        {"SVN build",
         "FFmpeg version SVN-r14768, Copyright (c) 2000-2008 Fabrice Bellard, et al.\r\n"
         "  libavutil version: 49.7.0\r\n  libavcodec version: 51.62.0\r\n",
         EncoderDialect::Legacy},
        {"SVN build, first line only", "FFmpeg version SVN-r9102, Copyright", EncoderDialect::Legacy},
        {"0.x release with a newer libavcodec",
         "ffmpeg version 0.8.5, Copyright (c) 2000-2011\n"
         "  libavcodec    53.  8. 0 / 53.  8. 0\n",
         EncoderDialect::Legacy},
        {"0.x release tag", "ffmpeg version n0.11.1 Copyright", EncoderDialect::Legacy},
        {"10.0 is no 0.x release", "ffmpeg version 10.0 Copyright\nlibavcodec     61.  1.100 / 61.  1.100\n",
         EncoderDialect::Modern},
        {"git build with an old libavcodec",
         "ffmpeg version N-30000-gabcdef, Copyright\n  libavcodec     52. 72. 2 / 52. 72. 2\n",
         EncoderDialect::Legacy},
        {"git build with libavcodec 53",
         "ffmpeg version N-35000-g1234\n  libavcodec     53. 35. 0 / 53. 35. 0\n", EncoderDialect::Modern},
        {"release tag n4.4", "ffmpeg version n4.4 Copyright\nlibavcodec     58.134.100\n",
         EncoderDialect::Modern},
        {"static 2018 git build (FFmpeg 4.1)",
         "ffmpeg version N-47683-g0e8eb07980-static Copyright (c) 2000-2018 the FFmpeg developers\n"
         "built with gcc 6.3.0 (Debian 6.3.0-18+deb9u1) 20170516\n"
         "libavutil      56. 24.101 / 56. 24.101\nlibavcodec     58. 42.100 / 58. 42.100\n",
         EncoderDialect::Modern},
        {"empty output", "", EncoderDialect::Modern},
        {"garbage", "\x01\x02 not an encoder\n%%%\n", EncoderDialect::Modern},
        {"libavcodec without a number", "ffmpeg version X\nlibavcodec unknown\n", EncoderDialect::Modern},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, since all rows share one EXPECT line.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DetectDialect(c.Output), c.Expected);
    }
}

// Each setting must survive the trip to text and back. Reading is lenient: it ignores case and
// surrounding spaces, and text that names no setting becomes Auto, so a damaged value cannot force
// a dialect.
TEST(EncoderDialect, DialectSettingText) {
    for (DialectSetting s : {DialectSetting::Auto, DialectSetting::Legacy, DialectSetting::Modern})
        EXPECT_EQ(DialectSettingFromText(DialectSettingToText(s)), s);
    // STREQ compares the characters; EXPECT_EQ on C strings would compare the pointers.
    EXPECT_STREQ(DialectSettingToText(DialectSetting::Auto), "auto");
    EXPECT_STREQ(DialectSettingToText(DialectSetting::Legacy), "legacy");
    EXPECT_STREQ(DialectSettingToText(DialectSetting::Modern), "modern");
    EXPECT_EQ(DialectSettingFromText(" Legacy "), DialectSetting::Legacy);
    EXPECT_EQ(DialectSettingFromText("MODERN"), DialectSetting::Modern);
    EXPECT_EQ(DialectSettingFromText("2008"), DialectSetting::Auto);
    EXPECT_EQ(DialectSettingFromText(""), DialectSetting::Auto);
}

TEST(EncoderDialect, ResolveDialectReadsEachEncoderFileOnce) {
    test::TempDir dir;
    const std::string encoder = dir.Write("ffmpeg", "first build");
    int reads = 0;
    std::string answer = "FFmpeg version SVN-r14768\n";
    // Captures by reference, so assigning `answer` later changes what the next reading returns,
    // while `reads` shows whether a reading took place at all.
    const auto reader = [&](const std::string& path) {
        EXPECT_EQ(path, encoder);
        ++reads;
        return answer;
    };

    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader), EncoderDialect::Legacy);
    // Answered from the cache, so the count below stays at 1.
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader), EncoderDialect::Legacy);
    EXPECT_EQ(reads, 1);

    // A forced setting needs no reading and ignores the cache.
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Modern, reader), EncoderDialect::Modern);
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Legacy, reader), EncoderDialect::Legacy);
    EXPECT_EQ(reads, 1);

    // A replaced encoder file (other size) is read again.
    dir.Write("ffmpeg", "a newer build, longer");
    // The file grows from 11 to 21 bytes and the answer flips to Modern, so a stale cache entry
    // would show in the result as well as in the count.
    answer = "ffmpeg version 6.0\n";
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader), EncoderDialect::Modern);
    EXPECT_EQ(reads, 2);

    // Same size, new modification time: read again.
    dir.Write("ffmpeg", "a newer build, LONGER");
    // The time is moved by hand because two quick writes may get the same timestamp, and the size
    // is 21 bytes both times. Without the 5 seconds the change could go unnoticed.
    const auto later = std::filesystem::last_write_time(encoder) + std::chrono::seconds(5);
    std::filesystem::last_write_time(encoder, later);
    answer = "FFmpeg version SVN-r9000\n";
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader), EncoderDialect::Legacy);
    EXPECT_EQ(reads, 3);
}

TEST(EncoderDialect, ALaterStartOfTheProgramAsksNothingOfTheSameEncoder) {
    test::TempDir dir;
    const std::string encoder = dir.Write("ffmpeg", "a build");
    const std::string record = dir.File("settings/dialects.ini");
    // The folder has to exist before the first call, or the record could not be written; the last
    // step of this test uses a missing folder for just that case.
    std::filesystem::create_directory(dir.File("settings"));
    int reads = 0;
    std::string answer = "FFmpeg version SVN-r14768\n";
    const auto reader = [&](const std::string&) {
        ++reads;
        return answer;
    };
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader, record), EncoderDialect::Legacy);
    // Stands in for a program restart: the answer in memory is gone, so the next call can avoid a
    // reading only through the record file.
    ForgetEncoderDialects();
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader, record), EncoderDialect::Legacy);
    EXPECT_EQ(reads, 1);

    // Another file at the same path is asked again, and remembered in its place.
    dir.Write("ffmpeg", "a newer build, longer");
    answer = "ffmpeg version 7.1\n";
    ForgetEncoderDialects();
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader, record), EncoderDialect::Modern);
    ForgetEncoderDialects();
    // Comes from the rewritten record: two calls after the change add just one reading, from 1 to
    // 2.
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader, record), EncoderDialect::Modern);
    EXPECT_EQ(reads, 2);

    // A record that is garbage is not believed; one that cannot be written costs a question.
    dir.Write("settings/dialects.ini", std::string("[encoder-\x01]\ndialect=legacy\n\xff\xfe"));
    ForgetEncoderDialects();
    // The damaged record says legacy while the reader still says 7.1, so Modern together with a
    // third reading shows that the record was passed over.
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader, record), EncoderDialect::Modern);
    EXPECT_EQ(reads, 3);
    ForgetEncoderDialects();
    // The answer is still returned when it cannot be stored; the only price is the fourth reading.
    EXPECT_EQ(ResolveDialect(encoder, DialectSetting::Auto, reader, dir.File("no such folder/dialects.ini")),
              EncoderDialect::Modern);
    EXPECT_EQ(reads, 4);
}

TEST(EncoderDialect, ResolveDialectWithoutAnEncoder) {
    test::TempDir dir;
    int reads = 0;
    const auto reader = [&](const std::string&) {
        ++reads;
        return std::string();
    };
    // A missing file, an empty path and a directory all give Modern without calling the reader,
    // and a forced setting holds even with no file there.
    EXPECT_EQ(ResolveDialect(dir.File("none"), DialectSetting::Auto, reader), EncoderDialect::Modern);
    EXPECT_EQ(ResolveDialect("", DialectSetting::Auto, reader), EncoderDialect::Modern);
    EXPECT_EQ(ResolveDialect(dir.Path(), DialectSetting::Auto, reader), EncoderDialect::Modern);
    EXPECT_EQ(ResolveDialect(dir.File("none"), DialectSetting::Legacy, reader), EncoderDialect::Legacy);
    EXPECT_EQ(reads, 0);

    // An encoder that says nothing (one that never answers, cut off by the
    // time limit) is not asked again while the file stays the same.
    const std::string silent = dir.Write("silent", "x");
    EXPECT_EQ(ResolveDialect(silent, DialectSetting::Auto, reader), EncoderDialect::Modern);
    EXPECT_EQ(ResolveDialect(silent, DialectSetting::Auto, reader), EncoderDialect::Modern);
    EXPECT_EQ(reads, 1);
    // Made executable (only the change time moves): asked again.
    std::filesystem::permissions(silent, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // Size and modification time are unchanged here, so a cache that compared only those two would
    // keep the old answer and the count would stay at 1.
    EXPECT_EQ(ResolveDialect(silent, DialectSetting::Auto, reader), EncoderDialect::Modern);
    EXPECT_EQ(reads, 2);
}

TEST(EncoderDialect, ReadEncoderVersionRunsTheProgram) {
    const std::string real = ReadEncoderVersion(FFMPEG_PATH);
    // rfind with position 0 can match only at the start, which makes it a prefix test. The rest of
    // the banner differs from build to build. The test needs a working ffmpeg at FFMPEG_PATH.
    EXPECT_EQ(real.rfind("ffmpeg version ", 0), 0u) << real.substr(0, 200);
    EXPECT_EQ(DetectDialect(real), EncoderDialect::Modern);
    EXPECT_EQ(ResolveDialect(FFMPEG_PATH, DialectSetting::Auto, ReadEncoderVersion), EncoderDialect::Modern);

    test::TempDir dir;
    // Arguments arrive as given, and stderr is read as well as stdout.
    const std::string old =
        MakeScript(dir, "old ffmpeg",
                   "[ \"$1\" = -version ] || exit 1\necho 'FFmpeg version SVN-r14768, Copyright'\n"
                   "echo '  libavcodec version: 51.62.0' >&2\n");
    // The space in the script's name checks that the path is not split into words. The script
    // exits without output unless its first argument is -version, so getting the text also proves
    // the argument arrived.
    const std::string text = ReadEncoderVersion(old);
    EXPECT_EQ(text.rfind("FFmpeg version SVN-r14768, Copyright\n  libavcodec version: 51.62.0\n", 0), 0u)
        << text;
    EXPECT_EQ(ResolveDialect(old, DialectSetting::Auto, ReadEncoderVersion), EncoderDialect::Legacy);

    EXPECT_EQ(ReadEncoderVersion(dir.File("missing")), "");
    // The content would count as Legacy if it were taken for output, but the file must be run, not
    // read.
    const std::string notExecutable = dir.Write("plain", "ffmpeg version 0.5\n");
    EXPECT_EQ(ReadEncoderVersion(notExecutable), "");

    // A program that never stops talking is cut off, not waited for.
    const std::string chatty = MakeScript(dir, "chatty", "exec yes 'ffmpeg version 0.5'\n");
    const std::string flood = ReadEncoderVersion(chatty);
    // The limit is exact and ignores line ends: 65536 bytes hold 3449 lines of 19 bytes plus the
    // first 5 bytes of another.
    EXPECT_EQ(flood.size(), 64u * 1024u);
    EXPECT_EQ(flood.rfind("ffmpeg version 0.5\n", 0), 0u);
}

} // namespace
} // namespace cw
