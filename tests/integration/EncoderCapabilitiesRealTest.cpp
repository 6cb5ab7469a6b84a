/*
 * Runs against each encoder on the test list, one parameter apiece, and checks the capability
 * lists from two sides. The first test compares the lists with a table of known facts, then reads
 * them again through a cache file and requires an equal result without a second question to the
 * encoder. The second ignores the table: it runs small conversions and expects success exactly
 * where the lists name the part. What the process remembers is dropped before and after each test,
 * so one encoder's answer cannot stand in for the next one's.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "conversion/EncoderCapabilities.h"
#include "integration/support/MediaTools.h"
#include "support/TempDir.h"

namespace cw {
namespace {

using Names = std::set<std::string>;

// What each test encoder was seen to have and to lack (its own lists, and
// conversions that fail for the missing parts). The 7.1 build is the one
// with parts missing.
struct Facts {
    // Compared as a prefix, so it may stop before the part of the version text that varies; left
    // empty it would match any version.
    const char* VersionStart = "";
    // Each pair is names that must be listed and names that must not be. A name in neither set is
    // not checked, so the two full builds, which leave the No sets empty, are tested for presence
    // only.
    Names Muxers = {}, NoMuxers = {};
    Names Encoders = {}, NoEncoders = {};
    Names Demuxers = {}, NoDemuxers = {};
    Names Filters = {}, NoFilters = {};
};

const Names kAllMuxers{"ipod", "mp4", "mov", "mp3", "adts", "wav", "aiff"};
const Names kAllEncoders{"libx264", "mpeg4", "aac", "libmp3lame", "pcm_s16le", "pcm_s16be", "mov_text"};
const Names kAllDemuxers{"mpeg", "mpegts", "matroska", "mov", "avi", "wav", "aiff", "mp3", "aac"};
const Names kAllFilters{"scale", "setsar", "crop", "volume", "bwdif",
                        "yadif", "pad",    "fps",  "zscale", "tonemap"};

// Keyed by the encoder's test name and read with at(), which throws on an unknown key: an encoder
// added to the test list needs an entry here too.
const std::map<std::string, Facts>& KnownFacts() {
    static const std::map<std::string, Facts> facts{
        {"ffmpeg51",
         {.VersionStart = "ffmpeg version 5.1",
          .Muxers = kAllMuxers,
          .Encoders = kAllEncoders,
          .Demuxers = kAllDemuxers,
          .Filters = kAllFilters}},
        {"ffmpeg41",
         {.VersionStart = "ffmpeg version N-47683-",
          .Muxers = kAllMuxers,
          .Encoders = kAllEncoders,
          .Demuxers = kAllDemuxers,
          .Filters = kAllFilters}},
        {"ffmpeg71",
         {.VersionStart = "ffmpeg version n7.1 ",
          .Muxers = {"mp4", "mov", "mp3", "adts", "wav", "matroska", "mpegts", "avi", "null"},
          .NoMuxers = {"ipod", "aiff"},
          .Encoders = {"libx264", "aac", "libmp3lame", "pcm_s16le"},
          .NoEncoders = {"mpeg4", "mov_text", "pcm_s16be", "libopenh264"},
          .Demuxers = {"mpegts", "matroska", "mov", "mp4", "avi", "wav", "mp3", "aac"},
          .NoDemuxers = {"mpeg", "aiff"},
          .Filters = {"scale", "crop", "volume", "zscale", "tonemap"},
          .NoFilters = {"setsar", "bwdif", "yadif", "pad", "fps"}}},
    };
    return facts;
}

class RealCapabilities : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the bodies can take the binary for
        // granted.
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        ForgetEncoderCapabilities();
    }
    void TearDown() override { ForgetEncoderCapabilities(); }

    test::TempDir dir_;
};

TEST_P(RealCapabilities, ListsWhatTheEncoderHas) {
    const Facts& facts = KnownFacts().at(GetParam().Name);
    const std::string cacheFile = dir_.File("capabilities.ini");
    const EncoderCapabilities caps = GetEncoderCapabilities(GetParam().Path, cacheFile);
    ASSERT_TRUE(caps.Known);
    // rfind with position 0 can match only at the start: it gives 0 for a prefix and npos
    // otherwise.
    EXPECT_EQ(caps.Version.rfind(facts.VersionStart, 0), 0u) << caps.Version;
    auto check = [](const char* what, const Names& list, const Names& has, const Names& lacks) {
        for (const std::string& name : has)
            EXPECT_EQ(list.count(name), 1u) << what << " " << name << " missing";
        for (const std::string& name : lacks)
            EXPECT_EQ(list.count(name), 0u) << what << " " << name << " listed";
    };
    check("muxer", caps.Muxers, facts.Muxers, facts.NoMuxers);
    check("encoder", caps.Encoders, facts.Encoders, facts.NoEncoders);
    check("demuxer", caps.Demuxers, facts.Demuxers, facts.NoDemuxers);
    check("filter", caps.Filters, facts.Filters, facts.NoFilters);

    // A later start reads the same from the cache file.
    ForgetEncoderCapabilities();
    // The third argument takes the place of running the encoder. Were it called, the test would
    // fail; the forgetting just above matters because an answer still held in memory would hide an
    // unreadable cache file.
    const EncoderCapabilities again = GetEncoderCapabilities(
        GetParam().Path, cacheFile, [](const std::string&, const std::vector<std::string>&) {
            ADD_FAILURE() << "asked again";
            return std::string();
        });
    EXPECT_EQ(again, caps);
}

TEST_P(RealCapabilities, WhatTheListsLackTheEncoderCannotDo) {
    const EncoderCapabilities caps = GetEncoderCapabilities(GetParam().Path, "");
    ASSERT_TRUE(caps.Known);
    const std::string source = dir_.File("source.avi"); // MPEG-4 video, PCM sound
    test::ClipOptions clip;
    clip.Seconds = 0.5;
    test::MakeClip(source, clip);
    struct Case {
        const char* What;
        // Taken from the lists just read, not from the facts table, so the lists are measured
        // against what the binary does.
        bool Has;
        std::vector<std::string> Output; // the options after the input
    };
    // Each command is cut down to lean on the part in question: -vn or -an drops the other stream,
    // and the filter cases send raw video to the null muxer, so no real encoder or output file can
    // be the cause of a failure.
    const std::vector<Case> cases{
        {"muxer ipod", caps.HasMuxer("ipod"), {"-vn", "-c:a", "aac", "-f", "ipod", dir_.File("a.m4a")}},
        {"muxer aiff", caps.HasMuxer("aiff"), {"-vn", "-f", "aiff", dir_.File("a.aiff")}},
        {"encoder mpeg4",
         caps.HasEncoder("mpeg4"),
         {"-an", "-c:v", "mpeg4", "-f", "avi", dir_.File("v.avi")}},
        {"encoder libx264",
         caps.HasEncoder("libx264"),
         {"-an", "-c:v", "libx264", "-f", "mp4", dir_.File("v.mp4")}},
        {"filter setsar",
         caps.HasFilter("setsar"),
         {"-an", "-vf", "setsar=1", "-c:v", "rawvideo", "-f", "null", "-"}},
        {"filter scale",
         caps.HasFilter("scale"),
         {"-an", "-vf", "scale=80:60", "-c:v", "rawvideo", "-f", "null", "-"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-y", "-v", "error", "-nostdin", "-i", source};
        args.insert(args.end(), c.Output.begin(), c.Output.end());
        const test::ProgramResult r = test::RunProgram(GetParam().Path, args);
        // Checks both directions: a listed part that fails and an unlisted part that works are
        // both errors.
        EXPECT_EQ(r.ExitCode == 0, c.Has) << c.What << ": " << r.Output;
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, RealCapabilities, ::testing::ValuesIn(test::AllTestEncoders()),
                         [](const ::testing::TestParamInfo<test::TestEncoder>& info) {
                             // Becomes the last part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return info.param.Name;
                         });

} // namespace
} // namespace cw
