/*
 * Gives a test its own device in a temporary folder and runs programs on it. The constructor
 * selects the device for this process and exports MXB_DEVICE, which Run hands on through environ.
 * The destructor finds processes by that same variable, ends them, and only then removes the
 * folder. Run starts a program with its output on two pipes and alternates between emptying them
 * and looking at the child until it has ended or its time is up.
 */
#include "support/TempDevice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/Text.h"
#include "support/WaitFor.h"

extern char** environ;

namespace mxbtest {

namespace fs = std::filesystem;

TempDevice::TempDevice(const platform::DeviceProfile& profile) {
    std::string pattern = (fs::temp_directory_path() / "mxbtest-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so pattern holds the real folder
    // name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    base_ = pattern;
    folder_ = base_ / "device";
    platform::Status made = platform::Device::Create(folder_, profile, false);
    if (!made)
        throw std::runtime_error(made.message());
    setenv("MXB_DEVICE", folder_.c_str(), 1);
    platform::Device::Select(folder_);
    // Open at once: a test's later choice of zone (HostZone) is then the device's too.
    platform::Device::Current();
}

namespace {

// The processes whose environment names this device: every program the platform started on it
// carries MXB_DEVICE. A watcher or a runtime a test left behind would otherwise outlive its
// device folder and the test run.
std::vector<pid_t> ProcessesOnDevice(const fs::path& folder) {
    // Entries in environ end with a NUL and are compared whole, so a folder whose name merely
    // begins with this one does not match.
    std::string wanted = "MXB_DEVICE=" + folder.string();
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid())
            continue;
        // An environ that cannot be read, as when the process has just ended, comes back as "" and
        // matches nothing.
        std::string environment = ReadHostFile(entry.path() / "environ");
        std::size_t at = 0;
        while (at < environment.size()) {
            std::size_t end = environment.find('\0', at);
            if (end == std::string::npos)
                end = environment.size();
            if (environment.compare(at, end - at, wanted) == 0) {
                found.push_back(pid);
                break;
            }
            at = end + 1;
        }
    }
    return found;
}

}  // namespace

std::size_t CountRows(platform::Database& db, const char* sql) {
    // The count is read before Reset, since the row is no longer there to read after it.
    auto& st = db.Prepare(sql);
    std::size_t n = st.Step() ? static_cast<std::size_t>(st.Int(0)) : 0;
    st.Reset();
    return n;
}

void EndProcessesOnDevice(const fs::path& folder) {
    std::vector<pid_t> left = ProcessesOnDevice(folder);
    for (pid_t pid : left)
        kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        // A process leaves the list once it is gone or a zombie. waitpid reaps it if it is a child
        // of the test and does nothing for others. A zombie of another parent still answers
        // kill(pid, 0), so its state is read from stat, where "12 (name) Z" marks one.
        std::erase_if(left, [](pid_t pid) {
            waitpid(pid, nullptr, WNOHANG);
            return kill(pid, 0) != 0 ||
                   ReadHostFile("/proc/" + std::to_string(pid) + "/stat").find(") Z") !=
                       std::string::npos;
        });
        if (!left.empty())
            usleep(10000);
    }
    for (pid_t pid : left)
        kill(pid, SIGKILL);
}

TempDevice::~TempDevice() {
    // The processes must end before the folder goes, or they could still be writing into it during
    // the removal.
    EndProcessesOnDevice(folder_);
    // A folder below a file can never be made, not even by root: no device is used by mistake.
    platform::Device::Select(fs::path("/dev/null/mxbtest-closed"));
    unsetenv("MXB_DEVICE");
    std::error_code ec;
    // With the error code, a failed removal does not throw out of the destructor.
    fs::remove_all(base_, ec);
}

fs::path TempDevice::Host(const std::wstring& devicePath) const {
    std::string p = platform::ToUtf8(devicePath);
    for (auto& c : p)
        if (c == '\\')
            c = '/';
    // Leading slashes must go, because joining an absolute path to Root() would discard Root().
    // "\Temp\a.txt" becomes "Temp/a.txt" below the root.
    while (!p.empty() && p.front() == '/')
        p.erase(0, 1);
    return Root() / p;
}

std::string ReadHostFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteHostFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path BuiltProgram(const std::string& name) {
    return fs::path(MXB_BIN_DIR) / name;
}

fs::path TestData(const std::string& relative) {
    return fs::path(MXB_TESTDATA_DIR) / relative;
}

namespace {

// Reads until the pipe is empty or closed. The descriptor must be non-blocking, otherwise the last
// read would wait for more output.
void Drain(int fd, std::string& into) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        into.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

RunResult Run(const fs::path& program, const std::vector<std::string>& args, int timeoutMs) {
    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends themselves out of the child, which gets only the copies that
    // dup2 makes as descriptors 1 and 2.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, so words must be complete before this and stay
    // unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    RunResult result;
    // A program that does not start is reported through err, with exitCode left at -1.
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        result.err = "cannot start " + program.string();
        return result;
    }
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        // Waits at most 20 ms, so the child is looked at regularly even when silent. Emptying both
        // pipes each round keeps the child from blocking on a full one.
        poll(fds, 2, 20);
        Drain(out[0], result.out);
        Drain(err[0], result.err);
        if (LookAtChild(pid, deadline, program.string(), timeoutMs, status) != ChildWait::Running)
            break;
    }
    // The child may have written between the last round's reads and its end, so what is left is
    // collected here.
    Drain(out[0], result.out);
    Drain(err[0], result.err);
    close(out[0]);
    close(err[0]);
    // A child ended by a signal, as after a timeout, has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace mxbtest
