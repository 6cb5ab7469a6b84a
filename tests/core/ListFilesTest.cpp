/*
 * Checks the round trip between the rows of a FileList and a list file on disk. WriteListFile puts
 * one full path on a line, ReadListFile gives the lines back as paths, and AddToList decides which
 * of them become rows, so the tests look at the path text, the resulting rows and the lines that
 * must yield none. Tests with files share a fixture that works in a temporary directory; the
 * others hand strings straight to the line, path and name helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "media/ListFiles.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

using namespace cw;
namespace fs = std::filesystem;

namespace {

class ListFilesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& data) const {
        std::ofstream(Path(name), std::ios::binary) << data;
    }
    // Loads a list file the way the main window does: every path offered to AddToList.
    FileList Load(const std::string& name, FileList list = {}) const {
        for (const std::string& path : ReadListFile(Path(name)))
            list.AddToList(path, Language::English);
        return list;
    }

    test::TempDir tempDir_;
    // Built from tempDir_, so it must stay declared after it: members are initialised in the order
    // of declaration.
    std::string dir_ = tempDir_.Path();
};

std::vector<TLiRec> Recs(const FileList& list) {
    std::vector<TLiRec> recs;
    for (const FileRow& row : list.Rows())
        recs.push_back(row.Rec);
    return recs;
}

} // namespace

TEST_F(ListFilesTest, SavedListLoadsBackAsTheSameRows) {
    // 1536 bytes are 1.5 x 1024, which must read back as "1.50 KB". The other two rows name files
    // the test does not create, and AddToList still has to accept them.
    Write("a.avi", std::string(1536, 'x'));
    FileList list;
    ASSERT_TRUE(list.AddToList(Path("a.avi"), Language::English));
    ASSERT_TRUE(list.AddToList("/clip.mkv", Language::English)); // a row in the root directory
    ASSERT_TRUE(list.AddToList(Path("sub dir/b.mp4"), Language::English));
    // A list file holds paths alone, so this cleared check mark and this status must be gone after
    // loading: row 1 comes back checked and row 2 as "Ready".
    list.SetChecked(1, false);
    list.SetStatus(2, "Done");

    WriteListFile(Path("list.lst"), list.Rows());
    EXPECT_EQ(ReadWholeFile(Path("list.lst")),
              Path("a.avi") + "\r\n/clip.mkv\r\n" + Path("sub dir/b.mp4") + "\r\n");

    const FileList loaded = Load("list.lst");
    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.Row(i).Rec.VideoFile, list.Row(i).Rec.VideoFile);
        EXPECT_EQ(loaded.Row(i).Rec.Directory, list.Row(i).Rec.Directory);
        EXPECT_EQ(loaded.Row(i).Rec.Size, list.Row(i).Rec.Size);
        EXPECT_EQ(loaded.Row(i).Rec.Status, "Ready");
        EXPECT_TRUE(loaded.Row(i).Checked);
    }
    EXPECT_EQ(loaded.Row(0).Rec.Size, "1.50 KB");
    EXPECT_EQ(loaded.Row(1).Rec.Directory, "/");
}

TEST_F(ListFilesTest, EmptyListWritesAnEmptyFileAndLoadingAppends) {
    WriteListFile(Path("empty.lst"), {});
    EXPECT_EQ(ReadWholeFile(Path("empty.lst")), "");

    FileList list;
    list.AddToList("/x/one.avi", Language::English);
    list.AddToList("/x/two.avi", Language::English);
    Write("more.lst", "/y/three.avi\r\n");
    const FileList loaded = Load("more.lst", list);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Row(2).Rec.VideoFile, "three.avi");
}

TEST(ListFileLines, LineEndsAndZeroByte) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string data;
        Lines lines;
    };
    // \r\n is one line end, not two, and a lone \r or \n is one as well. In the fifth case \n ends
    // /a.avi, \r\n ends an empty line and \r ends the two blanks. The sixth case gives its length,
    // 21, because a string built from a plain literal would stop at the zero byte; the splitter
    // itself must stop there and drop /c.avi.
    const Case cases[] = {
        {"/a.avi\r\n/b.avi\r\n", {"/a.avi", "/b.avi"}},
        {"/a.avi\n/b.avi\n", {"/a.avi", "/b.avi"}},
        {"/a.avi\r/b.avi\r", {"/a.avi", "/b.avi"}},
        {"/a.avi\r\n/b.avi", {"/a.avi", "/b.avi"}},                 // last line without an end
        {"/a.avi\n\r\n  \r/b.avi", {"/a.avi", "", "  ", "/b.avi"}}, // blanks and empty lines kept
        {std::string("/a.avi\n/b.avi\0/c.avi\n", 21), {"/a.avi", "/b.avi"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitListFileLines(c.data), c.lines) << testing::PrintToString(c.data);
}

TEST(ListFileLines, RebuiltPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/video/clip.avi", "/video/clip.avi"},
        {"/clip.avi", "/clip.avi"},
        {"/video/./clip.avi", "/video/clip.avi"},
        {"/video//clip.avi", "/video/clip.avi"},
        {"clip.avi", "clip.avi"},
        {"sub/clip.avi", "sub/clip.avi"},
        {"C:\\clip.avi", "C:\\clip.avi"}, // backslash and colon are ordinary name characters here
        {"", ""},
    };
    for (const auto& [line, path] : cases)
        EXPECT_EQ(RebuildListPath(line), path) << line;
}

TEST_F(ListFilesTest, LineVariantsLoadAlike) {
    Write("crlf.lst", "/v/a.avi\r\n/v/b.mkv\r\n");
    Write("lf.lst", "/v/a.avi\n/v/b.mkv\n");
    Write("cr.lst", "/v/a.avi\r/v/b.mkv");
    const FileList crlf = Load("crlf.lst");
    ASSERT_EQ(crlf.Count(), 2);
    EXPECT_EQ(Recs(Load("lf.lst")), Recs(crlf));
    EXPECT_EQ(Recs(Load("cr.lst")), Recs(crlf));
}

TEST_F(ListFilesTest, OnlySupportedLinesBecomeRows) {
    // An empty line, a foreign line, a supported name with trailing blanks, a
    // relative name, and one supported absolute path.
    Write("mixed.lst", "\r\nnotes.txt\r\n/v/clip.avi  \r\n# comment\r\n/v/./good.avi\r\n");
    const FileList list = Load("mixed.lst");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Row(0).Rec.Directory, "/v");
    EXPECT_EQ(list.Row(0).Rec.VideoFile, "good.avi");
}

TEST_F(ListFilesTest, RelativeLinesNeverResolveAgainstTheCurrentDirectory) {
    Write("clip.avi", "x");
    Write("rel.lst", "clip.avi\n./clip.avi\nsub/clip.avi\n" + Path("clip.avi") + "\n");
    const fs::path saved = fs::current_path();
    // clip.avi exists here, so the lines clip.avi and ./clip.avi would find a real file if they
    // were resolved.
    fs::current_path(dir_);
    const FileList list = Load("rel.lst");
    // Restored before the assertions: a failing ASSERT leaves the test at once, and the current
    // directory belongs to the whole process.
    fs::current_path(saved);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(RowFullPath(list.Row(0).Rec), Path("clip.avi"));
}

TEST_F(ListFilesTest, ARowWithALineBreakIsNotSavedAndNamesNoOtherFile) {
    Write("new\nline.avi", "x");
    Write("line.avi", "an unrelated file");
    FileList list;
    ASSERT_TRUE(list.AddToList(Path("new\nline.avi"), Language::English));
    ASSERT_TRUE(list.AddToList(Path("line.avi"), Language::English));
    ASSERT_TRUE(list.AddToList(Path("cr\rhere.avi"), Language::English));
    EXPECT_EQ(RowsListFileCannotHold(list.Rows()),
              (std::vector<std::string>{Path("new\nline.avi"), Path("cr\rhere.avi")}));
    // Written as it stands, the first row would load as two lines, and the second, line.avi, would
    // name the unrelated file. The row is left out instead, so one line remains.
    WriteListFile(Path("saved.lst"), list.Rows());
    EXPECT_EQ(ReadWholeFile(Path("saved.lst")), Path("line.avi") + "\r\n");
    const fs::path saved = fs::current_path();
    fs::current_path(dir_);
    const FileList loaded = Load("saved.lst");
    fs::current_path(saved);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(RowFullPath(loaded.Row(0).Rec), Path("line.avi"));
}

TEST_F(ListFilesTest, GarbageAndHugeLinesAddOnlySupportedNames) {
    std::mt19937 random(7);
    std::string garbage(200000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() % 255 + 1); // no zero byte, so all of it is read
    garbage += "\n/v/kept.avi\n";
    garbage += std::string(10 * 1024 * 1024, 'a') + ".avi\n"; // one 10 MB line naming an .avi
    garbage += "/v/also kept.mp3";
    Write("garbage.lst", garbage);

    const FileList list = Load("garbage.lst");
    for (const FileRow& row : list.Rows())
        EXPECT_TRUE(IsSupportedFile(row.Rec.VideoFile)) << row.Rec.VideoFile;
    // The random bytes might form a supported name, so the count has no fixed value and the known
    // rows are found from the end. They are neighbours, which proves that the 10 MB line between
    // them gave no row.
    ASSERT_GE(list.Count(), 2);
    EXPECT_EQ(list.Row(list.Count() - 2).Rec.VideoFile, "kept.avi");
    EXPECT_EQ(list.Row(list.Count() - 1).Rec.VideoFile, "also kept.mp3");
    for (const FileRow& row : list.Rows())
        EXPECT_LE(RowFullPath(row.Rec).size(), kMaxListLineLength + 1);
}

TEST_F(ListFilesTest, UnreadableFilesThrowSystemError) {
    EXPECT_THROW(ReadListFile(Path("missing.lst")), std::system_error);
    // On Linux a directory can be opened for reading and fails at the read, so that step needs its
    // error check too.
    EXPECT_THROW(ReadListFile(dir_), std::system_error); // a directory
    EXPECT_THROW(WriteListFile(Path("no/such/dir/list.lst"), {}), std::system_error);
}

// What counts is the extension at the very end of the path, not one in a directory name or before
// another extension.
TEST(ListFileNames, ListFileExtensionAnyCase) {
    EXPECT_TRUE(IsListFileName("/a/list.LST"));
    EXPECT_TRUE(IsListFileName("/a/list.lst"));
    EXPECT_TRUE(IsListFileName("list.Lst"));
    EXPECT_FALSE(IsListFileName("/a.lst/clip.avi"));
    EXPECT_FALSE(IsListFileName("/a/list.lst.avi"));
    EXPECT_FALSE(IsListFileName("/a/lst"));
}
