// The files people have today, converted through the batch driver (probe,
// groups fitted to the file, encoder) with each real encoder, and every output
// checked with ffprobe.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "conversion/BatchConverter.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "settings/EncoderSettings.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// The sources, each made with Debian's encoder the first time a test asks for it.
class Sources {
public:
    // The constructor only notes down the recipes and writes the subtitle text; no encoder runs
    // yet. A recipe is a list of commands to be run in order, each a vector of arguments with its
    // output file last. Path() relies on that position.
    Sources() {
        const std::string tone = "sine=f=440:d=3";
        const std::string pattern = "testsrc=s=320x240:r=30:d=3";
        // 320 x 240 with 30-pixel black bars above and below the 16:9 picture.
        recipes_["letterbox.avi"] = {
            {"-f", "lavfi", "-i",
             pattern + ",drawbox=y=0:h=30:c=black:t=fill,drawbox=y=210:h=30:c=black:t=fill", "-f", "lavfi",
             "-i", tone, "-c:v", "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le", "letterbox.avi"}};
        // Both sides are odd on purpose. H.264 with 4:2:0 colour needs even sides, while MPEG-4
        // can store 321 x 241, so one source serves the case that must round and the case that
        // must not.
        recipes_["odd.avi"] = {{"-f", "lavfi", "-i", "testsrc=s=321x241:r=30:d=2", "-f", "lavfi", "-i", tone,
                                "-c:v", "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le", "odd.avi"}};
        // Kept in a variable because two recipes start with it: wide.mp4 itself, and the portrait
        // clip that is copied from it. The tone lasts 3 seconds and the picture 2, so -shortest
        // cuts the sound to the picture.
        const std::vector<std::string> wide{"-f",   "lavfi",   "-i",        "testsrc=s=640x360:r=30:d=2",
                                            "-f",   "lavfi",   "-i",        tone,
                                            "-c:v", "libx264", "-pix_fmt",  "yuv420p",
                                            "-c:a", "aac",     "-shortest", "wide.mp4"};
        recipes_["wide.mp4"] = {wide};
        // A phone's portrait clip: stored 640 x 360, shown turned by 90 degrees.
        recipes_["portrait.mp4"] = {
            wide, {"-i", "wide.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90", "portrait.mp4"}};
        // The second input gives a single picture, and attached_pic marks it as a cover and not as
        // a video to be played. The tests of cover art depend on that mark.
        recipes_["cover.mp3"] = {{"-f",
                                  "lavfi",
                                  "-i",
                                  tone,
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "testsrc=s=200x200:d=1",
                                  "-map",
                                  "0",
                                  "-map",
                                  "1:v",
                                  "-frames:v",
                                  "1",
                                  "-c:a",
                                  "libmp3lame",
                                  "-c:v",
                                  "mjpeg",
                                  "-disposition:v",
                                  "attached_pic",
                                  "cover.mp3"}};
        // The default mark is taken from the first sound track and given to the second. A
        // conversion that merely marked the first track would so be noticed. The languages differ
        // for the same reason: they show whether the tracks kept their order.
        recipes_["tracks.mkv"] = {{"-f",
                                   "lavfi",
                                   "-i",
                                   pattern,
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   tone,
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   "sine=f=880:d=3",
                                   "-i",
                                   "talk.srt",
                                   "-map",
                                   "0",
                                   "-map",
                                   "1",
                                   "-map",
                                   "2",
                                   "-map",
                                   "3",
                                   "-c:v",
                                   "mpeg4",
                                   "-c:a",
                                   "aac",
                                   "-c:s",
                                   "srt",
                                   "-metadata:s:a:0",
                                   "language=eng",
                                   "-metadata:s:a:1",
                                   "language=pol",
                                   "-metadata:s:s:0",
                                   "language=eng",
                                   "-disposition:a:0",
                                   "0",
                                   "-disposition:a:1",
                                   "default",
                                   "tracks.mkv"}};
        // arib-std-b67 is FFmpeg's name for the HLG transfer curve. Together with the bt2020
        // primaries and ten bits a sample it makes a source that has to be converted in colour as
        // well as in depth.
        recipes_["hlg.mp4"] = {{"-f", "lavfi", "-i", "testsrc=s=320x240:r=30:d=2", "-pix_fmt", "yuv420p10le",
                                "-c:v", "libx264", "-color_primaries", "bt2020", "-color_trc", "arib-std-b67",
                                "-colorspace", "bt2020nc", "hlg.mp4"}};
        // A minute of picture that the chosen 1500 kbit/s would make far too big.
        recipes_["minute.avi"] = {{"-f", "lavfi", "-i", "testsrc=s=320x240:r=30:d=60", "-f", "lavfi", "-i",
                                   "sine=d=60", "-c:v", "mpeg4", "-q:v", "3", "-c:a", "pcm_s16le",
                                   "minute.avi"}};
        // The subtitles are an input of tracks.mkv that no command makes, so they are written
        // here. They have no recipe, and Path() has to know the name talk.srt by itself.
        WriteFileAtomically(dir_.File("talk.srt"), "1\n00:00:00,000 --> 00:00:01,500\nHello\n\n2\n"
                                                   "00:00:01,500 --> 00:00:03,000\nWorld\n");
    }

