// A scripted stand-in for the encoder, for tests of the runner, the monitor and
// the batch driver. It carries out its script in order:
//   --out TEXT        write TEXT to stdout; escapes \r \n \t \0 \\ and \xHH
//   --err TEXT        the same on stderr
//   --chars N C       write N copies of the character C
//   --cat FILE        write the bytes of FILE ("-": of standard input)
//   --sleep MS        wait MS milliseconds
//   --probe-sleep MS  the same, only when called as a probe ("-i FILE" alone)
// Called as a probe of several files ("-i A -i B ..."), it carries out its
// script for each as for "-i FILE" alone, writing the heading "Input #N, fake,
// from 'FILE':" before the first thing it writes about the file.
//   --file PATH SIZE  write a file of SIZE bytes; PATH "@last" is the last
//                     argument of the command line (an encoder's output file)
//   --args            write every command-line argument on a line of its own
//   --fds             write "N:target" for every open file descriptor
//   --close           close stdout and stderr and go on running
//   --fork MS         start a child that holds stdout and stderr for MS ms
//   --ignore-term     ignore SIGTERM from here on
//   --exit CODE       the exit code at the end of the script (default 0)
//   --if-arg TEXT     the next item is carried out only when an argument of the
//                     command line contains TEXT; --unless-arg TEXT only when
//                     none does (conditions in a row must all hold), so that
//                     one script can treat one file of a batch, or the probe,
//                     its own way
// The script comes from the command line when its first argument starts with
// "--", otherwise from the environment variable FAKE_ENCODER_SCRIPT, one item
// per line (so it can stand in for the encoder under any arguments).
// With FAKE_ENCODER_LOG set, it appends "start PID NS" when it starts and
// "end PID NS" when it ends of itself (NS: the monotonic clock), so that a test
// can tell how many ran at once. FAKE_ENCODER_CONVERSION_LOG gets the same
// records of the conversions only (not of a probe, nor of "-version" and the
// other questions about the encoder itself).
// SIGTERM ends it cleanly: an output file being written is completed and
// closed, and the exit code is 255, as the encoder does.
// On Windows the same script runs with these differences: --fds is refused,
// --ignore-term does nothing (nothing asks a console program without a
// console to stop), and --fork starts a second copy that sleeps holding the
// inherited output handles. Arguments, paths and the environment are UTF-8.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <shellapi.h>
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::wstring Widen(const std::string& s) {
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string Narrow(const std::wstring& w) {
    if (w.empty())
        return {};
    int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Raw bytes to the inherited handle: no text-mode line end translation.
long WriteRaw(int fd, const char* data, size_t size) {
    HANDLE h = GetStdHandle(fd == STDOUT_FILENO ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD n = 0;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !WriteFile(h, data, static_cast<DWORD>(size), &n, nullptr))
        return -1;
    return static_cast<long>(n);
}
#else
long WriteRaw(int fd, const char* data, size_t size) {
    return static_cast<long>(::write(fd, data, size));
}
#endif

volatile sig_atomic_t g_terminated = 0;
// Asked a question (a probe, "-version", "-muxers", ...) rather than given a conversion.
bool g_query = false;

#ifdef _WIN32
// Not kept on Windows: the tests that read it run on Linux.
void Record(const char*) {}
#else
// Appends one line to the log named by `variable`, in one write.
void RecordIn(const char* variable, const char* what) {
    const char* log = std::getenv(variable);
    if (log == nullptr || *log == '\0')
        return;
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s %d %lld\n", what, static_cast<int>(::getpid()),
                                static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t ignored = ::write(fd, line, static_cast<size_t>(n));
    (void)ignored;
    ::close(fd);
}

void Record(const char* what) {
    RecordIn("FAKE_ENCODER_LOG", what);
    if (!g_query)
        RecordIn("FAKE_ENCODER_CONVERSION_LOG", what);
}

#endif

#ifndef _WIN32
void OnTerm(int) {
    g_terminated = 1;
}
#endif

[[noreturn]] void Fail(const std::string& why) {
    std::string text = "fake_encoder: " + why + "\n";
    long ignored = WriteRaw(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
    Record("end");
    std::_Exit(2);
}

[[noreturn]] void ExitTerminated() {
    Record("end");
    std::_Exit(255);
}

void WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        long n = WriteRaw(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                if (g_terminated)
                    ExitTerminated();
                continue;
            }
            return; // the reader has gone: like the encoder, carry on quietly
        }
        done += static_cast<size_t>(n);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '0':
            out += '\0';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x':
            if (i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
                out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                i += 2;
                break;
            }
            [[fallthrough]];
        default:
            out += '\\';
            out += e;
            break;
        }
    }
    return out;
}

