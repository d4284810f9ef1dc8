#include "platform/process/Process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/files/DevicePaths.h"
#include "platform/files/Files.h"
#include "platform/storage/Device.h"
#include "platform/storage/Journal.h"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

class ProcessObject : public HandleObject {
  public:
    explicit ProcessObject(long id) : pid(id) {}
    long pid;
};

struct ProgramPath {
    bool set = false;
    fs::path absolute;
    // The device path worked out for the device in this folder: every path the program builds
    // starts from it, dozens of times a run.
    std::string deviceFolder;
    std::wstring devicePath;
};

ProgramPath& Program() {
    static ProgramPath program;
    return program;
}

constexpr const wchar_t* kInstalledPath = L"\\Program Files\\MXBTools\\MXBTools.exe";

// The pseudo instance of the running program: any non-null value the program may pass back.
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x10000));

void WriteAll(int fd, const void* data, std::size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t ReadAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

DWORD ExecError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_FILE_NOT_FOUND;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

// What the two processes of a start are handed. They run in the starter's memory, each on a
// stack of its own, until the program's exec: so they make system calls only (no allocation,
// no lock, nothing a sanitizer keeps account of for the starter), and tell what they have to
// tell through the pipe, which also holds where the memory is a copy after all (a tool that
// runs these as forks, in whatever order).
struct StartReport {
    pid_t pid = 0;      // the program's, from the process between; -1 when it could not be made
    int execError = 0;  // from the program's process, when its exec failed
};

struct DetachedStart {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* folder;
    int report;                    // the pipe's end to write to
    char* programStack = nullptr;  // the top of the program's stack
};

// The program's process, up to its exec.
__attribute__((no_sanitize("address", "undefined"))) int RunProgram(void* data) {
    auto* start = static_cast<DetachedStart*>(data);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        if (null > 2)
            close(null);
    }
    // Nothing of the starter's open files goes along except stderr.
    close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    if (chdir(start->folder) == 0)
        execve(start->program, start->argv, start->envp);
    StartReport failed{0, errno};
    WriteAll(start->report, &failed, sizeof failed);
    _exit(127);
}

// The process between the starter and the program: it gives the program a session of its own
// and ends, so the program is nobody's child. The program's process shares its memory too, so
// it goes on once the program has made its exec (or failed to), and tells the program's pid.
__attribute__((no_sanitize("address", "undefined"))) int DetachProgram(void* data) {
    auto* start = static_cast<DetachedStart*>(data);
    setsid();
    StartReport started{
        clone(RunProgram, start->programStack, CLONE_VM | CLONE_VFORK | SIGCHLD, data)};
    WriteAll(start->report, &started, sizeof started);
    _exit(0);
}

// Starts the program detached, as a tap on its icon does: the program runs in its own session
// with no terminal input or output, and the starter keeps no child to reap. Neither process in
// between copies the starter's memory, which for a large starter (the preview, with the
// calendar read) would cost more than the program's own run; the starter waits meanwhile.
// Gives the pid, or 0 with the reason in *error.
long StartDetached(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const fs::path& folder,
                   DWORD* error) {
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    *error = ERROR_NOT_ENOUGH_MEMORY;  // what the platform says when no process can be made
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return 0;
    constexpr std::size_t kStack = 64 * 1024;
    void* stacks = mmap(nullptr, 2 * kStack, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    pid_t middle = -1;
    if (stacks != MAP_FAILED) {
        char* stack = static_cast<char*>(stacks);
        DetachedStart start{program.c_str(), argv.data(), envp.data(), folder.c_str(), report[1]};
        start.programStack = stack + 2 * kStack;
        // No handler of the starter's may run in a process that shares its memory; the
        // program's process sets every signal back to its default before it takes any.
        sigset_t all, saved;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &saved);
        middle = clone(DetachProgram, stack + kStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        munmap(stacks, 2 * kStack);
    }
    close(report[1]);
    // The pipe ends when both processes are gone or have made their exec.
    pid_t child = -1;
    int execError = 0;
    StartReport told;
    while (middle > 0 && ReadAll(report[0], &told, sizeof told) == sizeof told) {
        if (told.pid != 0)
            child = told.pid;
        if (told.execError != 0)
            execError = told.execError;
    }
    close(report[0]);
    int status = 0;
    while (middle > 0 && waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (child <= 0)
        return 0;
    if (execError != 0) {
        *error = ExecError(execError);
        return 0;
    }
    *error = ERROR_SUCCESS;
    return static_cast<long>(child);
}

std::vector<std::string> ChildEnvironment(const fs::path& deviceFolder) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "MXB_DEVICE=", 11) != 0)
            env.emplace_back(*e);
    env.push_back("MXB_DEVICE=" + deviceFolder.string());
    return env;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false, quoted = false;
    for (wchar_t c : text) {
        if (c == L'"') {
            quoted = !quoted;
            inWord = true;  // "" is a word, if an empty one
        } else if (!quoted && std::iswspace(static_cast<wint_t>(c))) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& words) {
    std::wstring text;
    for (const auto& word : words) {
        if (!text.empty())
            text += L' ';
        // A double quote cannot travel inside a word (splitting removes every one), so it is
        // left out.
        std::wstring bare;
        bool blank = word.empty();
        for (wchar_t c : word) {
            if (c == L'"')
                continue;
            if (std::iswspace(static_cast<wint_t>(c)))
                blank = true;
            bare += c;
        }
        text += blank ? L"\"" + bare + L"\"" : bare;
    }
    return text;
}