    // The source's path; every name in a recipe is a file of this directory.
    std::string Path(const std::string& name) {
        const std::string path = dir_.File(name);
        // A source that exists is not made again. This makes the first request slow and the later
        // ones, by other cases and other encoders, cheap.
        if (FileExists(path))
            return path;
        // The arguments are copied, because the names in them are replaced below and the recipe
        // has to stay as it is. at() throws for a name without a recipe, so a misspelt source
        // stops the test instead of passing unnoticed.
        for (std::vector<std::string> args : recipes_.at(name)) {
            // Only an argument that is exactly the name of a recipe, or talk.srt, becomes a path
            // in the directory; options and filter texts stay. An intermediate file therefore
            // needs a recipe of its own name, as wide.mp4 has.
            for (std::string& arg : args)
                if (recipes_.count(arg) != 0 || arg == "talk.srt")
                    arg = dir_.File(arg);
            // By now the last argument is a full path. For portrait.mp4 the first command is left
            // out when another case has already made wide.mp4, and only the copy with the rotation
            // runs.
            if (!FileExists(args.back()))
                test::MakeSource(args);
        }
        return path;
    }

private:
    test::TempDir dir_;
    std::map<std::string, std::vector<std::vector<std::string>>> recipes_;
};

// The sources belong to the whole suite and the outputs to a single test. Making the sources is
// the slow part, and they do not depend on the encoder being tested.
class Outputs : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    // GoogleTest calls this once before the first test of the suite and the function below once
    // after the last. The pointer is released there, and not left to the end of the program.
    static void SetUpTestSuite() { sources_ = std::make_unique<Sources>(); }
    static void TearDownTestSuite() { sources_.reset(); }
    void SetUp() override {
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
    }

    // Probe stays empty when the run left no file, so a test has to ask for the file before it
    // trusts the streams.
    struct Converted {
        std::string Path;
        std::string Status;
        test::ProbeResult Probe;
    };

    // One run of the driver over one source; the output goes to a fresh directory.
    Converted Convert(const std::string& source, const EncoderSettings& s) {
        RunRequest rq;
        // The row is built from the path by MakeRow, not by hand, so the file is taken in through
        // the program's own code.
        rq.Rows.push_back(FileRow{MakeRow(sources_->Path(source), Language::English), true});
        rq.Settings = s;
        rq.ResolutionItems = LoadResolutionItems("");
        rq.EncoderPath = GetParam().Path;
        rq.Dialect = ResolveDialect(rq.EncoderPath, DialectSetting::Auto, ReadEncoderVersion);
        // The cases expect what a current encoder does. A build recognised as anything else would
        // make the later failures misleading, so it is reported at this point.
        EXPECT_EQ(rq.Dialect, EncoderDialect::Modern);
        rq.OutDirIsInDir = false;
        // The counter goes up before it is used, giving the directories 1, 2, 3 and so on. Several
        // cases convert letterbox.avi to the same output name, and in one directory they would
        // meet each other's files.
        rq.OutDir = out_.File(std::to_string(++runs_));
        TConversionState state;
        test::FakeRunListener view;
        int errors = 0;
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        const RunResult result = driver.Run(rq);
        EXPECT_TRUE(result.Completed);
        EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
        // The path is the one the driver reports, not one worked out here, so the checks look at
        // the file that was really written. at(0) throws if the run returned no row.
        Converted c{result.Rows.at(0).OutputPath, view.rowStatus[0], {}};
        if (FileExists(c.Path))
            c.Probe = test::Probe(c.Path);
        return c;
    }

    // Each case changes a fresh copy of these settings, so a crop or a size limit does not reach
    // the next case.
    static EncoderSettings Defaults() {
        EncoderSettings s;
        SetDefaultParams(s);
        return s;
    }

    static std::unique_ptr<Sources> sources_;
    test::TempDir out_;
    int runs_ = 0;
};

// A static data member needs this definition outside the class. It stays null until SetUpTestSuite
// fills it.
std::unique_ptr<Sources> Outputs::sources_;

