/*
 * Tests which files the list admits, what a new row holds, and how removing, swapping and ticking
 * change the rows. Admission looks at the extension and at the kind of file: a missing path gets
 * in with 0 bytes, while a FIFO or a device is refused, also behind a link. The tests on order
 * share FiveRows and Names, which turn a list into a short string such as "1+2-". Tests that need
 * real files work in a temporary directory named after the process id.
 */
#include "media/FileList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cw {
namespace {

// The extension is what follows the last dot of the last path component, compared without regard
// to case. So "/v.avi/clip" has none and "clip.avi.bak" has "bak". "/v/.avi" is admitted although
// std::filesystem would report no extension for such a name.
TEST(FileList, AdmissionByExtension) {
    struct Case {
        const char* name;
        bool admitted;
    } cases[] = {
        {"/v/clip.avi", true},
        {"/v/CLIP.Mkv", true},
        {"/v/song.flac", true},
        {"/v/a.rmvb", true},
        {"/v/x.3gp2", true},
        // Today's camcorder, phone and web files.
        {"/v/00001.MTS", true},
        {"/v/00002.m2ts", true},
        {"/v/rec.ts", true},
        {"/v/clip.webm", true},
        {"/v/song.m4a", true},
        {"/v/voice.opus", true},
        {"/v/song.ogg", true},
        {"/v/song.wma", true},
        {"/v/phone.3gp", true},
        {"/v/VTS_01_1.VOB", true},
        {"/v/clip.txt", false},
        {"/v/clip", false},
        {"/v/clip.", false},
        {"/v/clip.mp4v", false},
        {"/v.avi/clip", false},
        {"/v/clip.avi.bak", false},
        {"/v/.avi", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSupportedFile(c.name), c.admitted) << c.name;
    // The text's 35 in their order, then today's.
    ASSERT_EQ(SupportedExts().size(), 41u);
    // The 35th entry closes the older group, so an extension added in front of it or within the
    // group fails here.
    EXPECT_EQ(SupportedExts()[34], "OGG");
}

// The list does not look for duplicates: adding a path twice gives two separate rows, both ticked.
TEST(FileList, SameFileTwiceGivesTwoTickedReadyRows) {
    FileList list;
    EXPECT_TRUE(list.AddToList("/video/clip.avi", Language::English));
    EXPECT_TRUE(list.AddToList("/video/clip.avi", Language::English));
    EXPECT_FALSE(list.AddToList("/video/clip.txt", Language::English));
    ASSERT_EQ(list.Count(), 2);
    for (const FileRow& row : list.Rows()) {
        EXPECT_TRUE(row.Checked);
        EXPECT_EQ(row.Rec.Status, "Ready");
        EXPECT_EQ(row.Rec.VideoFile, "clip.avi");
        EXPECT_EQ(row.Rec.Directory, "/video");
        EXPECT_EQ(row.Rec.Size, " 0 bytes"); // missing files are admitted with 0 bytes
    }
    // The status word is taken from the language given with this call; the two earlier rows were
    // added with English.
    EXPECT_TRUE(list.AddToList("/video/next.avi", Language::Polish));
    EXPECT_EQ(list.Row(2).Rec.Status, "Gotowy");
}

TEST(FileList, RowsHoldAbsolutePathsAndTheRootKeepsItsSlash) {
    EXPECT_EQ(MakeRow("/clip.avi", Language::English).Directory, "/");
    EXPECT_EQ(RowFullPath(MakeRow("/clip.avi", Language::English)), "/clip.avi");
    // Dots are resolved from the text of the path; neither /a nor /a/b has to exist.
    EXPECT_EQ(MakeRow("/a/./b/../clip.avi", Language::English).Directory, "/a");

    const auto dir = std::filesystem::temp_directory_path() / ("cw_filelist_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    // The unnamed stream closes at the end of this statement, so all 1536 bytes are in the file
    // before MakeRow reads its size.
    std::ofstream(dir / "sub" / "clip.mkv") << std::string(1536, 'x');
    const auto saved = std::filesystem::current_path();
    // A relative path is resolved against the current directory while MakeRow runs. That directory
    // belongs to the whole process, so it is put back at once, before the checks and before the
    // temporary directory is deleted.
    std::filesystem::current_path(dir);
    const TLiRec rec = MakeRow("sub/../sub/clip.mkv", Language::English);
    std::filesystem::current_path(saved);
    EXPECT_EQ(rec.Directory, (dir / "sub").string());
    EXPECT_EQ(rec.VideoFile, "clip.mkv");
    EXPECT_EQ(rec.Size, "1.50 KB");
    std::filesystem::remove_all(dir);
}

// Rows start ticked, so tests that want them all unticked call InvertSelection first.
FileList FiveRows() {
    FileList list;
    for (const char* n : {"/v/1.avi", "/v/2.avi", "/v/3.avi", "/v/4.avi", "/v/5.avi"})
        list.AddToList(n, Language::English);
    return list;
}

// Writes the first character of each name and then "+" for ticked or "-" for unticked, which is
// enough because FiveRows uses one-digit names.
std::string Names(const FileList& list) {
    std::string out;
    for (const FileRow& r : list.Rows())
        out += r.Rec.VideoFile.substr(0, 1) + (r.Checked ? "+" : "-");
    return out;
}

TEST(FileList, RemoveCheckedKeepsTheUntickedInOrder) {
    FileList list = FiveRows();
    list.InvertSelection();
    list.SetChecked(1, true);
    list.SetChecked(3, true);
    EXPECT_EQ(list.GetCheckedCount(), 2);
    list.RemoveChecked();
    EXPECT_EQ(Names(list), "1-3-5-");
}

TEST(FileList, SwapMovesTextsAndLeavesTicks) {
    FileList list = FiveRows();
    list.InvertSelection();
    list.SetChecked(0, true);
    // Rows 0 and 2 trade their texts, but the tick belongs to the position: "1+2-3-" becomes
    // "3+2-1-".
    list.ReplaceLvItems(0, 2);
    EXPECT_EQ(Names(list), "3+2-1-4-5-");
    // Equal, negative and too large indexes change nothing; 5 is the first index past the end of
    // five rows.
    list.ReplaceLvItems(1, 1);
    list.ReplaceLvItems(-1, 2);
    list.ReplaceLvItems(0, 5);
    EXPECT_EQ(Names(list), "3+2-1-4-5-");
}

TEST(FileList, CheckAllAndInvert) {
    FileList list = FiveRows();
    list.SetChecked(1, false);
    list.SetChecked(3, false);
    list.InvertSelection();
    EXPECT_EQ(Names(list), "1-2+3-4+5-");
    list.CheckAll();
    EXPECT_EQ(list.GetCheckedCount(), 5);
}

TEST(FileList, FifosAndDevicesNeverEnterTheList) {
    const auto dir = std::filesystem::temp_directory_path() / ("cw_fifo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder.avi");
    // The name ends in ".avi", as do the links below, so the extension passes and only the kind of
    // file can cause a refusal.
    const std::string fifo = (dir / "x.avi").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(dir / "real.avi") << "data";
    std::filesystem::create_symlink(dir / "real.avi", dir / "link.avi");
    std::filesystem::create_symlink(dir / "x.avi", dir / "fifolink.avi");
    FileList list;
    // A FIFO would block the size reading for good: this returns at once.
    EXPECT_FALSE(list.AddToList(fifo, Language::English));
    EXPECT_FALSE(list.AddToList((dir / "fifolink.avi").string(), Language::English));
    std::filesystem::create_symlink("/dev/zero", dir / "zero.avi");
    EXPECT_FALSE(list.AddToList((dir / "zero.avi").string(), Language::English));
    EXPECT_TRUE(list.AddToList((dir / "link.avi").string(), Language::English));
    EXPECT_TRUE(list.AddToList((dir / "real.avi").string(), Language::English));
    // A directory blocks nothing; it is taken by its own name.
    EXPECT_TRUE(list.AddToList((dir / "folder.avi").string(), Language::English));
    ASSERT_EQ(list.Count(), 3);
    // The size is that of the file behind the link, the four bytes of "data", not the length of
    // the link itself.
    EXPECT_EQ(list.Row(0).Rec.Size, " 4 bytes");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace cw
