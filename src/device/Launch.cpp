#include "device/Launch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/ProcessIdentity.h"
#include "platform/base/Text.h"
#include "platform/base/Types.h"
#include "platform/process/Process.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceFaults.h"
#include "platform/windows/Windows.h"
#include "switching/Watcher.h"

namespace mxbdevice {

namespace {

constexpr wchar_t kInstalledProgram[] = L"\\Program Files\\MXBTools\\MXBTools.exe";

// A program started as a tap on its icon has no console. What it writes to its error output
// goes to the device's program log: on this tool's own standard error it would die of a broken
// pipe on its first warning once the tool has ended and a script has closed the pipe.
class ErrorOutputToProgramLog {
  public:
    ErrorOutputToProgramLog() {
        platform::Device* device = platform::Device::Current();
        const std::filesystem::path file = device ? device->Folder() / "programs.log" : "";
        int log = device ? open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
        // The program runs all the same, but what it would say is lost.
        if (log < 0 && device && platform::RefusalOf(errno))
            (void)platform::HostFileError("cannot write " + file.string(), errno);
        if (log < 0)
            log = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (log < 0)
            return;
        saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved_ >= 0)
            dup2(log, 2);
        close(log);
    }
    ~ErrorOutputToProgramLog() {
        if (saved_ < 0)
            return;
        dup2(saved_, 2);
        close(saved_);
    }
    ErrorOutputToProgramLog(const ErrorOutputToProgramLog&) = delete;
    ErrorOutputToProgramLog& operator=(const ErrorOutputToProgramLog&) = delete;

  private:
    int saved_ = -1;
};

// What the process's top-level windows say of it: it became the watcher, or it shows a window.
std::optional<Ending> WindowEnding(long pid, bool untilShown) {
    for (const platform::WindowInfo& window : platform::ListWindows()) {
        if (window.pid != pid || window.parent != nullptr)
            continue;
        if (window.title == switching::kWatcherTitle)
            return Ending::BecameWatcher;
        if (untilShown && window.visible)
            return Ending::Shown;
    }
    return std::nullopt;
}

}  // namespace

std::wstring ProgramPath(const std::string& word) {
    if (word == "MXBTools")
        return kInstalledProgram;
    std::wstring path = platform::FromUtf8(word);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

platform::Result<long> StartProgram(const std::wstring& devicePath,
                                    const std::vector<std::wstring>& words) {
    std::wstring commandLine = platform::JoinCommandLine(words);
    PROCESS_INFORMATION info{};
    BOOL started = FALSE;
    {
        ErrorOutputToProgramLog log;
        started = platform::StartDeviceProgram(devicePath.c_str(),
                                               words.empty() ? nullptr : commandLine.data(),
                                               platform::StartRule::Run, &info);
    }
    if (!started) {
        DWORD error = GetLastError();
        std::string why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                              ? "no such program on the device"
                              : "error " + std::to_string(error);
        return platform::Status::Error("cannot start " + platform::ToUtf8(devicePath) + ": " + why);
    }
    platform::UniqueHandle process(info.hProcess);
    platform::UniqueHandle thread(info.hThread);
    return static_cast<long>(info.dwProcessId);
}

Ending WaitForEndOrWatcher(long pid, bool untilShown) {
    // A pidfd tells the end of a process that need not be this one's child at once; without
    // one (an old kernel) the process is looked at between two looks at the window list.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (pidfd < 0 && errno == ESRCH)
        return Ending::Ended;
    for (;;) {
        bool ended = !platform::ProcessAlive(pid);
        if (pidfd >= 0) {
            pollfd ready{pidfd, POLLIN, 0};
            ended = poll(&ready, 1, 25) > 0 || ended;
        } else if (!ended) {
            usleep(25 * 1000);
        }
        if (ended) {
            if (pidfd >= 0)
                close(pidfd);
            // Reaps it when it was this process's child; does nothing otherwise.
            waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
            return Ending::Ended;
        }
        if (std::optional<Ending> ending = WindowEnding(pid, untilShown)) {
            if (pidfd >= 0)
                close(pidfd);
            return *ending;
        }
    }
}

}  // namespace mxbdevice