// A missing stream gives a text such as "(no video)", which no expected value equals, so a failure
// tells a stream that is not there from one with a wrong value.
std::string Field(const test::ProbeResult& p, const char* type, const char* key) {
    const test::StreamInfo* st = p.FirstOfType(type);
    return st == nullptr ? "(no " + std::string(type) + ")" : st->Get(key);
}

TEST_P(Outputs, TableOfTodaysFiles) {
    struct Case {
        const char* Name;
        const char* Source;
        // Change alters the default settings before the run and Check examines the result after
        // it. Check returns nothing, which the ASSERT macros inside need; such an ASSERT leaves
        // only the check, not the whole table.
        std::function<void(EncoderSettings&)> Change;
        std::function<void(const Converted&)> Check;
        const char* Status = "Done";
    };
    const auto size = [](int w, int h) {
        // The sides are captured by value, because the returned check is called long after size()
        // has ended. The square sample aspect matters: a file could have the right number of
        // pixels and still be shown distorted.
        return [w, h](const Converted& c) {
            EXPECT_EQ(Field(c.Probe, "video", "width"), std::to_string(w));
            EXPECT_EQ(Field(c.Probe, "video", "height"), std::to_string(h));
            EXPECT_EQ(Field(c.Probe, "video", "sample_aspect_ratio"), "1:1");
        };
    };
    const auto box640 = [](EncoderSettings& s) { s.Resolution = 3; }; // "640 x 480 - VGA"
    // The sizes for the 640 x 480 box follow from fitting without distortion. The letterbox
    // source, 320 x 240, doubles to fill it. The portrait clip is shown as 360 x 640, so its
    // height sets the factor 480 / 640 = 0.75 and its width becomes 270. The 640 x 360 clip fits
    // as it is, and no bars are added.
    const std::vector<Case> cases{
        {"memo -vf and cropping both apply", "letterbox.avi",
         [](EncoderSettings& s) {
             // Cropping takes 30 lines from the top and 30 from the bottom, so 240 become 180. The
             // user's scale to a width of 320 then keeps 320 x 180. Had the user's filter replaced
             // the crop, the height would be 240.
             s.CropTop = s.CropBottom = 30;
             s.AdditionalParams = {"-vf \"scale=320:-2\""};
         },
         size(320, 180)},
        {"odd source with Auto and H.264", "odd.avi", [](EncoderSettings&) {}, size(320, 240)},
        {"odd source with MPEG-4 keeps its size", "odd.avi",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMp4Mpeg4; }, size(321, 241)},
        {"odd custom size with H.264", "letterbox.avi",
         [](EncoderSettings& s) {
             // The width is the tighter side: 175 x 240 / 320 is 131.25, which is under 143. H.264
             // needs even sides, so the result is 174 x 130.
             s.Resolution = 1;
             s.ResWidth = 175;
             s.ResHeight = 143;
         },
         size(174, 130)},
        {"letterbox into 640 x 480", "letterbox.avi", box640, size(640, 480)},
        {"portrait into 640 x 480", "portrait.mp4", box640, size(270, 480)},
        {"16:9 into 640 x 480", "wide.mp4", box640, size(640, 360)},
        {"cover art to MP4: the sound with its cover art, and it plays", "cover.mp3", [](EncoderSettings&) {},
         [](const Converted& c) {
             // The count has to be exactly one and the stream must carry the cover mark. The
             // duration shows that the sound sets the length, not the single picture.
             EXPECT_EQ(c.Probe.CountOfType("audio"), 1);
             ASSERT_EQ(c.Probe.CountOfType("video"), 1);
             EXPECT_EQ(Field(c.Probe, "video", "DISPOSITION:attached_pic"), "1");
             EXPECT_NEAR(c.Probe.Duration(), 3.0, 0.2);
         }},
        {"cover art to MOV: sound only (its muxer keeps no cover)", "cover.mp3",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMovMpeg4; },
         [](const Converted& c) {
             EXPECT_EQ(c.Probe.CountOfType("audio"), 1);
             EXPECT_EQ(c.Probe.CountOfType("video"), 0);
         }},
        {"cover art to MP3: kept as the ID3 picture", "cover.mp3",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMp3; },
         [](const Converted& c) {
             EXPECT_EQ(c.Probe.CountOfType("audio"), 1);
             EXPECT_EQ(Field(c.Probe, "video", "DISPOSITION:attached_pic"), "1");
         }},
        {"two sound tracks and a subtitle", "tracks.mkv", [](EncoderSettings&) {},
         [](const Converted& c) {
             // The counts are asserted first. The default marks are then compared in track order,
             // "0" before "1", so the second track must still be the default one.
             ASSERT_EQ(c.Probe.CountOfType("audio"), 2);
             ASSERT_EQ(c.Probe.CountOfType("subtitle"), 1);
             std::vector<std::string> languages;
             std::vector<std::string> defaults;
             for (const test::StreamInfo& st : c.Probe.Streams)
                 if (st.Get("codec_type") == "audio") {
                     languages.push_back(st.Get("TAG:language"));
                     defaults.push_back(st.Get("DISPOSITION:default"));
                 }
             EXPECT_EQ(languages, (std::vector<std::string>{"eng", "pol"}));
             EXPECT_EQ(defaults, (std::vector<std::string>{"0", "1"}));
             // MP4 does not keep the SubRip text as it is; mov_text is its own text format, so the
             // subtitle has to be converted and not copied.
             EXPECT_EQ(Field(c.Probe, "subtitle", "codec_name"), "mov_text");
             EXPECT_EQ(Field(c.Probe, "subtitle", "TAG:language"), "eng");
         }},
        {"MOV starts at once: the index before the media", "wide.mp4",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMovMpeg4; },
         [](const Converted& c) {
             // A player reading from the start needs the index (moov) before the media data
             // (mdat). Both boxes must be found before their positions are compared, because a
             // missing one gives the end of the list, which would also compare as "later".
             const std::vector<std::string> boxes = test::TopLevelBoxes(c.Path);
             const auto at = [&boxes](const char* name) {
                 return std::find(boxes.begin(), boxes.end(), name);
             };
             ASSERT_NE(at("moov"), boxes.end());
             ASSERT_NE(at("mdat"), boxes.end());
             EXPECT_LT(at("moov"), at("mdat"));
         }},
        {"HLG 10-bit becomes BT.709 8-bit", "hlg.mp4", [](EncoderSettings&) {},
         [](const Converted& c) {
             // All three are checked, as a file could be reduced to 8 bits and still carry the HLG
             // marks, and would then be shown with wrong colours.
             EXPECT_EQ(Field(c.Probe, "video", "pix_fmt"), "yuv420p");
             EXPECT_EQ(Field(c.Probe, "video", "color_transfer"), "bt709");
             EXPECT_EQ(Field(c.Probe, "video", "color_primaries"), "bt709");
         }},
        {"1 MB limit on a minute at 1500k", "minute.avi",
         [](EncoderSettings& s) {
             // A minute at 1500 kbit/s is about 11 million bytes (1500000 x 60 / 8), more than ten
             // times the limit of 1048576.
             s.VideoBitrate = "1500";
             s.SizeLimit = true;
             s.SizeLimitValue = "1";
             s.SizeLimitUnit = 1;
         },
         [](const Converted& c) {
             EXPECT_LE(FileSizeByName(c.Path), 1048576u);
             // The lower bound makes sure that the space allowed is used: a nearly empty file
             // would also stay under the limit.
             EXPECT_GT(FileSizeByName(c.Path), 1048576u / 2);
         },
         "OK - size limit reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        c.Change(s);
        const Converted out = Convert(c.Source, s);
        // Asserted before the check, since the probe is empty without a file. A failure here ends
        // the test, and the cases after it do not run for this encoder.
        ASSERT_TRUE(FileExists(out.Path)) << out.Status;
        EXPECT_EQ(out.Status, c.Status);
        c.Check(out);
    }
}

// The two factors multiply: half from the volume bar and half from the user's filter leave a
// quarter of the amplitude, and 20 x log10(4) is 12.04 dB. If only one were applied, the
// difference would be about 6.02 dB, far outside the tolerance of 0.3.
TEST_P(Outputs, MemoVolumeFilterAndTheVolumeBarBothApply) {
    EncoderSettings s = Defaults();
    // WAV is used for both conversions, so no lossy sound codec shifts the level that is measured.
    s.OutputFormat = kFormatWav;
    const auto full = test::MeanVolumeDb(Convert("letterbox.avi", s).Path);
    s.Volume = 50;
    s.AdditionalParams = {"-af \"volume=0.5\""};
    const auto quarter = test::MeanVolumeDb(Convert("letterbox.avi", s).Path);
    // Both measurements are optional values and are dereferenced next, so a missing one has to
    // stop the test here.
    ASSERT_TRUE(full && quarter);
    EXPECT_NEAR(*full - *quarter, 12.04, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Encoders, Outputs, ::testing::ValuesIn(test::TestEncoders()),
                         [](const ::testing::TestParamInfo<test::TestEncoder>& info) {
                             return info.param.Name;
                         });

} // namespace
} // namespace cw