// Sleeps in short slices and looks at the flag before each one: a SIGTERM
// that lands before nanosleep is entered (a forked child not yet scheduled,
// say) would otherwise be noticed only when the whole sleep is over.
void SleepMs(long ms) {
#ifdef _WIN32
    Sleep(static_cast<DWORD>(ms));
    return;
#endif
    constexpr long kSliceMs = 10;
    for (long left = ms; left > 0; left -= kSliceMs) {
        if (g_terminated)
            ExitTerminated();
#ifndef _WIN32
        const long slice = std::min(left, kSliceMs);
        timespec rest{0, slice * 1000000L};
        while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
            if (g_terminated)
                ExitTerminated();
        }
#endif
    }
    if (g_terminated)
        ExitTerminated();
}

long Number(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0')
        Fail("not a number: " + text);
    return v;
}

FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

#ifdef _WIN32
void WriteSizedFile(const std::string& path, long size) {
    FILE* f = OpenFile(path, "wb");
    if (f == nullptr)
        Fail("cannot write " + path);
    std::string block(65536, 'x');
    for (long left = size; left > 0;) {
        size_t n = static_cast<size_t>(std::min<long>(left, static_cast<long>(block.size())));
        if (std::fwrite(block.data(), 1, n, f) != n) {
            std::fclose(f);
            Fail("cannot write " + path);
        }
        left -= static_cast<long>(n);
    }
    std::fclose(f);
}
#else
void WriteSizedFile(const std::string& path, long size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("cannot write " + path);
    // Written in blocks; a SIGTERM meanwhile still leaves a complete, closed file.
    std::string block(65536, 'x');
    long left = size;
    while (left > 0) {
        size_t n = static_cast<size_t>(left < static_cast<long>(block.size()) ? left : block.size());
        ssize_t w = ::write(fd, block.data(), n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            Fail("cannot write " + path);
        }
        left -= w;
    }
    ::close(fd);
}
#endif

std::string ReadFile(const std::string& path) {
    FILE* f = path == "-" ? stdin : OpenFile(path, "rb");
    if (f == nullptr)
        Fail("cannot read " + path);
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    if (f != stdin)
        std::fclose(f);
    return data;
}

std::vector<std::string> ScriptFromEnvironment() {
    std::vector<std::string> items;
#ifdef _WIN32
    const wchar_t* wenv = _wgetenv(L"FAKE_ENCODER_SCRIPT");
    if (wenv == nullptr)
        return items;
    std::string text = Narrow(wenv);
#else
    const char* env = std::getenv("FAKE_ENCODER_SCRIPT");
    if (env == nullptr)
        return items;
    std::string text = env;
#endif
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        if (nl > start || nl < text.size())
            items.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return items;
}

} // namespace

