/*
 * Checks the support code that puts a program's launcher on the desktop and in the start menu. An
 * environment map is resolved to a pair of folders, and these folders plus a file name drive the
 * create, exists and delete calls, so the tests steer everything through the map and the real home
 * stays untouched. The text tests cover quoting and the entry's contents without a disk. The
 * folder tests write into a temporary home and compare the file with the same text function.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/TL_FileSystem.h"
#include "support/TL_Shortcuts.h"
#include "support/TempDir.h"

using namespace cw;
namespace fs = std::filesystem;

// POSIX leaves this declaration to the program; RunProgram hands it on so that the child gets the
// test's real environment, not the one from Env().
extern char** environ;

namespace {

class ShortcutsTest : public ::testing::Test {
protected:
    // An environment with the tools of this machine's PATH but our own home.
    Environment Env() const {
        // getenv gives null for an unset variable, and a std::string must not be built from null,
        // hence the fallback.
        const char* path = std::getenv("PATH");
        return {
            {"HOME", home_}, {"PATH", path ? path : "/usr/bin:/bin"}, {"XDG_CONFIG_HOME", home_ + "/cfg"}};
    }

    // Must stay above home_: members are initialised in declaration order, and home_ reads the
    // path of this one.
    test::TempDir tempDir_;
    std::string home_ = tempDir_.Path();
};

// Runs a program with arguments (no shell) and returns its exit status.
int RunProgram(const std::vector<std::string>& args) {
    // The pointers refer into args, which outlives the spawn, and posix_spawnp does not write to
    // the strings, so casting away const is harmless here.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list has no count; the null pointer marks its end.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, the same as one that did not
    // start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(ShortcutsTest, FolderResolution) {
    Environment env = Env();
    env.erase("PATH"); // no xdg-user-dir to be found
    ShortcutFolders f = ResolveShortcutFolders(env);
    EXPECT_EQ(f.Desktop, home_ + "/Desktop");
    EXPECT_EQ(f.StartMenu, home_ + "/.local/share/applications");

    // The trailing slash must not be doubled: home/data/ gives home/data/applications.
    env["XDG_DATA_HOME"] = home_ + "/data/";
    EXPECT_EQ(ResolveShortcutFolders(env).StartMenu, home_ + "/data/applications");
    env["XDG_DATA_HOME"] = "relative/data"; // invalid, ignored
    EXPECT_EQ(ResolveShortcutFolders(env).StartMenu, home_ + "/.local/share/applications");

    // Without HOME both folders are empty strings, and the calls below must report failure rather
    // than work on a path at the root.
    f = ResolveShortcutFolders({});
    EXPECT_EQ(f.Desktop, "");
    EXPECT_EQ(f.StartMenu, "");
    EXPECT_FALSE(ShortcutExists(f, ShortcutFolder::Desktop, kShortcutFileName));
    EXPECT_FALSE(
        CreateShortcut("Tolvane Clipwright", "/usr/bin/true", f, ShortcutFolder::Desktop, kShortcutFileName));
}

TEST_F(ShortcutsTest, DesktopFolderFromXdgUserDir) {
    if (!FileExists("/usr/bin/xdg-user-dir"))
        GTEST_SKIP() << "xdg-user-dir not installed";
    fs::create_directories(home_ + "/cfg");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it. $HOME stands there literally and is resolved with the home from Env().
    std::ofstream(home_ + "/cfg/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(ResolveShortcutFolders(Env()).Desktop, home_ + "/Schreibtisch");
    EXPECT_EQ(QueryXdgUserDir("DESKTOP", Env()), home_ + "/Schreibtisch");
}

TEST(ShortcutText, ExecQuotingAndStringEscapes) {
    const std::pair<const char*, const char*> exec[] = {
        {"/opt/clipwright/clipwright", R"("/opt/clipwright/clipwright")"},
        {"/opt/Tolvane Clipwright/clipwright", R"("/opt/Tolvane Clipwright/clipwright")"},
        {R"(/o/$HOME/`x`/"q")", R"("/o/\$HOME/\`x\`/\"q\"")"},
        {"/o/50%/c", R"("/o/50%%/c")"},
        {R"(/o/back\slash)", R"("/o/back\\slash")"},
    };
    for (const auto& [path, quoted] : exec)
        EXPECT_EQ(QuoteExecArg(path), quoted) << path;
    // The Exec value is a string too: its backslashes are escaped once more.
    EXPECT_EQ(EscapeDesktopString(QuoteExecArg(R"(/o/back\slash)")), R"("/o/back\\\\slash")");
    EXPECT_EQ(EscapeDesktopString("  a\tb\nc\r"), R"(\s\sa\tb\nc\r)");

    // The needles below begin and end with a newline, so a key has to fill a whole line to match.
    const std::string text = DesktopEntryText("Tolvane Clipwright", "/opt/Tolvane Clipwright/clipwright");
    EXPECT_NE(text.find("\nExec=\"/opt/Tolvane Clipwright/clipwright\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=/opt/Tolvane Clipwright\n"), std::string::npos) << text;
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(text.find("Icon="), std::string::npos) << "no icon, no Icon key";
    EXPECT_NE(DesktopEntryText("Tolvane Clipwright", "/usr/bin/clipwright", "clipwright")
                  .find("\nIcon=clipwright\n"),
              std::string::npos);
}

TEST_F(ShortcutsTest, CreateExistsDeleteInBothFolders) {
    const ShortcutFolders folders = ResolveShortcutFolders(Env());
    // The space and the dollar sign force quoting in Exec, so the validator below sees an escaped
    // path too.
    const std::string target = home_ + "/my $dir/clip wright";
    const std::string icon = home_ + "/my $dir/icons/hicolor/scalable/apps/clipwright.svg";
    for (const ShortcutFolder folder : {ShortcutFolder::Desktop, ShortcutFolder::StartMenu}) {
        const std::string path = ShortcutPath(folders, folder, kShortcutFileName);
        EXPECT_FALSE(ShortcutExists(folders, folder, kShortcutFileName));
        DeleteShortcut(folders, folder, kShortcutFileName); // nothing to delete: no error

        // The folders do not exist yet; creating the shortcut makes them.
        ASSERT_TRUE(CreateShortcut("Tolvane Clipwright", target, folders, folder, kShortcutFileName, icon));
        EXPECT_TRUE(ShortcutExists(folders, folder, kShortcutFileName));
        EXPECT_EQ(ExtractFileName(path), "Tolvane Clipwright.desktop");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The owner's execute bit must be set on the entry file itself.
        EXPECT_TRUE(st.st_mode & S_IXUSR);
        EXPECT_EQ(ReadWholeFile(path), DesktopEntryText("Tolvane Clipwright", target, icon));
        if (FileExists("/usr/bin/desktop-file-validate")) {
            EXPECT_EQ(RunProgram({"desktop-file-validate", path}), 0) << ReadWholeFile(path);
        }

        DeleteShortcut(folders, folder, kShortcutFileName);
        EXPECT_FALSE(ShortcutExists(folders, folder, kShortcutFileName));
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(folders.Desktop, home_ + "/Desktop");
}

TEST_F(ShortcutsTest, AnyFileWithTheNameCountsAndUnwritableFolderFails) {
    // Desktop is the temporary home, which exists; the start menu lies below "blocked", which
    // becomes a plain file further down, so no folder can be made there.
    ShortcutFolders folders{home_, home_ + "/blocked/applications"};
    std::ofstream(home_ + "/" + kShortcutFileName) << "not a desktop entry";
    EXPECT_TRUE(ShortcutExists(folders, ShortcutFolder::Desktop, kShortcutFileName));
    DeleteShortcut(folders, ShortcutFolder::Desktop, kShortcutFileName);
    EXPECT_FALSE(fs::exists(home_ + "/" + kShortcutFileName));

    std::ofstream(home_ + "/blocked") << "a file where a folder should be";
    EXPECT_FALSE(CreateShortcut("Tolvane Clipwright", "/usr/bin/true", folders, ShortcutFolder::StartMenu,
                                kShortcutFileName));
    EXPECT_FALSE(ShortcutExists(folders, ShortcutFolder::StartMenu, kShortcutFileName));
}
