/*
 * Pipes a timeline text into the separate mxbtimeline program, which is to draw it to a file, and
 * reads command options that count days. Drawing runs in a fixed order: find the tool, start it on
 * a pipe, write the text, close the pipe, then collect the exit status that decides the result.
 */
#include "device/TimelineOptions.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "device/Commands.h"

extern char** environ;

namespace mxbdevice {

namespace {

namespace fs = std::filesystem;

// When the link to the running executable cannot be read, the bare name is left, which posix_spawn
// takes relative to the current directory, not from PATH.
fs::path TimelineProgram() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("mxbtimeline") : self.parent_path() / "mxbtimeline";
}

}  // namespace

platform::Status DrawTimelinePicture(const std::string& timeline, const fs::path& picture) {
    fs::path program = TimelineProgram();
    if (access(program.c_str(), X_OK) != 0)
        return platform::Status::Error("cannot draw the picture: " + program.string() +
                                       " is missing (it is built beside mxbdevice)");
    int input[2];
    // Close-on-exec leaves the child only its standard input copy; if it inherited the write end,
    // it would never see end of file.
    if (pipe2(input, O_CLOEXEC) != 0)
        return platform::Status::Error("cannot draw the picture: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    std::string out = fs::absolute(picture).string();
    std::string name = program.string();
    char* argv[] = {name.data(), const_cast<char*>("--out"), out.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With no reader left here, a write after the tool's death fails instead of blocking on a full
    // pipe.
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        return platform::Status::Error("cannot start " + name + ": " +
                                       std::generic_category().message(spawned));
    }
    // A tool that dies early must not take this one with it through SIGPIPE.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    for (std::size_t done = 0; done < timeline.size();) {
        ssize_t n = write(input[1], timeline.data() + done, timeline.size() - done);
        if (n <= 0 && errno != EINTR)
            break;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    // Closing marks the end of the text and must come before waitpid, or a tool reading to the end
    // and this process would wait for each other.
    close(input[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return platform::Status::Error("the picture was not drawn (" + name + " failed)");
    return {};
}

// An absent option gives the fallback unchecked; nullopt means the usage error is already
// reported.
std::optional<int> DaysOption(const Invocation& in, const char* option, int fallback) {
    std::optional<std::string> text = in.Value(option);
    if (!text)
        return fallback;
    char* end = nullptr;
    long value = std::strtol(text->c_str(), &end, 10);
    if (text->empty() || *end != '\0' || value < 1) {
        UsageError(in, std::string(option) + " needs a number of days from 1 to " +
                           std::to_string(kMostDays));
        return std::nullopt;
    }
    // "7" gives 7, while "7d" and "0" fail above; a number too big for long arrives clamped to its
    // maximum and is refused here, before the cast to int.
    if (value > kMostDays) {
        UsageError(in, std::string(option) + ": at most " + std::to_string(kMostDays) +
                           " days ahead or back, not " + *text);
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace mxbdevice
