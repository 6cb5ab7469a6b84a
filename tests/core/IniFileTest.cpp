/*
 * Exercises IniFile through its public calls: text goes in by SetText or from a file, typed reads
 * and writes work on it, and Save puts it back on disk. Writes stay in memory until Save, so the
 * tests compare the saved file as raw text or load it again with a second IniFile, which shares
 * nothing with the first but the path. Loading is expected to be quiet and saving strict: a path
 * that is missing, unreadable or of the wrong kind still gives a usable object, and a Save that
 * would lose data throws std::system_error. Files live in a TempDir of the test's own.
 */
#include "support/IniFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cw {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// The list collects what an INI reader could take for syntax: outer blanks, quotes around a value
// or inside it, equals signs, comment marks and section brackets. Each must come back byte for
// byte, so a change to the quoting in the writer has to be matched in the reader.
TEST(IniFileTest, EveryWrittenValueReadsBackUnchanged) {
    const std::vector<std::string> values = {
        "",
        "plain",
        "  two leading blanks",
        "trailing blank ",
        "\tleading tab",
        "\"quoted\"",
        "\"",
        "\"\"",
        "\" both ends and inside \"",
        "half \"quoted",
        "a=b=c",
        "=",
        "x;y",
        "; looks like a comment",
        "# looks like a comment",
        "[looks like a section]",
        "-threads 2 -g 250 -vf \"scale=320:-2\"",
        "zażółć gęślą jaźń",
        " ",
    };
    TempDir dir;
    const std::string path = dir.File("values.ini");
    {
        // The inner scope ends the writer before the file is loaded again, so the values compared
        // below can come from the disk alone.
        IniFile ini(path);
        for (size_t i = 0; i < values.size(); ++i)
            ini.WriteString("S", "Key" + std::to_string(i), values[i]);
        ini.Save();
    }
    IniFile reread(path);
    // The default "<missing>" tells a lost key from a stored empty value: Key0 holds "" and has to
    // come back as "", not as the default.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(reread.ReadString("S", "Key" + std::to_string(i), "<missing>"), values[i]) << "value " << i;
}

