// The console runner on Windows: CreateProcessW with an argument line quoted
// for the C runtime, a pipe looked at with PeekNamedPipe, and a job object
// that stands for the POSIX process group.
#include "process/ConRun.h"

#include "process/platform/win32/Jobs.h"
#include "process/platform/win32/WinText.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace cw {
namespace {

// This thread's read buffer. A line handler may run another program (a
// short look at a file between two probes); that program's reads get a
// buffer of their own, or they would overwrite the lines still being
// handed out from this one.
class ReadBuffer {
public:
    ReadBuffer() : outer_(!Busy()) {
        if (outer_)
            Busy() = true;
        else
            own_.resize(kReadBufferSize);
    }
    ~ReadBuffer() {
        if (outer_)
            Busy() = false;
    }
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    char* Data() { return outer_ ? Shared().data() : own_.data(); }

private:
    static std::string& Shared() {
        thread_local std::string buffer(kReadBufferSize, '\0');
        return buffer;
    }
    static bool& Busy() {
        thread_local bool busy = false;
        return busy;
    }
    bool outer_;
    std::string own_;
};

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
// program started on another thread never gets our pipe as well.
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
    Handle readEnd;
    DWORD pid = 0;
};

Started Start(const std::string& exePath, const std::vector<std::string>& args) {
    // The program path names the file itself: no search on PATH, no
    // appended ".exe", and never a command interpreter in between.
    const std::wstring app = win::FilePath(exePath);
    std::wstring cmd;
    AppendQuoted(cmd, win::Widen(exePath));
    for (const auto& a : args) {
        cmd += L' ';
        AppendQuoted(cmd, win::Widen(a));
    }

    Started s;
    std::lock_guard lock(StartMutex());
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!::CreatePipe(&r, &w, &inherit, 0))
        win::ThrowLastError("CreatePipe");
    s.readEnd.Reset(r);
    Handle writeEnd(w);
    if (!::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0))
        win::ThrowLastError("SetHandleInformation");
    Handle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr));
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
    s.process.Reset(pi.hProcess);
    Handle thread(pi.hThread);
    s.pid = pi.dwProcessId;
    // The job stands for the process group: it holds the program and all it
    // starts. A program that cannot be put in one runs without.
    s.job.Reset(::CreateJobObjectW(nullptr, nullptr));
    if (s.job.Valid() && !::AssignProcessToJobObject(s.job.Get(), s.process.Get()))
        s.job.Reset();
    ::ResumeThread(thread.Get());
    return s;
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

struct ConsoleProcess::SystemHandles {
    win::Handle Process;
    win::Handle ReadPipe;
    win::Handle Job; // may be missing: the program then runs without one
};

ConsoleProcess::ConsoleProcess(const std::string& exePath, const std::vector<std::string>& args,
                               LineList* lines, LineAssembler::LineSink onLine)
    : assembler_(lines, std::move(onLine)) {
    Started s = Start(exePath, args);
    system_ = std::make_unique<SystemHandles>();
    pid_ = static_cast<int>(s.pid);
    readFd_ = 0;
    system_->ReadPipe = std::move(s.readEnd);
    system_->Process = std::move(s.process);
    system_->Job = std::move(s.job);
    if (system_->Job.Valid())
        win::RegisterJob(s.pid, system_->Job.Get());
}

ConsoleProcess::~ConsoleProcess() {
    if (!reaped_)
        EndAndReap(kAbortEnd);
    EndOutput();
    if (system_->Job.Valid())
        win::UnregisterJob(static_cast<DWORD>(pid_));
}

void ConsoleProcess::EndOutput() {
    if (readFd_ >= 0) {
        system_->ReadPipe.Reset();
        readFd_ = -1;
        exitDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
    }
}

bool ConsoleProcess::ReadAvailable() {
    if (readFd_ < 0)
        return false;
    // Anonymous pipes cannot be waited on: look first, then read what is there.
    const HANDLE pipe = system_->ReadPipe.Get();
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
        EndOutput(); // the output has ended
        return true;
    }
    if (available == 0)
        return false;
    ReadBuffer buffer;
    const DWORD want = available < kReadBufferSize ? available : static_cast<DWORD>(kReadBufferSize);
    DWORD n = 0;
    if (!::ReadFile(pipe, buffer.Data(), want, &n, nullptr) || n == 0) {
        EndOutput();
        return true;
    }
    assembler_.Feed(std::string_view(buffer.Data(), n));
    return true;
}

bool ConsoleProcess::TryReap() {
    const HANDLE process = system_->Process.Get();
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
        DWORD code = kStillRunning;
        if (::GetExitCodeProcess(process, &code))
            exitCode_ = code;
        reaped_ = true;
    } else if (std::chrono::steady_clock::now() >= exitDeadline_) {
        // It closed its output but will not end: it and all it started go.
        Kill();
        reaped_ = true;
    }
    return reaped_;
}

namespace {

// The kernel's own suspend count, for the program as a whole.
void Suspend(HANDLE process, bool suspend) {
    using SuspendFn = LONG(NTAPI*)(HANDLE);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto fn = reinterpret_cast<SuspendFn>(
        reinterpret_cast<void*>(::GetProcAddress(ntdll, suspend ? "NtSuspendProcess" : "NtResumeProcess")));
    if (fn != nullptr)
        fn(process);
}

} // namespace

void ConsoleProcess::Pause() {
    if (!reaped_)
        Suspend(system_->Process.Get(), true);
}

void ConsoleProcess::Resume() {
    if (!reaped_)
        Suspend(system_->Process.Get(), false);
}

void ConsoleProcess::Terminate() {
    // Windows has no request to stop for a program without a console: the
    // whole job ends at once, with the exit code TerminateApp has always used.
    Kill();
}

void ConsoleProcess::Kill() {
    if (reaped_)
        return;
    if (!system_->Job.Valid() || !::TerminateJobObject(system_->Job.Get(), 1))
        ::TerminateProcess(system_->Process.Get(), 1);
}

void ConsoleProcess::EndAndReap(EscalationPolicy) {
    if (reaped_)
        return;
    Kill();
    const HANDLE process = system_->Process.Get();
    if (::WaitForSingleObject(process, 10000) == WAIT_OBJECT_0) {
        DWORD code = kStillRunning;
        if (::GetExitCodeProcess(process, &code))
            exitCode_ = code;
    }
    reaped_ = true;
}

void PollOutputs(const std::vector<ConsoleProcess*>& processes, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool progress = false;
        bool waitingForExit = false;
        for (ConsoleProcess* p : processes) {
            if (p->Finished())
                continue;
            if (p->OutputFd() >= 0)
                progress = p->ReadAvailable() || progress;
            else
                waitingForExit = true;
        }
        for (ConsoleProcess* p : processes)
            if (!p->Finished() && p->OutputFd() < 0)
                progress = p->TryFinish() || progress;
        if (progress || Clock::now() >= deadline)
            return;
        ::Sleep(2);
        // A program whose output has ended is looked at every few milliseconds.
        if (waitingForExit)
            return;
    }
}

} // namespace cw
