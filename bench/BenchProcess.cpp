/*
 * Starts child processes and measures their time and memory. SpawnProgram and TimeRun both go
 * through Launch, which prepares everything in its constructor and spawns in Start; the first
 * leaves the waiting to its caller, the second waits itself. PeakMiB goes through a shell and
 * CommandOutput instead.
 */
#include "BenchProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The pointers lead into the strings of texts, which must outlive them and stay unchanged. The
// null at the end marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The environment of this process with MXB_DEVICE naming device.
std::vector<std::string> EnvironmentFor(const fs::path& device) {
    std::vector<std::string> variables;
    // An inherited MXB_DEVICE is dropped, as a second entry of the same name would leave it open
    // which one the child reads. The "=" in the prefix spares longer names that begin alike.
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("MXB_DEVICE=", 0) != 0)
            variables.push_back(*v);
    variables.push_back("MXB_DEVICE=" + device.string());
    return variables;
}

// A run made ready to start, so that timing it counts the start and not the preparation.
class Launch {
  public:
    Launch(const fs::path& program, const std::vector<std::string>& args, const fs::path& device,
           bool quiet)
        : program_(program), words_{program.string()} {
        // All words must be in place before Pointers runs: a vector that grows moves its strings.
        words_.insert(words_.end(), args.begin(), args.end());
        argv_ = Pointers(words_);
        if (!device.empty()) {
            variables_ = EnvironmentFor(device);
            envp_ = Pointers(variables_);
        }
        posix_spawn_file_actions_init(&actions_);
        if (quiet)
            posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    }
    ~Launch() { posix_spawn_file_actions_destroy(&actions_); }
    // A copy would hold pointers into the strings of the first object and destroy the same file
    // actions twice.
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    pid_t Start() {
        pid_t pid = 0;
        // An empty envp_ means that no device was given, and the child inherits the environment as
        // it is.
        if (posix_spawn(&pid, program_.c_str(), &actions_, nullptr, argv_.data(),
                        envp_.empty() ? environ : envp_.data()) != 0)
            return 0;
        return pid;
    }

  private:
    fs::path program_;
    std::vector<std::string> words_;
    std::vector<char*> argv_;
    std::vector<std::string> variables_;
    std::vector<char*> envp_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

pid_t SpawnProgram(const fs::path& program, const std::vector<std::string>& args,
                   const fs::path& device, bool quiet) {
    return Launch(program, args, device, quiet).Start();
}

double TimeRun(const fs::path& program, const std::vector<std::string>& args,
               const fs::path& device, bool quiet) {
    Launch launch(program, args, device, quiet);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = launch.Start();
    if (!pid)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit code, so it counts as failed too.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer;
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            text += buffer.data();
        pclose(pipe);
    }
    return text;
}

double PeakMiB(const std::string& command, const fs::path& device) {
    // In the command below, 3>&1 must come before >/dev/null: descriptor 3 then keeps the pipe
    // that popen reads, while the output itself is dropped. The figure is in KiB, so 20480 becomes
    // 20 MiB.
    std::string prefix = device.empty() ? "" : "MXB_DEVICE=" + device.string() + " ";
    // The figure goes to a descriptor of its own: the command's output, both streams, is not
    // wanted.
    std::string kib = CommandOutput(prefix + "/usr/bin/time -f %M -o /dev/fd/3 " + command +
                                    " 3>&1 >/dev/null 2>/dev/null");
    return kib.empty() ? -1 : std::atof(kib.c_str()) / 1024.0;
}