TEST(IniFileTest, TypedValuesAndDefaults) {
    // The path is empty because nothing is saved here; SetText supplies the content that a file
    // would otherwise give.
    IniFile ini("");
    ini.SetText("[Main]\n"
                "Int = 42 \n"
                "Neg=-7\n"
                "Hex=$10\n"
                "Quoted=\"12\"\n"
                "Junk=12abc\n"
                "Huge=99999999999\n"
                "Empty=\n"
                "Two=2\n"
                "Zero=0\n"
                "Word=yes\n");
    // Section and key are found whatever their case, and blanks around the equals sign and after
    // the number do not count: "Int = 42 " gives 42.
    EXPECT_EQ(ini.ReadInteger("MAIN", "int", -1), 42);
    EXPECT_EQ(ini.ReadInteger("main", "NEG", -1), -7);
    // A leading dollar sign marks a hexadecimal number, so $10 is 16.
    EXPECT_EQ(ini.ReadInteger("Main", "Hex", -1), 16);
    EXPECT_EQ(ini.ReadInteger("Main", "Quoted", -1), 12);
    // A number is taken whole or not at all. "12abc" does not give 12, 99999999999 does not fit a
    // 32-bit int and is not wrapped, and an empty value is no number; each falls back to the
    // default, as a missing key does.
    for (const char* key : {"Junk", "Huge", "Empty", "Missing"})
        EXPECT_EQ(ini.ReadInteger("Main", key, -1), -1) << key;
    EXPECT_EQ(ini.ReadInteger("Other", "Int", -1), -1);

    // A bool is read as a number, and 2 counts as true just as 1 would. "yes" is not a number, so
    // the default comes back; asking with both defaults shows that the word itself is not
    // understood.
    EXPECT_TRUE(ini.ReadBool("Main", "Two", false));
    EXPECT_FALSE(ini.ReadBool("Main", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("Main", "Word", true));
    EXPECT_FALSE(ini.ReadBool("Main", "Word", false));

    // An empty value is still a value: ReadString returns "" for it and ValueExists is true,
    // although ReadInteger above used its default for the same key.
    EXPECT_EQ(ini.ReadString("Main", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadString("Main", "Missing", "default"), "default");
    EXPECT_TRUE(ini.ValueExists("MAIN", "EMPTY"));
    EXPECT_TRUE(ini.SectionExists("mAiN"));
    EXPECT_FALSE(ini.SectionExists("Other"));

    // The smallest 32-bit int is spelled as a subtraction because 2147483648 does not fit an int,
    // so a minus sign in front of it would act on a wider type.
    ini.WriteInteger("Main", "Neg", -2147483647 - 1);
    ini.WriteBool("main", "NewFlag", true);
    EXPECT_EQ(ini.ReadInteger("Main", "neg", 0), -2147483647 - 1);
    EXPECT_TRUE(ini.ReadBool("Main", "newflag", false));
}

// The saved file is compared as a whole, so a lost comment, a moved line or a tidied blank in an
// untouched line fails the test.
TEST(IniFileTest, RewriteKeepsEverythingElseInPlace) {
    const std::string original = "; written by hand\n"
                                 "stray=before any section\n"
                                 "[Main]\n"
                                 "Keep=1\n"
                                 "language = PL\n"
                                 "; a note inside Main\n"
                                 "\n"
                                 "[Unknown Section]\n"
                                 "Whatever=  \"kept as it is\"  \n"
                                 "garbage line without equals\n"
                                 "[Video]\n"
                                 "OutputFormat=3\n";
    TempDir dir;
    const std::string path = dir.File("keep.ini");
    WriteText(path, original);
    IniFile ini(path);
    // The line is replaced where it stands and takes the caller's spelling of the key without
    // blanks: "language = PL" becomes "Language=EN". The header keeps its own spelling, [Main],
    // though the caller wrote MAIN.
    ini.WriteString("MAIN", "Language", "EN");
    // A new key goes right after the last key of its section, ahead of the comment and the blank
    // line that follow, so it does not end up below the gap before the next header.
    ini.WriteString("Main", "Added", "new");
    ini.WriteInteger("video", "OutputFormat", 5);
    // A section that does not exist yet is added at the end of the text, header first.
    ini.WriteString("Audio", "Volume", "100");
    ini.Save();
    EXPECT_EQ(ReadText(path), "; written by hand\n"
                              "stray=before any section\n"
                              "[Main]\n"
                              "Keep=1\n"
                              "Language=EN\n"
                              "Added=new\n"
                              "; a note inside Main\n"
                              "\n"
                              "[Unknown Section]\n"
                              "Whatever=  \"kept as it is\"  \n"
                              "garbage line without equals\n"
                              "[Video]\n"
                              "OutputFormat=5\n"
                              "[Audio]\n"
                              "Volume=100\n");
    // A key before every section belongs to none.
    EXPECT_FALSE(ini.ValueExists("", "stray"));
}

// Two marks stand in front of the header. If just one were removed, the other would be saved at
// the start of the file and removed by the next load, so the text would differ between one load
// and the next. The path does not exist, which the constructor accepts.
TEST(IniFileTest, EveryLeadingByteOrderMarkGoesSoASaveReadsBackTheSame) {
    IniFile ini("/nonexistent/a.ini");
    ini.SetText("\xEF\xBB\xBF\xEF\xBB\xBF[Main]\nA=1\n");
    EXPECT_EQ(ini.GetText(), "[Main]\nA=1\n");
    EXPECT_EQ(ini.ReadString("Main", "A", ""), "1");
}

TEST(IniFileTest, LineEndsAndByteOrderMark) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The fourth case has no line break after its last line. The added key must not be glued to it
    // as "y=twoz=3"; the missing break is put in first.
    const std::vector<Case> cases = {
        {"LF", "[A]\nx=1\ny=two\n"},
        {"CR LF", "[A]\r\nx=1\r\ny=two\r\n"},
        {"CR", "[A]\rx=1\ry=two\r"},
        {"BOM and CR LF", "\xEF\xBB\xBF[A]\r\nx=1\r\ny=two"},
        {"BOM and LF", "\xEF\xBB\xBF[A]\nx=1\ny=two\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("ends.ini");
        WriteText(path, c.text);
        IniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("a", "x", 0), 1);
        EXPECT_EQ(ini.ReadString("a", "y", ""), "two");
        ini.WriteString("A", "z", "3");
        ini.Save();
        // The file keeps its own line ends and loses the byte order mark.
        const std::string saved = ReadText(path);
        // CR LF has to be looked for before CR, since a text with CR LF also contains a CR and
        // would be taken for the wrong kind.
        const std::string end = c.text.find("\r\n") != std::string::npos ? "\r\n"
                                : c.text.find('\r') != std::string::npos ? "\r"
                                                                         : "\n";
        // Comparing the whole text shows that the old lines and the new one share one kind of line
        // end, and that no byte order mark is left in front.
        EXPECT_EQ(saved, "[A]" + end + "x=1" + end + "y=two" + end + "z=3" + end);
    }
}

TEST(IniFileTest, DuplicateSectionsAndKeysFirstWins) {
    TempDir dir;
    const std::string path = dir.File("dup.ini");
    const std::string text = "[A]\nk=first\nk=second\n[B]\nk=b\n[a]\nk=third\nonly=in duplicate\n";
    WriteText(path, text);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "K", ""), "first");
    // Keys of a later section of the same name are not seen.
    EXPECT_EQ(ini.ReadString("A", "only", "none"), "none");
    // Writing follows the same rule as reading: the first k of the first [A] is changed, while
    // k=second and the k of the later [a] stay as they were.
    ini.WriteString("a", "K", "changed");
    // Since the later [a] is not seen, "only" counts as missing and is added to the first section,
    // after its last key. Changing the line in the duplicate instead would store a value that
    // ReadString could not find again.
    ini.WriteString("a", "only", "added");
    ini.Save();
    EXPECT_EQ(ReadText(path),
              "[A]\nK=changed\nk=second\nonly=added\n[B]\nk=b\n[a]\nk=third\nonly=in duplicate\n");
    IniFile reread(path);
    EXPECT_EQ(reread.ReadString("A", "k", ""), "changed");
    EXPECT_EQ(reread.ReadString("A", "only", ""), "added");
}

