// File operations, folders and shortcuts on Windows: UTF-8 names reach the
// system whole, long paths work, and saves replace files atomically.
#include "media/ListFiles.h"
#include "process/platform/win32/WinText.h"
#include "settings/AppParams.h"
#include "support/IniFile.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Shortcuts.h"
#include "support/TL_System.h"
#include "support/platform/win32/ShortcutsWin32.h"
#include "windows/WinTestSupport.h"

#include <gtest/gtest.h>

#include <system_error>

namespace cw {
namespace {

using test::WinTempDir;

// Each row runs through all three splitters, so directory, name and extension have to agree on
// where a path divides.
TEST(WinPaths, BothSeparatorsAndDriveRoots) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // The rows cover the awkward cuts: the dot in the folder "a.b" gives the file "c" no
    // extension, a drive root keeps its backslash ("C:\") while other folders lose theirs, and a
    // bare name has an empty directory.
    const Case cases[] = {
        {"C:\\clips\\a b.avi", "C:\\clips", "a b.avi", ".avi"},
        {"C:/clips/a.b/c", "C:/clips/a.b", "c", ""},
        {"C:\\clip.mp4", "C:\\", "clip.mp4", ".mp4"},
        {"\\\\server\\share\\x.mkv", "\\\\server\\share", "x.mkv", ".mkv"},
        {"clip.avi", "", "clip.avi", ".avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFileDir(c.path), c.dir);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    }
    EXPECT_EQ(NormalizeDir("C:\\video\\"), "C:\\video");
    EXPECT_EQ(NormalizeDir("C:\\video\\."), "C:\\video");
    // Unlike ExtractFileDir, NormalizeDir strips a drive root down to "C:", so JoinPath has to put
    // the separator back, as the next check shows.
    EXPECT_EQ(NormalizeDir("C:\\"), "C:");
    EXPECT_EQ(JoinPath("C:", "clip.avi"), "C:\\clip.avi");
    EXPECT_EQ(JoinPath("C:\\v\\", "\\clip.avi"), "C:\\v\\clip.avi");
    EXPECT_TRUE(IsAbsolutePath("C:\\x"));
    EXPECT_TRUE(IsAbsolutePath("\\\\server\\share"));
    EXPECT_FALSE(IsAbsolutePath("x\\y"));
    // "C:x" is relative to the current directory of drive C, so a drive letter without a separator
    // after it does not make a path absolute.
    EXPECT_FALSE(IsAbsolutePath("C:x"));
}

TEST(WinFiles, NonAsciiAndLongNamesAreWrittenReplacedAndReadBack) {
    WinTempDir dir;
    // Over MAX_PATH (260) in total: only the "\\?\" form reaches it.
    std::string deep = dir.Path();
    // Four names of 70 characters with their separators add 284 to the temporary path, which
    // passes 260 however short that path is. CreateDirectoryW makes one level at a time, so each
    // parent has to exist before the next pass.
    for (int i = 0; i < 4; ++i) {
        deep = JoinPath(deep, std::string(70, static_cast<char>('a' + i)));
        ASSERT_TRUE(::CreateDirectoryW(win::FilePath(deep).c_str(), nullptr) || DirExists(deep));
    }
    // One path tests characters (non-ASCII, spaces, and signs a command line would treat
    // specially), the other tests length.
    for (const std::string& path : {dir.File("zażółć 日本 & %x% ^.ini"), JoinPath(deep, "ünïcode.txt")}) {
        SCOPED_TRACE(path);
        WriteFileAtomically(path, "first");
        // This second write replaces an existing file. The length is given because a plain C
        // string would stop at the embedded null: 6 letters, 2 for the line end, 1 null and 3
        // letters make 12, and the literal's own terminator makes 13.
        WriteFileAtomically(path, std::string("second\r\n\0end", 13));
        EXPECT_EQ(ReadWholeFile(path), std::string("second\r\n\0end", 13));
        EXPECT_TRUE(FileExists(path));
        EXPECT_FALSE(DirExists(path));
        EXPECT_EQ(FileSizeByName(path), 13u);
        FileStamp stamp;
        EXPECT_TRUE(GetFileStamp(path, stamp));
        EXPECT_EQ(stamp.Size, 13u);
        EXPECT_GT(stamp.ModifiedSec, 0);
    }
    // No temporary file stays behind.
    int entries = 0;
    // The iterator does not descend, so the text file deep inside the long folders is not counted;
    // a leftover beside the .ini would make the count 3.
    for (const auto& e : std::filesystem::directory_iterator(FsPath(dir.Path()))) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2); // the .ini and the folder "aaa…"
}

TEST(WinFiles, ListFilesHoldDrivePathsAndDropRelativeLines) {
    // "C:e.avi" counts as relative despite its drive letter, and the forward slashes of
    // "D:/x/d.mp4" have to come through unchanged.
    const std::string text =
        "C:\\clips\\a b.avi\r\nrelative\\b.avi\r\n\\\\server\\share\\c.mkv\r\nD:/x/d.mp4\r\n"
        "C:e.avi\r\n";
    EXPECT_EQ(ListFilePaths(text),
              (std::vector<std::string>{"C:\\clips\\a b.avi", "\\\\server\\share\\c.mkv", "D:/x/d.mp4"}));
    FileList list;
    ASSERT_TRUE(list.AddToList("C:\\clips\\zażółć.avi", Language::English));
    EXPECT_EQ(BuildListFileText(list.Rows()), "C:\\clips\\zażółć.avi\r\n");
}

TEST(WinFiles, ReadingOrWritingWhereNothingCanBeRaisesASystemError) {
    WinTempDir dir;
    EXPECT_THROW(ReadWholeFile(dir.File("missing.txt")), std::system_error);
    // The parent folder is missing, and a save reports that instead of creating it.
    EXPECT_THROW(WriteFileAtomically(dir.File("no folder\\x.txt"), "x"), std::system_error);
    // The size query does not throw: 0 stands for a missing file as well as an empty one.
    EXPECT_EQ(FileSizeByName(dir.File("missing.txt")), 0u);
}

TEST(WinFiles, SameFileThroughOtherSpellingsAndUniqueNames) {
    WinTempDir dir;
    const std::string file = dir.File("Clip.AVI");
    WriteFileAtomically(file, "x");
    // The same file, spelt in another case and, after the loop, with forward slashes throughout.
    std::string other = dir.File("clip.avi");
    for (char& c : other)
        if (c == '\\')
            c = '/';
    EXPECT_TRUE(IsSameFile(file, other));
    EXPECT_TRUE(IsSameFile(file, JoinPath(JoinPath(dir.Path(), "."), "CLIP.avi")));
    WriteFileAtomically(dir.File("other.avi"), "x");
    // Both files hold "x", so equal content must not be enough to count as the same file.
    EXPECT_FALSE(IsSameFile(file, dir.File("other.avi")));
    FileId a, b;
    ASSERT_TRUE(GetFileId(file, a));
    ASSERT_TRUE(GetFileId(other, b));
    EXPECT_EQ(a, b);
    // "Clip.AVI" is taken, so the separator and a number padded to 3 digits go in before the
    // extension, whose case is kept.
    EXPECT_EQ(GetUniqueFileName(file, "_", 3), dir.File("Clip_001.AVI"));
}

TEST(WinFiles, ReadOnlyFileIsKeptBySavesAndGoesWithForceDelete) {
    WinTempDir dir;
    const std::string path = dir.File("read-only.ini");
    WriteFileAtomically(path, "[s]\r\nk=1\r\n");
    ASSERT_TRUE(::SetFileAttributesW(win::FilePath(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(IsReadOnlyFile(path));
    IniFile ini(path);
    ini.WriteString("s", "k", "2");
    EXPECT_THROW(ini.Save(), std::system_error);
    // The failed save must leave the old bytes whole, not a truncated or half-written file.
    EXPECT_EQ(ReadWholeFile(path), "[s]\r\nk=1\r\n");
    ForceDeleteFile(path);
    EXPECT_FALSE(FileExists(path));
}

TEST(WinSettings, BesideTheProgramWhenWritableElseApplicationData) {
    WinTempDir dir;
    EXPECT_EQ(ChooseDataDir(dir.Path()), dir.Path());
    const std::string appData = UserConfigBaseDir();
    ASSERT_FALSE(appData.empty());
    // A folder that does not exist cannot hold the settings, so the choice falls back to the
    // per-user location.
    EXPECT_EQ(ChooseDataDir(dir.File("missing")), JoinPath(appData, "Clipwright"));
    TAppParams p;
    InitAppParams(p, dir.Path(), dir.Path());
    EXPECT_EQ(p.IniFile, dir.File("clipwright.ini"));
    EXPECT_EQ(p.EncoderFile, "ffmpeg.exe");
    EXPECT_EQ(GetAppDir("C:\\Program Files\\Clipwright\\clipwright-cli.exe"),
              "C:\\Program Files\\Clipwright");
    // This ties the test to the name of its own executable; renaming the test program breaks it.
    EXPECT_NE(GetProgramPath().find("core_tests.exe"), std::string::npos);
}

TEST(WinSettings, EncoderBesideTheProgramThenOnPath) {
    WinTempDir app, onPath;
    TAppParams p;
    InitAppParams(p, app.Path(), app.Path());
    // PATH belongs to the whole process, so it is put back at the end. The checks in between are
    // EXPECT, since a failing ASSERT would return before the restore.
    const std::string oldPath = GetEnvVar("PATH");
    ::SetEnvironmentVariableW(L"PATH", win::Widen("relative;" + onPath.Path()).c_str());
    EXPECT_EQ(GetEncoderPath(p), "");
    WriteFileAtomically(onPath.File("ffmpeg.exe"), "MZ");
    EXPECT_EQ(GetEncoderPath(p), onPath.File("ffmpeg.exe"));
    WriteFileAtomically(app.File("ffmpeg.exe"), "MZ");
    // The same parameters now give another answer, so the lookup has to search again at each call,
    // with the program's folder ahead of PATH.
    EXPECT_EQ(GetEncoderPath(p), app.File("ffmpeg.exe"));
    ::SetEnvironmentVariableW(L"PATH", win::Widen(oldPath).c_str());
}

TEST(WinShortcuts, ShellLinkIsWrittenAndReadBack) {
    WinTempDir dir;
    ShortcutFolders folders;
    // Neither shortcut folder is created here, so CreateShortcut has to make the missing desktop
    // folder itself.
    folders.Desktop = dir.File("Desktop ż");
    folders.StartMenu = dir.File("Programs");
    const std::string programDir = dir.File("Clipwright ż");
    ASSERT_TRUE(::CreateDirectoryW(win::FilePath(programDir).c_str(), nullptr));
    const std::string target = JoinPath(programDir, "clipwright.exe");
    WriteFileAtomically(target, "MZ");
    ASSERT_FALSE(ShortcutExists(folders, ShortcutFolder::Desktop, kShortcutFileName));
    ASSERT_TRUE(CreateShortcut("Tolvane Clipwright – converter", target, folders, ShortcutFolder::Desktop,
                               kShortcutFileName));
    EXPECT_TRUE(ShortcutExists(folders, ShortcutFolder::Desktop, kShortcutFileName));
    EXPECT_FALSE(ShortcutExists(folders, ShortcutFolder::StartMenu, kShortcutFileName));
    ShortcutInfo info;
    ASSERT_TRUE(ReadShortcut(ShortcutPath(folders, ShortcutFolder::Desktop, kShortcutFileName), info));
    EXPECT_EQ(info.Target, target);
    // No working directory was passed in; it is derived from the folder of the target.
    EXPECT_EQ(info.WorkingDir, programDir);
    EXPECT_EQ(info.Description, "Tolvane Clipwright – converter");
    DeleteShortcut(folders, ShortcutFolder::Desktop, kShortcutFileName);
    EXPECT_FALSE(ShortcutExists(folders, ShortcutFolder::Desktop, kShortcutFileName));

    // The real folders are only looked up, and no shortcut is written to them.
    const ShortcutFolders known = ResolveShortcutFolders(ProcessEnvironment());
    EXPECT_FALSE(known.Desktop.empty());
    EXPECT_FALSE(known.StartMenu.empty());
}

} // namespace
} // namespace cw
