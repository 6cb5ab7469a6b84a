// Files the run refuses in words before the encoder starts, and outputs that
// are not whole, with the real encoders: "Done" only for a whole output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "conversion/BatchConverter.h"
#include "core/CountingEncoder.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "settings/EncoderSettings.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

class FileChecksReal : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    void SetUp() override {
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
    }
    // Converts dir/name to `format` into dir/out; the row's status.
    std::string Convert(const std::string& name, int format, int* starts = nullptr) {
        RunRequest rq = test::OneFileRequest(dir.Path(), name, format, GetParam().Path, dir.File("out"));
        rq.IfExists = OutputExistsPolicy::Overwrite;
        TConversionState state;
        int errors = 0;
        view = test::FakeRunListener{};
        test::CountingEncoder encoder(rq.EncoderPath, '.');
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        driver.Run(rq, encoder);
        if (starts != nullptr)
            *starts = encoder.starts;
        return view.rowStatus[0];
    }
    std::string Out(const std::string& name) const { return dir.File("out/" + name); }

    test::TempDir dir;
    test::FakeRunListener view;
};

TEST_P(FileChecksReal, WhatTheProbeShowsIsRefusedBeforeTheEncoderStarts) {
    // A picture without sound, to a sound format.
    test::MakeClip(dir.File("silent.mp4"), test::ClipOptions{.Seconds = 1, .Audio = false});
    int starts = -1;
    EXPECT_EQ(Convert("silent.mp4", kFormatMp3, &starts), "Error: the file has no sound track to extract");
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(FileExists(Out("silent.mp3")));
    ASSERT_EQ(view.logEntries.size(), 1u);
    EXPECT_EQ(view.logEntries[0].first.rfind("Error: the file has no sound track to extract\r\n", 0), 0u);

    // An MP4 cut off before its index: nothing the encoder can read.
    test::MakeClip(dir.File("whole.mp4"), test::ClipOptions{.Seconds = 2});
    {
        const std::string whole = ReadWholeFile(dir.File("whole.mp4"));
        std::ofstream(dir.File("cut.mp4"), std::ios::binary) << whole.substr(0, whole.size() / 3);
    }
    EXPECT_EQ(Convert("cut.mp4", kFormatMp4H264, &starts),
              "Error: this FFmpeg cannot read the file (damaged, incomplete or of an unknown kind)");
    EXPECT_EQ(starts, 0);
}

TEST_P(FileChecksReal, AWaveWithoutSamplesIsNotDone) {
    // A header and no samples: the encoder writes an MP4 without a stream and exits with 0.
    test::MakeSource({"-f", "lavfi", "-i", "sine=d=1", "-t", "0", dir.File("empty.wav")});
    fs::create_directories(dir.File("out"));
    std::ofstream(Out("empty.mp4")) << "older file";
    const std::string status = Convert("empty.wav", kFormatMp4H264);
    EXPECT_NE(status, "Done");
    EXPECT_EQ(status.rfind("Error: ", 0), 0u) << status;
    EXPECT_EQ(ReadWholeFile(Out("empty.mp4")), "older file");
    for (const auto& entry : fs::directory_iterator(dir.File("out")))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_P(FileChecksReal, WholeOutputsAreDone) {
    test::MakeClip(dir.File("clip.avi"), test::ClipOptions{.Seconds = 2});
    EXPECT_EQ(Convert("clip.avi", kFormatMp4H264), "Done");
    EXPECT_EQ(Convert("clip.avi", kFormatMp3), "Done");
    EXPECT_TRUE(view.logEntries.empty());
}

INSTANTIATE_TEST_SUITE_P(Encoders, FileChecksReal, ::testing::ValuesIn(test::TestEncoders()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace cw