#ifdef _WIN32
// A copy of this program that sleeps, holding the output handles it inherits.
void StartLingeringCopy(long ms) {
    wchar_t self[32768];
    DWORD n = GetModuleFileNameW(nullptr, self, 32768);
    if (n == 0 || n >= 32768)
        Fail("cannot find itself");
    std::wstring cmd = L"\"" + std::wstring(self, n) + L"\" --sleep " + std::to_wstring(ms);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(self, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        Fail("cannot start a copy of itself");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

std::vector<std::string> Arguments(int, char**) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; argv != nullptr && i < argc; ++i)
        args.push_back(Narrow(argv[i]));
    LocalFree(argv);
    return args;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

// A probe of several files: the heading of the file being described, written
// before the first thing the script writes about it (as the encoder prints it
// once the file is open, after any wait).
std::string g_heading;

void WriteHeading() {
    if (!g_heading.empty())
        WriteAll(STDOUT_FILENO, std::exchange(g_heading, std::string()));
}

// Carries out the script for one command line; the exit code it sets.
int RunScript(const std::vector<std::string>& script, const std::vector<std::string>& cmdline) {
    int exitCode = 0;
    bool guard = true; // the conditions before the next item hold
    const auto argContains = [&](const std::string& text) {
        return std::any_of(cmdline.begin(), cmdline.end(),
                           [&](const std::string& a) { return a.find(text) != std::string::npos; });
    };
    // The values an item takes, so that a skipped item is skipped whole.
    const auto valueCount = [](const std::string& op) -> size_t {
        if (op == "--chars" || op == "--file")
            return 2;
        if (op == "--args" || op == "--fds" || op == "--close" || op == "--ignore-term")
            return 0;
        return 1;
    };
    auto need = [&](size_t i, size_t count) {
        if (i + count >= script.size())
            Fail("missing value after " + script[i]);
    };
    for (size_t i = 0; i < script.size(); ++i) {
        if (g_terminated)
            ExitTerminated();
        const std::string& op = script[i];
        if (op == "--if-arg" || op == "--unless-arg") {
            need(i, 1);
            guard = guard && (argContains(script[i + 1]) == (op == "--if-arg"));
            ++i;
            continue;
        }
        if (!std::exchange(guard, true)) {
            i += valueCount(op);
            continue;
        }
        if (op == "--out" || op == "--err" || op == "--chars" || op == "--cat" || op == "--args" ||
            op == "--fds")
            WriteHeading();
        if (op == "--out" || op == "--err") {
            need(i, 1);
            WriteAll(op == "--out" ? STDOUT_FILENO : STDERR_FILENO, Unescape(script[++i]));
        } else if (op == "--chars") {
            need(i, 2);
            long n = Number(script[i + 1]);
            std::string c = Unescape(script[i + 2]);
            i += 2;
            if (c.size() != 1)
                Fail("--chars takes one character");
            WriteAll(STDOUT_FILENO, std::string(static_cast<size_t>(n), c[0]));
        } else if (op == "--cat") {
            need(i, 1);
            WriteAll(STDOUT_FILENO, ReadFile(script[++i]));
        } else if (op == "--sleep") {
            need(i, 1);
            SleepMs(Number(script[++i]));
        } else if (op == "--probe-sleep") {
            need(i, 1);
            const long ms = Number(script[++i]);
            if (cmdline.size() == 2 && cmdline[0] == "-i")
                SleepMs(ms);
        } else if (op == "--file") {
            need(i, 2);
            std::string path = script[i + 1];
            if (path == "@last") {
                if (cmdline.empty())
                    Fail("no last argument");
                path = cmdline.back();
            }
            WriteSizedFile(path, Number(script[i + 2]));
            i += 2;
        } else if (op == "--args") {
            std::string text;
            for (const auto& a : cmdline)
                text += a + "\n";
            WriteAll(STDOUT_FILENO, text);
        } else if (op == "--fds") {
#ifdef _WIN32
            Fail("--fds lists POSIX file descriptors");
#else
            std::string text;
            DIR* dir = ::opendir("/proc/self/fd");
            if (dir == nullptr)
                Fail("cannot list /proc/self/fd");
            const int own = ::dirfd(dir);
            std::vector<int> fds;
            while (dirent* e = ::readdir(dir)) {
                if (e->d_name[0] != '.' && std::atoi(e->d_name) != own)
                    fds.push_back(std::atoi(e->d_name));
            }
            ::closedir(dir);
            std::sort(fds.begin(), fds.end());
            for (int fd : fds) {
                char target[512] = {};
                std::string link = "/proc/self/fd/" + std::to_string(fd);
                ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
                text +=
                    std::to_string(fd) + ":" + std::string(target, n > 0 ? static_cast<size_t>(n) : 0) + "\n";
            }
            WriteAll(STDOUT_FILENO, text);
#endif
        } else if (op == "--close") {
#ifdef _WIN32
            // Every pipe handle it holds: Wine hands a child its standard
            // handles as copies beside the inherited ones.
            for (uintptr_t value = 4; value < 4096; value += 4) {
                HANDLE h = reinterpret_cast<HANDLE>(value);
                if (GetFileType(h) == FILE_TYPE_PIPE)
                    CloseHandle(h);
            }
            SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
            SetStdHandle(STD_ERROR_HANDLE, nullptr);
#else
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
#endif
        } else if (op == "--fork") {
            need(i, 1);
            long ms = Number(script[++i]);
#ifdef _WIN32
            StartLingeringCopy(ms);
#else
            pid_t pid = ::fork();
            if (pid == 0) {
                SleepMs(ms);
                std::_Exit(0);
            }
#endif
        } else if (op == "--ignore-term") {
#ifndef _WIN32
            signal(SIGTERM, SIG_IGN);
#endif
        } else if (op == "--exit") {
            need(i, 1);
            exitCode = static_cast<int>(Number(script[++i]));
        } else {
            Fail("unknown item " + op);
        }
    }
    return exitCode;
}

// "-i A -i B ...": the encoder asked about several files at once.
bool IsProbeOfMany(const std::vector<std::string>& cmdline) {
    if (cmdline.size() < 4 || cmdline.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < cmdline.size(); i += 2)
        if (cmdline[i] != "-i")
            return false;
    return true;
}

int main(int argc, char** argv) {
    std::vector<std::string> cmdline = Arguments(argc, argv);
    // A conversion names an input; "-version", "-muxers" and the like do not.
    g_query = IsProbeOfMany(cmdline) || std::find(cmdline.begin(), cmdline.end(), "-i") == cmdline.end();
    Record("start");
    std::vector<std::string> script;
    if (!cmdline.empty() && cmdline[0].rfind("--", 0) == 0)
        script = cmdline;
    else
        script = ScriptFromEnvironment();

#ifndef _WIN32
    struct sigaction sa {};
    sa.sa_handler = OnTerm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
#endif

    int exitCode = 0;
    if (IsProbeOfMany(cmdline)) {
        // As the encoder does: a heading per input, then what a probe of that
        // input alone would print.
        for (size_t i = 1; i < cmdline.size(); i += 2) {
            g_heading = "Input #" + std::to_string(i / 2) + ", fake, from '" + cmdline[i] + "':\n";
            exitCode = RunScript(script, {"-i", cmdline[i]});
            WriteHeading();
        }
    } else {
        exitCode = RunScript(script, cmdline);
    }
    Record("end");
    return exitCode;
}
