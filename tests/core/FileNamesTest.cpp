/*
 * Tests how output names are chosen and how files are replaced: the first free numbered name, the
 * temporary name of an output, whether two paths mean one file, and writing through a temporary
 * file. Most answers depend on what is on the disk, so the tests create real files, links and
 * directories in a TempDir. Only BatchPaths works on the path text alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "conversion/BatchConverter.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

using namespace cw;
namespace fs = std::filesystem;

namespace {

// Adds a path member and a "/" operator that returns a string, so tests can write dir /
// "clip.mp4". The base is built before the member, so Path() is ready when path is initialised.
struct TempDir : test::TempDir {
    fs::path path{Path()};
    std::string operator/(const std::string& name) const { return File(name); }
};

void Touch(const std::string& path) {
    std::ofstream(path) << "x";
}

} // namespace

TEST(GetUniqueFileName, NumbersFromOneAndNeverCutsLongNumbers) {
    TempDir dir;
    const std::string clip = dir / "clip.mp4";
    // A free name comes back as it is; numbering starts only once the name is taken.
    EXPECT_EQ(GetUniqueFileName(clip, "_", 3), clip);
    Touch(clip);
    EXPECT_EQ(GetUniqueFileName(clip, "_", 3), dir / "clip_001.mp4");
    Touch(dir / "clip_001.mp4");
    EXPECT_EQ(GetUniqueFileName(clip, "_", 3), dir / "clip_002.mp4");
    // Together with clip_001 this takes 1 to 999. The width 3 is a minimum for padding, so the
    // next number grows to four digits instead of being cut to "000".
    for (int n = 2; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "clip_%03d.mp4", n);
        Touch(dir / name);
    }
    EXPECT_EQ(GetUniqueFileName(clip, "_", 3), dir / "clip_1000.mp4");
    // A dangling link or a directory takes a name as well.
    fs::create_symlink(dir / "nowhere", dir / "clip_1000.mp4");
    fs::create_directory(dir / "clip_1001.mp4");
    // A check that follows links would find nothing behind clip_1000 and call that name free.
    EXPECT_EQ(GetUniqueFileName(clip, "_", 3), dir / "clip_1002.mp4");
    // No extension.
    Touch(dir / "noext");
    EXPECT_EQ(GetUniqueFileName(dir / "noext", "_", 3), dir / "noext_001");
}

TEST(BatchPaths, InputPathAndTemporaryName) {
    EXPECT_EQ(RunInputPath(TLiRec{"clip.avi", "/video", "", ""}), "/video/clip.avi");
    // An empty directory gives the bare name; a slash put in front would point to the root
    // instead.
    EXPECT_EQ(RunInputPath(TLiRec{"clip.avi", "", "", ""}), "clip.avi");
    EXPECT_EQ(RunInputPath(TLiRec{"clip.avi", "/", "", ""}), "/clip.avi");
    const std::string pid = std::to_string(::getpid());
    // The temporary name stays in the output's directory, begins with a dot, and repeats the
    // extension after the process id, so it still ends like the real output.
    EXPECT_EQ(TemporaryOutputPath("/out/clip.mp4"), "/out/.clip.mp4.part-" + pid + ".mp4");
    EXPECT_EQ(TemporaryOutputPath("/clip.m4v"), "/.clip.m4v.part-" + pid + ".m4v");
    EXPECT_EQ(TemporaryOutputPath("clip.wav"), ".clip.wav.part-" + pid + ".wav");
}

TEST(IsSameFile, LinksAndDotsNameTheSameFile) {
    TempDir dir;
    Touch(dir / "a.mp4");
    fs::create_symlink(dir / "a.mp4", dir / "link.mp4");
    fs::create_hard_link(dir / "a.mp4", dir / "hard.mp4");
    Touch(dir / "b.mp4");
    EXPECT_TRUE(IsSameFile(dir / "a.mp4", dir / "link.mp4"));
    // Two hard links have different resolved paths, so comparing paths would not be enough; they
    // share one file on the disk.
    EXPECT_TRUE(IsSameFile(dir / "a.mp4", dir / "hard.mp4"));
    // The directory has to exist, because the system walks through "x" before it goes back up by
    // "..".
    fs::create_directory(dir / "x");
    EXPECT_TRUE(IsSameFile(dir / "a.mp4", dir.path.string() + "/./x/../a.mp4"));
    EXPECT_TRUE(IsSameFile(dir / "a.mp4", dir.path.string() + "/./a.mp4"));
    EXPECT_FALSE(IsSameFile(dir / "a.mp4", dir / "b.mp4"));
    EXPECT_FALSE(IsSameFile(dir / "a.mp4", dir / "missing.mp4"));
}

TEST(WriteFileAtomically, LongNamesAndALinkWhereTheTemporaryFileGoes) {
    TempDir dir;
    // A 254-byte name (a profile name of 250 characters and ".ini") can be saved.
    const std::string longName = dir / (std::string(250, 'p') + ".ini");
    // The name has 254 bytes. Adding ".tmp-" alone would make 259, over the usual limit of 255 for
    // one name, so the plain suffix used further down cannot serve here.
    WriteFileAtomically(longName, "[MAIN]\n");
    EXPECT_EQ(ReadWholeFile(longName), "[MAIN]\n");

    // Something left at the temporary file's name, a link included, is replaced,
    // never written through.
    const std::string target = dir / "list.lst";
    const std::string victim = dir / "victim.txt";
    Touch(victim);
    // This is the exact name the write below uses for its temporary file, as it runs in the same
    // process.
    fs::create_symlink(victim, target + ".tmp-" + std::to_string(::getpid()));
    WriteFileAtomically(target, "new");
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_EQ(ReadWholeFile(victim), "x");
    // symlink_status does not follow links, so this shows that the target is a real file and not
    // the old link moved into place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
}