// The limit applies when a value is read, not when it is written, so a long value in a file is not
// shortened by saving other keys.
TEST(IniFileTest, ValuesAreCutTo2047Characters) {
    IniFile ini("");
    const std::string longAscii(5000, 'x');
    std::string longPolish;
    for (int i = 0; i < 3000; ++i)
        longPolish += "ł";
    // One value is far over the limit in single bytes, one is over it in two-byte characters, and
    // one sits exactly on it and must come back uncut.
    ini.WriteString("S", "Ascii", longAscii);
    ini.WriteString("S", "Polish", longPolish);
    ini.WriteString("S", "Exact", std::string(2047, 'y'));
    EXPECT_EQ(ini.ReadString("S", "Ascii", ""), std::string(2047, 'x'));
    // The letter takes two bytes in UTF-8, so 3000 of them are 6000 bytes and the cut leaves 2047
    // characters, or 4094 bytes. A cut at 2047 bytes would end in the middle of a letter.
    const std::string polish = ini.ReadString("S", "Polish", "");
    EXPECT_EQ(polish.size(), 2047u * 2); // characters, not bytes, and none split
    EXPECT_EQ(ini.ReadString("S", "Exact", ""), std::string(2047, 'y'));
    // The text itself keeps the whole value.
    EXPECT_NE(ini.GetText().find(longAscii), std::string::npos);
}

TEST(IniFileTest, LineBreaksInsideAValueBecomeBlanks) {
    IniFile ini("");
    // CR and LF are replaced one by one, so CR LF gives two blanks and the final LF gives one,
    // which is kept at the end of the value. Written as they are, they would split the value over
    // several lines of the file.
    ini.WriteString("S", "Memo", "-a\r\n-b\n");
    ini.WriteString("S", "Next", "1");
    EXPECT_EQ(ini.ReadString("S", "Memo", ""), "-a  -b ");
    EXPECT_EQ(ini.ReadInteger("S", "Next", 0), 1);
}

