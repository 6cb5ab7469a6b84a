#include "process/ConRun.h"

#include "process/LineAssembler.h"
#include "process/platform/win32/Jobs.h"
#include "support/platform/win32/WinText.h"

#include <chrono>
#include <map>
#include <mutex>

namespace cw {
namespace {

using Clock = std::chrono::steady_clock;
using win::Handle;

std::mutex& JobsMutex() {
    static std::mutex m;
    return m;
}

std::map<DWORD, HANDLE>& JobTable() {
    static std::map<DWORD, HANDLE> jobs;
    return jobs;
}

// Inheritable handles exist only while one program is being started, so that a
// run on another thread never hands our pipe to its own program as well.
std::mutex& StartMutex() {
    static std::mutex m;
    return m;
}

// One argument as CommandLineToArgvW (and the C runtime) reads it back.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

struct Started {
    Handle process;
    Handle job;
    DWORD pid = 0;
};

Started Start(const std::string& exePath, const std::vector<std::string>& args, Handle& readEnd) {
    // The program path must name the file itself: no search on PATH, no
    // appended ".exe", and never a command interpreter.
    const std::wstring app = win::FilePath(exePath);
    std::wstring cmd;
    AppendQuoted(cmd, win::Widen(exePath));
    for (const auto& a : args) {
        cmd += L' ';
        AppendQuoted(cmd, win::Widen(a));
    }

    std::lock_guard lock(StartMutex());
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!::CreatePipe(&r, &w, &inherit, 0))
        win::ThrowLastError("CreatePipe");
    readEnd.Reset(r);
    Handle writeEnd(w);
    if (!::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0))
        win::ThrowLastError("SetHandleInformation");
    Handle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr));
    if (!nul.Valid())
        win::ThrowLastError("NUL");

    // Only these two handles are handed down.
    HANDLE inherited[2] = {writeEnd.Get(), nul.Get()};
    SIZE_T attrSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
    std::vector<char> attrBuffer(attrSize);
    auto attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuffer.data());
    const bool haveList = ::InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize) &&
                          ::UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                      sizeof inherited, nullptr, nullptr);

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = nul.Get();
    si.StartupInfo.hStdOutput = writeEnd.Get();
    si.StartupInfo.hStdError = writeEnd.Get();
    DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
    if (haveList) {
        si.lpAttributeList = attrs;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    PROCESS_INFORMATION pi{};
    const BOOL ok = ::CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                     &si.StartupInfo, &pi);
    const DWORD startError = ::GetLastError();
    if (haveList)
        ::DeleteProcThreadAttributeList(attrs);
    if (!ok) {
        ::SetLastError(startError);
        win::ThrowLastError("Cannot start " + exePath);
    }
    Started s;
    s.process.Reset(pi.hProcess);
    Handle thread(pi.hThread);
    s.pid = pi.dwProcessId;
    // The job holds the program and everything it starts; a program that
    // cannot be put in one (a job of ours that forbids it) runs without.
    s.job.Reset(::CreateJobObjectW(nullptr, nullptr));
    if (s.job.Valid() && !::AssignProcessToJobObject(s.job.Get(), s.process.Get()))
        s.job.Reset();
    ::ResumeThread(thread.Get());
    return s;
}

void EndRun(const Started& s) {
    if (!cw::win::TerminateJobOf(s.pid, 1))
        ::TerminateProcess(s.process.Get(), 1);
    ::WaitForSingleObject(s.process.Get(), 5000);
}

} // namespace

namespace win {

void RegisterJob(DWORD pid, HANDLE job) {
    std::lock_guard lock(JobsMutex());
    JobTable()[pid] = job;
}

void UnregisterJob(DWORD pid) {
    std::lock_guard lock(JobsMutex());
    JobTable().erase(pid);
}

bool TerminateJobOf(DWORD pid, UINT exitCode) {
    std::lock_guard lock(JobsMutex());
    auto it = JobTable().find(pid);
    return it != JobTable().end() && ::TerminateJobObject(it->second, exitCode);
}

} // namespace win

uint32_t RunConsoleApp(const std::string& exePath, const std::vector<std::string>& args, LineList* lines,
                       const TConsoleLineEvent& onLine, const IdleEvent& onIdle) {
    Handle readEnd;
    Started s = Start(exePath, args, readEnd);
    if (s.job.Valid())
        win::RegisterJob(s.pid, s.job.Get());
    struct Unregister {
        DWORD pid;
        ~Unregister() { win::UnregisterJob(pid); }
    } unregister{s.pid};

    auto lastCallback = Clock::now();
    const auto idleInterval = std::chrono::milliseconds(kIdleIntervalMs);
    auto idleIfDue = [&] {
        if (onIdle && Clock::now() - lastCallback >= idleInterval) {
            lastCallback = Clock::now();
            onIdle();
        }
    };
    LineAssembler assembler(lines, [&](const std::string& line) {
        lastCallback = Clock::now();
        if (onLine)
            onLine(static_cast<int>(s.pid), line);
    });

    uint32_t exitCode = kStillRunning;
    try {
        std::string buffer(kReadBufferSize, '\0');
        for (;;) {
            // Anonymous pipes cannot be waited on: look, then read what is there.
            DWORD available = 0;
            if (!::PeekNamedPipe(readEnd.Get(), nullptr, 0, nullptr, &available, nullptr))
                break; // the output has ended
            if (available == 0) {
                ::Sleep(2);
                idleIfDue();
                continue;
            }
            DWORD n = 0;
            const DWORD want = available < kReadBufferSize ? available : static_cast<DWORD>(kReadBufferSize);
            if (!::ReadFile(readEnd.Get(), buffer.data(), want, &n, nullptr) || n == 0)
                break;
            assembler.Feed(std::string_view(buffer.data(), n));
            idleIfDue();
        }
        readEnd.Reset();

        const auto deadline = Clock::now() + std::chrono::milliseconds(kExitWaitMs);
        for (;;) {
            const DWORD r = ::WaitForSingleObject(s.process.Get(), 10);
            if (r == WAIT_OBJECT_0) {
                DWORD code = kStillRunning;
                if (::GetExitCodeProcess(s.process.Get(), &code))
                    exitCode = code;
                break;
            }
            if (r != WAIT_TIMEOUT)
                break;
            if (Clock::now() >= deadline) {
                // It closed its output but will not end: end it and whatever it started.
                EndRun(s);
                break;
            }
            idleIfDue();
        }
    } catch (...) {
        readEnd.Reset();
        EndRun(s);
        throw;
    }
    assembler.Finish();
    return exitCode;
}

} // namespace cw