void SetProgramPath(const char* argv0) {
    auto& program = Program();
    program.set = argv0 && *argv0;
    if (!program.set)
        return;
    std::error_code ec;
    fs::path path = fs::absolute(argv0, ec);
    program.absolute = ec ? fs::path(argv0) : path.lexically_normal();
    program.deviceFolder.clear();
}

std::wstring ModulePath() {
    auto& program = Program();
    Device* device = program.set ? Device::Current() : nullptr;
    if (!device)
        return kInstalledPath;
    if (program.deviceFolder.empty() || program.deviceFolder != device->Folder().native()) {
        // Lexically, so the link of the installed program counts as where it lies, not where
        // it points.
        auto inside = DevicePath(program.absolute);
        program.devicePath = inside && *inside != L"\\" ? *inside : kInstalledPath;
        program.deviceFolder = device->Folder().native();
    }
    return program.devicePath;
}

std::wstring AppFolder() {
    std::wstring path = ModulePath();
    std::size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace platform

using namespace platform;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void*, void*, BOOL, DWORD, LPVOID,
                    LPCWSTR, void*, PROCESS_INFORMATION* processInformation) {
    return StartDeviceProgram(applicationName, commandLine, StartRule::AsTheDeviceSays,
                              processInformation);
}

namespace platform {

BOOL StartDeviceProgram(LPCWSTR applicationName, LPWSTR commandLine, StartRule rule,
                        PROCESS_INFORMATION* processInformation) {
    if (processInformation)
        *processInformation = PROCESS_INFORMATION{nullptr, nullptr, 0, 0};
    if (!applicationName)
        return Fail(ERROR_INVALID_PARAMETER);
    Device* device = Device::Current();
    if (!device)
        return Fail(ERROR_FILE_NOT_FOUND);
    // Starting an installed program through its link is what the link is for.
    auto host = HostPath(applicationName, LastLink::Program);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);

    std::wstring words = commandLine ? commandLine : L"";
    // argv[0] is the program's place inside the device, not the file a link points to, so the
    // started program finds its own device path.
    std::vector<std::string> arguments{host->string()};
    for (const auto& word : SplitCommandLine(words))
        arguments.push_back(ToUtf8(word));
    long pid = 0;
    if (rule == StartRule::Run || device->Setting("process.start", "run") != "record") {
        device->Db().FlushBatch();  // the new process may want to write at once
        DWORD error = ERROR_SUCCESS;
        pid = StartDetached(*host, arguments, ChildEnvironment(device->Folder()), device->Root(),
                            &error);
        if (!pid)
            return Fail(error);
    }
    std::string line = ToUtf8(applicationName) + " " + JournalText(words);
    Database& db = device->Db();
    // The program runs whether or not its start could be noted: the start is what the caller
    // asked for, and what it is told.
    (void)db.Write([&] {
        Journal("CreateProcessW", line);
        return device->SetState("process.last", line) &&
               device->SetState("process.last.pid", std::to_string(pid));
    });
    if (processInformation) {
        processInformation->hProcess = NewHandle(std::make_shared<ProcessObject>(pid));
        processInformation->hThread = NewHandle(std::make_shared<ProcessObject>(pid));
        processInformation->dwProcessId = static_cast<DWORD>(pid);
        processInformation->dwThreadId = static_cast<DWORD>(pid);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace platform

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (module && module != kInstance) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wstring path = ModulePath();
    if (path.size() + 1 > size) {
        // As on the platform: as much as fits, NUL-terminated, and the buffer's size.
        std::wmemcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(fileName, path.data(), path.size());
    fileName[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName)
        return kInstance;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