TEST(IniFileTest, HostileFilesLoadAndStayUsable) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string garbage(200000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() & 0xFF);
    // A header comes before each thousand lines, starting with i = 0, so the big text has many
    // sections as well as many keys.
    std::string tenMegabytes;
    for (int i = 0; tenMegabytes.size() < 10 * 1024 * 1024; ++i)
        tenMegabytes +=
            (i % 1000 == 0 ? "[Section" + std::to_string(i) + "]\n" : "key" + std::to_string(i) + "=v\n");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"binary garbage", garbage},
        {"binary garbage after a good section", "[Main]\nKeep=yes\n" + garbage},
        {"one line of 1 MB", "[Main]\nLong=" + std::string(1024 * 1024, 'a') + "\n"},
        {"10 MB", tenMegabytes},
        {"only separators", std::string(100000, '\r') + std::string(100000, '\n')},
        {"unclosed section", "[Main\nKey=1\n[\n]\n=\n"},
    };
    TempDir dir;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string path = dir.File("hostile.ini");
        WriteText(path, text);
        IniFile ini(path);
        (void)ini.ReadString("Main", "Long", "");
        // The value has a blank at each end, so the check after loading again also covers quoting
        // in a file whose other content is damaged.
        ini.WriteString("Main", "Written", " survives ");
        ini.Save();
        IniFile reread(path);
        EXPECT_EQ(reread.ReadString("MAIN", "Written", ""), " survives ");
    }
    // Here a key that was in the file before the garbage is read, whereas the loop checked one
    // that was written afterwards.
    WriteText(dir.File("g.ini"), "[Main]\nKeep=yes\n" + garbage);
    EXPECT_EQ(IniFile(dir.File("g.ini")).ReadString("Main", "Keep", ""), "yes");
    WriteText(dir.File("long.ini"), "[Main]\nLong=" + std::string(1024 * 1024, 'a') + "\n");
    // The value is plain ASCII, one byte for each character, so size() can be compared with a
    // limit counted in characters.
    EXPECT_EQ(IniFile(dir.File("long.ini")).ReadString("Main", "Long", "").size(), IniFile::kMaxValueChars);
}

TEST(IniFileTest, SaveWritesUtf8WithoutBomAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("new.ini");
    // No such file exists yet; the object starts empty and Save creates the file.
    IniFile ini(path);
    ini.WriteString("Main", "Name", "Łódź");
    ini.Save();
    EXPECT_EQ(ReadText(path), "[Main]\nName=Łódź\n");
    // Counting the directory entries finds a temporary file under whatever name it was given:
    // new.ini alone makes 1.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(IniFileTest, SaveRefusesWhatWouldLoseData) {
    TempDir dir;
    // A read-only file stays as it was, also for a user the system would let write.
    const std::string readOnly = dir.File("ro.ini");
    WriteText(readOnly, "[Main]\nOld=1\n");
    ::chmod(readOnly.c_str(), 0444);
    // Loading and changing a read-only file both work; the refusal comes from Save, and the old
    // text must still be there after it.
    IniFile ro(readOnly);
    ro.WriteString("Main", "Old", "2");
    EXPECT_THROW(ro.Save(), std::system_error);
    EXPECT_EQ(ReadText(readOnly), "[Main]\nOld=1\n");

    // Something that exists but cannot be read is not replaced by what little we know.
    const std::string directory = dir.File("is-a-dir.ini");
    std::filesystem::create_directory(directory);
    // The constructor does not throw for a directory. The object remembers that the load failed,
    // and Save refuses because of it.
    IniFile unreadable(directory);
    unreadable.WriteString("Main", "Key", "1");
    EXPECT_THROW(unreadable.Save(), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(directory));

    // Nor is a file too large to be read (a sparse gigabyte costs no disk).
    const std::string huge = dir.File("huge.ini");
    WriteText(huge, "[Main]\nKey=old\n");
    // Growing the file leaves "[Main]" and "Key=old" at its start. That Key still reads as missing
    // shows that the file is given up as a whole, not loaded in part and then saved short.
    std::filesystem::resize_file(huge, 1024ull * 1024 * 1024);
    IniFile tooLarge(huge);
    EXPECT_EQ(tooLarge.ReadString("Main", "Key", "none"), "none");
    tooLarge.WriteString("Main", "Key", "new");
    EXPECT_THROW(tooLarge.Save(), std::system_error);
    EXPECT_EQ(std::filesystem::file_size(huge), 1024ull * 1024 * 1024);

    // A missing directory or a temporary file that cannot be created is an error, and the old file survives.
    IniFile nowhere(dir.File("missing/x.ini"));
    nowhere.WriteString("Main", "Key", "1");
    EXPECT_THROW(nowhere.Save(), std::system_error);

    const std::string blocked = dir.File("blocked.ini");
    WriteText(blocked, "[Main]\nOld=1\n");
    // Save writes to a temporary file named after the target, ".tmp-" and the process id. A
    // directory of that name makes creating it fail. If the naming in Save changes, this line has
    // to follow, or nothing is blocked and the expected exception does not come.
    std::filesystem::create_directory(blocked + ".tmp-" + std::to_string(::getpid()));
    IniFile b(blocked);
    b.WriteString("Main", "Old", "2");
    EXPECT_THROW(b.Save(), std::system_error);
    EXPECT_EQ(ReadText(blocked), "[Main]\nOld=1\n");
}

