/*
 * Pins down the text shown and saved for a probed file, from splitting one stream line to the
 * complete report. MakeFileInfoFields turns the path, size, duration, rate and stream lines into
 * display strings, and BuildFileInfoText joins those into rows ending in CR LF. The strings are
 * compared exactly, so a changed blank, rounding or separator fails here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "media/FileInfoText.h"

using namespace cw;

// A colon splits only when a blank follows it, so the one inside #0:0 stays in the key, and since
// the first match wins, the colon after Video or Audio stays in the value. Both halves are
// trimmed. Without a separator the key is empty and the text becomes the value.
TEST(FileInfoText, StreamKeySplitsAtTheFirstColonBlank) {
    const std::pair<const char*, StreamRow> cases[] = {
        {"Stream #0.0: Video: mpeg4, 640x480, 25.00 tb(r)",
         {"Stream #0.0", "Video: mpeg4, 640x480, 25.00 tb(r)"}},
        {"Stream #0:0[0x1](und): Video: h264 (High), yuv420p",
         {"Stream #0:0[0x1](und)", "Video: h264 (High), yuv420p"}},
        {"  Stream #0:1:   Audio: aac  ", {"Stream #0:1", "Audio: aac"}},
        {"no separator here", {"", "no separator here"}},
        {"", {"", ""}},
    };
    for (const auto& [text, row] : cases)
        EXPECT_EQ(SplitStreamText(text), row) << text;
}

TEST(FileInfoText, FpsHasTwoDecimalsInTheLocaleSeparator) {
    EXPECT_EQ(FormatFps(25, '.'), "25.00");
    EXPECT_EQ(FormatFps(29.97, ','), "29,97");
    // Rounded, not cut off: cutting would give 23.97.
    EXPECT_EQ(FormatFps(23.976, '.'), "23.98");
    EXPECT_EQ(FormatFps(0, ','), "0,00");
    // A rate that is not a number has to print as zero instead of reaching the text as nan.
    EXPECT_EQ(FormatFps(std::nan(""), '.'), "0.00");
}

TEST(FileInfoText, FieldsOfAProbeResult) {
    const FileInfoFields f = MakeFileInfoFields("/video/clip.avi", 5000000, "00:01:02.50", 25, {}, '.');
    EXPECT_EQ(f.FileName, "clip.avi");
    EXPECT_EQ(f.Directory, "/video");
    // The units are steps of 1024: 5000000 / 1048576 is about 4.768, shown as 4.77 MB.
    EXPECT_EQ(f.FileSize, "4.77 MB");
    EXPECT_EQ(f.Duration, "00:01:02.50");
    EXPECT_EQ(f.FPS, "25.00");
    EXPECT_TRUE(f.Streams.empty());

    // A row in the root directory gives a doubled "/" in the probed path.
    for (const char* path : {"//clip.avi", "/clip.avi"}) {
        const FileInfoFields root = MakeFileInfoFields(path, 10, "", 0, {}, '.');
        EXPECT_EQ(root.Directory, "/") << path;
        // Directory is already a slash here, so joining it to the name must not add another one.
        EXPECT_EQ(InfoBasePath(root.Directory, root.FileName), "/clip.avi") << path;
    }
    // The suffix goes after the complete name, so the .avi stays in it.
    EXPECT_EQ(ProposedInfoFileName("/video", "clip.avi"), "/video/clip.avi_info.txt");
}

TEST(FileInfoText, SavedTextByteForByte) {
    // The separator reaches the FPS row alone: the size reads 1.50 KB in both rounds, and the
    // 25.00 inside the stream text stays as the probe gave it.
    for (const char sep : {'.', ','}) {
        const FileInfoFields f = MakeFileInfoFields(
            "/video/clip.avi", 1536, "00:00:10.00", 25,
            {"Stream #0.0: Video: mpeg4, 640x480, 25.00 tb(r)", "Stream #0.1: Audio: mp3, 44100 Hz, stereo"},
            sep);
        const std::string fps = sep == '.' ? "25.00" : "25,00";
        EXPECT_EQ(BuildFileInfoText(f), "File: /video/clip.avi\r\n"
                                        "File size: 1.50 KB\r\n"
                                        "Duration: 00:00:10.00\r\n"
                                        "FPS: " +
                                            fps +
                                            "\r\n"
                                            "Audio & Video streams:\r\n"
                                            "  Stream #0.0 - Video: mpeg4, 640x480, 25.00 tb(r)\r\n"
                                            "  Stream #0.1 - Audio: mp3, 44100 Hz, stereo\r\n");
    }
}

TEST(FileInfoText, NoStreamSavesOneEmptyRow) {
    const FileInfoFields f = MakeFileInfoFields("/clip.avi", 0, "", 0, {}, '.');
    // The last row is the usual pattern with an empty key and value: two blanks, then a dash
    // between blanks. A size of zero comes with a blank of its own, hence two after the colon.
    EXPECT_EQ(BuildFileInfoText(f), "File: /clip.avi\r\n"
                                    "File size:  0 bytes\r\n"
                                    "Duration: \r\n"
                                    "FPS: 0.00\r\n"
                                    "Audio & Video streams:\r\n"
                                    "   - \r\n");
}

// The rate shown beside the streams: a picture's, or words where no stream is one.
TEST(FileInfoText, FileWithoutPictureSaysSoInPlaceOfARate) {
    struct Case {
        const char* name;
        std::vector<std::string> streams;
        double rate; // as the probe found it
        Language lang;
        const char* fps;
    };
    const Case cases[] = {
        {.name = "sound only",
         .streams = {"Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s"},
         .rate = 0,
         .lang = Language::English,
         .fps = "no video stream"},
        {.name = "sound only, Polish",
         .streams = {"Stream #0:0: Audio: aac (LC), 48000 Hz, stereo, fltp"},
         .rate = 0,
         .lang = Language::Polish,
         .fps = "brak strumienia video"},
        {.name = "a song with its cover",
         .streams =
             {"Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 320 kb/s",
              "Stream #0:1: Video: mjpeg (Baseline), yuvj420p, 500x500, 90k tbr, 90k tbn (attached pic)"},
         .rate = 0,
         .lang = Language::English,
         .fps = "no video stream"},
        {.name = "a picture and sound",
         .streams = {"Stream #0:0: Video: h264, yuv420p, 640x480, 25 fps, 25 tbr",
                     "Stream #0:1: Audio: aac, 48000 Hz, stereo"},
         .rate = 25,
         .lang = Language::Polish,
         .fps = "25,00"},
        // Nothing the probe could read: the rate stays as it was found.
        {.name = "no streams", .streams = {}, .rate = 0, .lang = Language::English, .fps = "0,00"},
    };
    // The path ends in .mp3 even for the case with a picture, so the extension cannot be what
    // decides. Nor can the rate: 0 gives words beside a sound stream, but 0,00 where there are no
    // streams.
    for (const Case& c : cases)
        EXPECT_EQ(MakeFileInfoFields("/m/a.mp3", 10, "00:00:02", c.rate, c.streams, ',', c.lang).FPS, c.fps)
            << c.name;
}
