/*
 * Checks how the program's directories, settings paths, encoder and icons are worked out, by
 * laying out small file trees in temporary directories and comparing the returned paths as exact
 * strings, slashes included. The environment and the current directory belong to the whole
 * process, so scoped guards change them and put them back on leaving the scope, which keeps one
 * test from affecting the next. Small helpers write the files a case needs. Several tests call the
 * same function again after adding or removing a file, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "Version.h"
#include "settings/AppParams.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // An empty optional unsets the variable, which is not the same as setting it to "". The old
    // value is copied before the change, since setenv may invalidate the pointer from getenv. The
    // name is kept as a bare pointer and must outlive the guard; the tests pass literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Changes the current directory for one test.
class ScopedCwd {
public:
    // The initialiser records the old directory before the body changes it. If the change throws,
    // the object was never built and no destructor runs, but then the directory has not moved
    // either.
    explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

// The mode is set by chmod after writing, so the umask has no say in it. Passing 0644 gives a file
// that exists but lacks execute permission.
std::string MakeExecutable(const test::TempDir& dir, const std::string& name, mode_t mode = 0755) {
    const std::string path = dir.Write(name, "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(AppParams, GetAppDirCleansTheDirectoryPart) {
    // The result is what stands before the last separator, with a "." part dropped. A program in
    // the root and a bare name both give "", so the two cannot be told apart from the result.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"/opt/clipwright/clipwright", "/opt/clipwright"},
        {"/opt/tools/./clipwright", "/opt/tools"},
        {"/opt//clipwright", "/opt/"}, // only one separator goes
        {"/clipwright", ""},
        {"clipwright", ""},
    };
    for (const auto& [program, dir] : cases) {
        SCOPED_TRACE(program);
        EXPECT_EQ(GetAppDir(program), dir);
    }
    // This is the path of the running test binary itself, so the last check holds only while the
    // test executable is called core_tests.
    const std::string self = GetProgramPath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_EQ(self.substr(self.rfind('/') + 1), "core_tests");
}

TEST(AppParams, InitAppParamsFillsEveryField) {
    // The fields set by hand differ from the values expected below, so a field that InitAppParams
    // left alone would show up.
    TAppParams p;
    p.LangPolish = true;
    p.EncoderFile = "/usr/bin/other";
    p.ProgressColor = {1, 2, 3};
    InitAppParams(p, "/opt/cw", "/home/u/.config/clipwright");
    EXPECT_FALSE(p.LangPolish);
    EXPECT_EQ(p.EncoderFile, "ffmpeg");
    EXPECT_EQ(p.AppDir, "/opt/cw");
    EXPECT_EQ(p.DataDir, "/home/u/.config/clipwright");
    EXPECT_EQ(p.IniFile, "/home/u/.config/clipwright/clipwright.ini");
    EXPECT_EQ(p.ResolutionsFile, "/home/u/.config/clipwright/clipwright_resolutions.txt");
    EXPECT_EQ(p.ProfilesDir, "/home/u/.config/clipwright/profiles");
    EXPECT_EQ(p.LastProfileFile, "/home/u/.config/clipwright/profiles/__Last.ini");
    EXPECT_EQ(p.ProgressColor, (Rgb{0, 0, 0}));
    EXPECT_EQ(p.SuccessColor, (Rgb{0, 0, 255}));
    EXPECT_EQ(p.FailureColor, (Rgb{255, 0, 0}));

    // A program in the root directory: AppDir is empty, the paths stay absolute.
    InitAppParams(p, "", "");
    // The same p is used again, so a path left over from the first call would be noticed.
    EXPECT_EQ(p.IniFile, "/clipwright.ini");
    EXPECT_EQ(p.LastProfileFile, "/profiles/__Last.ini");
}

TEST(AppParams, DataDirIsTheProgramDirectoryWhenWritable) {
    test::TempDir home;
    test::TempDir app;
    ScopedEnv homeEnv("HOME", home.Path());
    {
        // The trailing slash is deliberate: the expected path has a single separator before
        // "clipwright".
        ScopedEnv xdg("XDG_CONFIG_HOME", home.Path() + "/cfg/");
        EXPECT_EQ(ChooseDataDir(app.Path()), app.Path());
        // "gone" is never created, so it cannot serve as the data directory and the choice falls
        // to the user's configuration directory.
        EXPECT_EQ(ChooseDataDir(app.Path() + "/gone"), home.Path() + "/cfg/clipwright");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(ChooseDataDir(app.Path() + "/gone"), home.Path() + "/.config/clipwright");
    }
    {
        // A relative XDG_CONFIG_HOME is ignored as if it were unset, so the result does not depend
        // on the current directory.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/cfg");
        EXPECT_EQ(ChooseDataDir(app.Path() + "/gone"), home.Path() + "/.config/clipwright");
    }
    if (::geteuid() != 0) { // root may write anywhere
        ::chmod(app.Path().c_str(), 0555);
        // Here the directory exists but its mode 0555 forbids writing, the other way to reach the
        // fallback. The mode goes back to 0755 before app is destroyed.
        ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(ChooseDataDir(app.Path()), home.Path() + "/.config/clipwright");
        ::chmod(app.Path().c_str(), 0755);
    }
}

// A tree laid out as an installation under `root`/usr, or as a build tree.
struct ProgramTree {
    test::TempDir root;
    std::string Usr() const { return root.Path() + "/usr"; }
    std::string Bin() const { return Usr() + "/bin"; }
    // The path is relative to the root, not to usr. Missing parent directories are made first, so
    // a test can name a deep file in one call, and the full path comes back for comparison.
    std::string Put(const std::string& relative, const std::string& text = "") const {
        const std::filesystem::path path = root.Path() + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        return root.Write(relative, text);
    }
};

TEST(AppParams, InstalledWhenTheDesktopEntryOrSharedDataIsBesideTheProgram) {
    const std::string entry = std::string("usr/share/applications/") + CLIPWRIGHT_APP_ID + ".desktop";
    const std::vector<std::pair<const char*, std::string>> cases{
        {"build tree", ""},
        {"desktop entry", entry},
        {"shared data only", "usr/share/clipwright/clipwright_resolutions.txt"},
        {"an unrelated entry", "usr/share/applications/other.desktop"},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        ProgramTree tree;
        // Made for each case, because Put creates only the parents of its own file and the build
        // tree case puts none.
        std::filesystem::create_directories(tree.Bin());
        if (!file.empty())
            tree.Put(file);
        const InstallLayout layout = GetInstallLayout(tree.Bin());
        // The expectation is read off the file name: "other.desktop" and the empty name lack
        // "clipwright" and count as not installed. A new case has to fit this rule or carry its
        // own flag.
        const bool installed = file.find("clipwright") != std::string::npos;
        EXPECT_EQ(layout.Installed, installed);
        EXPECT_EQ(layout.SharedDataDir, installed ? tree.Usr() + "/share/clipwright" : "");
        EXPECT_EQ(layout.IconsDir,
                  installed ? tree.Usr() + "/share/icons/hicolor" : tree.Bin() + "/icons/hicolor");
    }
}

TEST(AppParams, InstalledProgramKeepsSettingsWithTheUserAndFindsSharedData) {
    ProgramTree tree;
    test::TempDir home;
    ScopedEnv homeEnv("HOME", home.Path());
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    tree.Put(std::string("usr/share/applications/") + CLIPWRIGHT_APP_ID + ".desktop");
    // The returned path is kept because ResolutionsFile must equal it while the user has no copy.
    const std::string shared = tree.Put("usr/share/clipwright/clipwright_resolutions.txt", "1 x 1\n");
    tree.Put("usr/share/clipwright/ffmpeg_help.txt", "help");
    tree.Put("usr/bin/clipwright_resolutions.txt", "never read beside an installed program");

    TAppParams p;
    InitProgramAppParams(p, tree.Bin()); // the directory is writable, as for root in /usr/bin
    const std::string config = home.Path() + "/.config/clipwright";
    EXPECT_EQ(p.DataDir, config);
    EXPECT_EQ(p.IniFile, config + "/clipwright.ini");
    EXPECT_EQ(p.ProfilesDir, config + "/profiles");
    EXPECT_EQ(p.ResolutionsFile, shared);
    // The order is the search order: the user's directory first, then the shared one.
    EXPECT_EQ(DataFileDirs(p), (std::vector<std::string>{config, tree.Usr() + "/share/clipwright"}));
    EXPECT_EQ(FindDataFile(p, kEncoderHelpFileName), tree.Usr() + "/share/clipwright/ffmpeg_help.txt");
    EXPECT_EQ(FindDataFile(p, "missing.txt"), "");
    EXPECT_EQ(DefaultFilesDir(p), home.Path());
    EXPECT_EQ(ShortcutIcon(p), CLIPWRIGHT_ICON_NAME);

    // The user's own copy comes first.
    std::filesystem::create_directories(config);
    const std::string own = home.Write(".config/clipwright/clipwright_resolutions.txt", "2 x 2\n");
    // ResolutionsFile was settled by the earlier call, so the parameters are filled again to pick
    // up the new file.
    InitProgramAppParams(p, tree.Bin());
    EXPECT_EQ(p.ResolutionsFile, own);
}

TEST(AppParams, BuildTreeProgramKeepsItsFilesBesideItself) {
    ProgramTree tree;
    // Neither a desktop entry nor shared data is laid out around this directory, so the program
    // counts as not installed.
    const std::string app = tree.root.Path() + "/build/src/app";
    std::filesystem::create_directories(app);
    TAppParams p;
    InitProgramAppParams(p, app);
    EXPECT_EQ(p.DataDir, app);
    EXPECT_EQ(p.SharedDataDir, "");
    EXPECT_EQ(p.ResolutionsFile, app + "/clipwright_resolutions.txt"); // where the user would put one
    // With no shared directory the list has one entry, not a second empty one.
    EXPECT_EQ(DataFileDirs(p), std::vector<std::string>{app});
    EXPECT_EQ(DefaultFilesDir(p), app);
    EXPECT_EQ(ShortcutIcon(p), "") << "no icon copied beside the program";
    EXPECT_TRUE(ProgramIconFiles(p.IconsDir).empty());

    // The icons are added after p was filled and p is not filled again, so the checks below show
    // that icons are looked up at each call.
    const std::string png16 = tree.Put("build/src/app/icons/hicolor/16x16/apps/clipwright.png");
    const std::string png48 = tree.Put("build/src/app/icons/hicolor/48x48/apps/clipwright.png");
    EXPECT_EQ(ProgramIconFiles(p.IconsDir), (std::vector<std::string>{png16, png48}));
    // With 16x16 and 48x48 present the larger one is taken; once the scalable file exists it wins
    // over both.
    EXPECT_EQ(ShortcutIcon(p), png48);
    const std::string svg = tree.Put("build/src/app/icons/hicolor/scalable/apps/clipwright.svg");
    EXPECT_EQ(ShortcutIcon(p), svg);
    const std::string help = tree.Put("build/src/app/ffmpeg_help.txt");
    EXPECT_EQ(FindDataFile(p, kEncoderHelpFileName), help);
}

TEST(AppParams, EncoderBesideTheProgramComesFirstThenPath) {
    test::TempDir app;
    test::TempDir bin1;
    test::TempDir bin2;
    test::TempDir cwd;
    TAppParams p;
    InitAppParams(p, app.Path(), app.Path());
    // Declared after cwd and so destroyed before it: the process has left the directory by the
    // time cwd is cleaned up.
    ScopedCwd inCwd(cwd.Path());
    MakeExecutable(cwd, "ffmpeg"); // never taken from the current directory
    MakeExecutable(bin1, "ffmpeg", 0644);
    const std::string onPath = MakeExecutable(bin2, "ffmpeg");
    // The empty entry, "." and "relative" all depend on the current directory, where a runnable
    // ffmpeg lies in wait, and must be passed over. The slash after bin2 must not be doubled in
    // the result.
    ScopedEnv path("PATH", ":.:relative:" + bin1.Path() + ":" + bin2.Path() + "/");

    EXPECT_EQ(GetEncoderPath(p), bin2.Path() + "/ffmpeg"); // bin1's copy cannot be run

    // Mode 0644 is enough here: beside the program the file is taken without execute permission,
    // while bin1's copy with the same mode was skipped on PATH.
    const std::string beside = MakeExecutable(app, "ffmpeg", 0644);
    EXPECT_EQ(GetEncoderPath(p), beside);

    // Both accepted copies go, leaving the one in the current directory and bin1's, and neither
    // may be returned.
    std::filesystem::remove(beside);
    std::filesystem::remove(onPath);
    EXPECT_EQ(GetEncoderPath(p), "");

    {
        ScopedEnv noPath("PATH", std::nullopt);
        EXPECT_EQ(GetEncoderPath(p), "");
    }
    p.EncoderFile = "";
    EXPECT_EQ(GetEncoderPath(p), "");
}

TEST(AppParams, EncoderWithDirectoryPartIsUsedAsItStands) {
    test::TempDir app;
    test::TempDir other;
    TAppParams p;
    InitAppParams(p, app.Path(), app.Path());
    const std::string absolute = MakeExecutable(other, "my-ffmpeg");
    p.EncoderFile = absolute;
    EXPECT_EQ(GetEncoderPath(p), absolute);

    // A name with a slash is looked up from the current directory and returned unchanged, unlike
    // the bare name, which is not found there.
    ScopedCwd inOther(other.Path());
    p.EncoderFile = "./my-ffmpeg";
    EXPECT_EQ(GetEncoderPath(p), "./my-ffmpeg");
    p.EncoderFile = other.Path() + "/missing";
    EXPECT_EQ(GetEncoderPath(p), "");
    p.EncoderFile = other.Path(); // a directory is no encoder
    EXPECT_EQ(GetEncoderPath(p), "");
}

TEST(AppParams, SettingsKeyOverridesTheEncoderOnlyWithAnExistingFile) {
    test::TempDir other;
    const std::string encoder = MakeExecutable(other, "ffmpeg-7");
    TAppParams p;
    InitAppParams(p, "/opt/cw", "/opt/cw");
    ApplyEncoderOverride(p, encoder);
    EXPECT_EQ(p.EncoderFile, encoder);
    // p still holds the override from the call before, so this shows that a missing file brings
    // back the default "ffmpeg" instead of keeping the earlier choice.
    ApplyEncoderOverride(p, other.File("nothing-here"));
    EXPECT_EQ(p.EncoderFile, "ffmpeg");
    ApplyEncoderOverride(p, "");
    EXPECT_EQ(p.EncoderFile, "ffmpeg");
    ApplyEncoderOverride(p, other.Path());
    EXPECT_EQ(p.EncoderFile, "ffmpeg");
}

TEST(AppParams, EncoderMissingTextInBothLanguages) {
    // The whole text is compared, line breaks included, so a change of wording has to be made here
    // as well.
    EXPECT_EQ(EncoderMissingText(Language::English),
              "Could not find FFmpeg encoder!\r\n\r\n"
              "Remember to extract all files from the original ZIP archive (Tolvane_Clipwright.zip). "
              "Especially all "
              "EXE files.\r\n\r\n"
              "You can download the latest version of Tolvane Clipwright from " +
                  std::string(kHomePageUrl) + ".");
    EXPECT_EQ(
        EncoderMissingText(Language::Polish),
        "Nie można odnaleźć kodera FFmpeg!\r\n\r\n"
        "Przed rozpoczęciem korzystania z programu Tolvane Clipwright należy wypakować WSZYSTKIE pliki z "
        "dystrybucyjnego archiwum Tolvane_Clipwright.zip (a w szczególności wszystkie pliki EXE).\r\n\r\n"
        "Jeśli przez przypadek usunąłeś potrzebne pliki, możesz pobrać najnowszą wersję programu ze strony " +
            std::string(kHomePageUrlPl) + ".");
    // If the two addresses were equal, a text using the wrong language's address would pass the
    // checks above.
    EXPECT_NE(std::string(kHomePageUrl), kHomePageUrlPl);
}

} // namespace
} // namespace cw
