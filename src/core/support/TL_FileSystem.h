// File and directory helpers on "/" paths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cw {

// Removes one trailing "/", then a trailing "/." if the text then ends with it
// ("/video/" and "/video/." give "/video"; "/" gives the empty text).
std::string NormalizeDir(std::string_view path);

bool DirExists(const std::string& path);
// True when a regular file (or a link to one) exists at the path.
bool FileExists(const std::string& path);
// Size in bytes; 0 when the file cannot be opened for reading.
uint64_t FileSizeByName(const std::string& path);
// "512 bytes", "1.50 KB", "4.77 MB", "1.00 GB" (always a full stop).
std::string GetFileSizeStr(uint64_t size);

// Directory part of a path, without the trailing "/" ("/a/b.avi" gives "/a", "/b.avi" gives "").
std::string ExtractFileDir(std::string_view path);
// Name part after the last "/".
std::string ExtractFileName(std::string_view path);
// Extension with its dot (".avi"), or the empty text.
std::string ExtractFileExt(std::string_view path);
// The path with its extension replaced (`ext` includes the dot).
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Joins a directory and a name with exactly one "/".
std::string JoinPath(std::string_view dir, std::string_view name);
// Absolute form of a path against the current directory, with "." and ".."
// resolved lexically (links are left alone).
std::string ExpandFileName(std::string_view path);

// Writes `data` to `path` through a temporary file beside it and a rename, so
// that a crash never leaves half a file. Throws std::system_error.
void WriteFileAtomically(const std::string& path, std::string_view data);
// Writes `data` over the file at `path` (or a new one) as WriteFileAtomically
// does, where the file it replaces still has its say: a read-only one raises
// EACCES (on POSIX also one this user may not write), and on POSIX something
// other than a regular file raises EINVAL and the new file keeps the old one's
// permission bits. A link is replaced, never written through.
void RewriteFile(const std::string& path, std::string_view data);
// True when something other than a regular file (a FIFO, a directory, a
// device) is at the path, links followed.
bool ExistsButNotRegular(const std::string& path);
// Reads the whole file; throws std::system_error when it cannot be opened or
// is not a regular file (EINVAL), or when it holds more than maxBytes (EFBIG:
// nothing beyond that is read, so a huge file costs no memory).
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes = UINT64_MAX);
// True when a regular file at the path (links followed) holds more than `bytes`.
bool FileLargerThan(const std::string& path, uint64_t bytes);

// A file path as the encoder must be given it: a relative path that begins
// with "-" would be read as an option, so it gets "./" in front (the same file).
std::string EncoderPathArg(const std::string& path);

// Anything at the path counts, a dangling link included: a name is only free
// when creating a file there cannot meet something else.
bool SomethingExists(const std::string& path);

// A free file name made from `path` by numbering: `path` itself when nothing
// exists there, else name + separator + n padded with "0" to `digits` + ext for
// the first n from 1 to 100000 that is free; the empty text when none is.
std::string GetUniqueFileName(const std::string& path, std::string_view separator, int digits);
// The same, with `taken` telling which names are not free.
std::string GetUniqueFileName(const std::string& path, std::string_view separator, int digits,
                              const std::function<bool(const std::string&)>& taken);
// Deletes a file; failures are not reported.
void ForceDeleteFile(const std::string& path);
// True when both paths name one existing file (links, "." and "..", hard links
// and case-folding file systems included).
bool IsSameFile(const std::string& a, const std::string& b);

} // namespace cw