// Save puts a new file in place of the old one, and a new file would normally get its mode from
// the umask. Without copying the old mode, a private 0600 file could become readable to others.
TEST(IniFileTest, SaveKeepsThePermissionsOfTheFile) {
    TempDir dir;
    const std::string path = dir.File("private.ini");
    WriteText(path, "[Main]\nA=1\n");
    ::chmod(path.c_str(), 0600);
    IniFile ini(path);
    ini.WriteString("Main", "A", "2");
    ini.Save();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode, so just the permissions are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadText(path), "[Main]\nA=2\n");
}

TEST(IniFileTest, SaveReplacesALinkAndNeverWritesThroughIt) {
    TempDir dir;
    const std::string target = dir.File("shellrc");
    const std::string link = dir.File("link.ini");
    WriteText(target, "export A=1\n");
    std::filesystem::create_symlink(target, link);
    IniFile ini(link);
    ini.WriteString("Main", "A", "2");
    ini.Save();
    // The file the link pointed to is someone else's and stays as it was.
    EXPECT_EQ(ReadText(target), "export A=1\n");
    // The name now belongs to a regular file that holds the new value, and the link is gone.
    // Opening the path for writing would have followed the link and overwritten the target.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(IniFile(link).ReadString("Main", "A", ""), "2");
}

// Runs `work` and tells whether it finished on its own; a call stuck on
// opening the FIFO is released by opening its other end.
bool FinishesBesideAFifo(const std::string& fifo, const std::function<void()>& work) {
    // The work gets a thread of its own, so this one can stop waiting after ten seconds; a blocked
    // open would otherwise hang the whole test run.
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        // get() passes on an exception that left the work, so it fails the test instead of being
        // lost.
        done.get();
        return true;
    }
    // On Linux, opening a FIFO for both reading and writing does not block, and it gives a stuck
    // reader or writer the partner it waits for. Closing it again lets a reader see the end of the
    // data.
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // The thread must end before this function returns, because the work uses variables of the
    // caller by reference.
    done.wait();
    return false;
}

TEST(IniFileTest, AFifoIsNeitherReadNorWritten) {
    TempDir dir;
    const std::string fifo = dir.File("clipwright.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    bool refused = false;
    EXPECT_TRUE(FinishesBesideAFifo(fifo, [&] {
        IniFile ini(fifo);
        EXPECT_EQ(ini.ReadString("Main", "A", "none"), "none");
        ini.WriteString("Main", "A", "1");
        // The exception is caught inside the work, so that a refusal counts as finishing and is
        // noted in the flag. An exception of another type would come out through get() in the
        // helper.
        try {
            ini.Save();
        } catch (const std::system_error&) {
            refused = true;
        }
    }));
    EXPECT_TRUE(refused);
    struct stat st {};
    // Save must not have swapped the FIFO for a regular file, as it does with a link; lstat looks
    // at the name itself.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
} // namespace cw
