// Operating-system services the core needs beyond files and processes, with
// UTF-8 text on both sides whatever the system uses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cw {

// What separates the folders of PATH: ':' on POSIX, ';' on Windows.
extern const char kPathListSeparator;

// Whose words the program uses for the system's own things (its menu of
// programs, shutting the machine down): Windows' on Windows, a Linux
// desktop's elsewhere.
enum class SystemWords { Windows, Linux };
extern const SystemWords kSystemWords;

// True for "/" and, on Windows, "\" too.
bool IsPathSeparator(char c);
// True for a path that does not depend on the current directory ("/x";
// on Windows "C:\x" and "\\server\share").
bool IsAbsolutePath(const std::string& path);

// A std::filesystem path for a UTF-8 text, and back (a narrow path text is
// in the ANSI code page on Windows).
std::filesystem::path FsPath(const std::string& utf8);
std::string FsPathText(const std::filesystem::path& path);

// The environment variable's value, empty when it is unset.
std::string GetEnvVar(const char* name);

// Size, modification and status change times of a regular file (on Windows
// the creation time stands for the change time); false for anything else.
struct FileStamp {
    uint64_t Size = 0;
    int64_t ModifiedSec = 0;
    int64_t ModifiedNsec = 0;
    int64_t ChangedSec = 0;
    int64_t ChangedNsec = 0;
};
bool GetFileStamp(const std::string& path, FileStamp& stamp);

// The identity of an existing file (device and inode, or volume and file
// index), so that two names of one file compare equal; false when missing.
struct FileId {
    uint64_t Device = 0;
    uint64_t Index = 0;
    bool operator<(const FileId& o) const { return Device != o.Device ? Device < o.Device : Index < o.Index; }
    bool operator==(const FileId& o) const = default;
};
bool GetFileId(const std::string& path, FileId& id);

bool IsWritableDir(const std::string& dir);
// True when a file can be made in the folder now. Tried, not read from the
// permission bits, which do not tell it all (a read-only mount, a privileged
// user): the probe leaves nothing behind.
bool CanCreateFileIn(const std::string& dir);
// True when the file's own flags forbid writing it (the read-only attribute,
// or no write bit at all).
bool IsReadOnlyFile(const std::string& path);
// A regular file this user may run (on Windows: any regular file).
bool IsExecutableFile(const std::string& path);
// The user's home folder, or the empty text.
std::string HomeDir();
// Where settings go when the program's own folder is read-only:
// $XDG_CONFIG_HOME (default ~/.config), or the roaming application data folder.
std::string UserConfigBaseDir();
// The full path of the running program, or the empty text.
std::string RunningProgramPath();

// The program's arguments after argv[0] as UTF-8 (Windows hands main() the
// ANSI code page's text, so they are taken from the wide command line there).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A batch file's text as cmd reads it. On Windows: in the console's (OEM)
// code page when every character has a place there, else as UTF-8 with
// "chcp 65001" right after the first line ("@echo off"), so that cmd switches
// before any name. Elsewhere the UTF-8 text as it is.
std::string BatchFileBytes(const std::string& utf8);

} // namespace cw
