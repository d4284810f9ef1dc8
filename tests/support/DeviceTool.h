// Driving the device from outside, as a person does with its tool: running mxbdevice, keeping
// one running in the background (window, run), stopping what it started, and reading what it
// prints and which process owns a window.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <vector>

#include "support/TempDevice.h"

namespace mxbtest {

RunResult Tool(const std::vector<std::string>& args);

// A command line mxbdevice must turn down: the exit code it gives (2 for a wrong command line, 1
// for a refusal) and a part of what it says on standard error.
struct TurnedDown {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* says;
};
// Runs mxbdevice with each case's words and checks its exit code and its error.
void ExpectTurnedDown(std::span<const TurnedDown> cases);

// An mxbdevice that runs until the test stops it, as a person stops it (SIGTERM).
class Background {
  public:
    // Its standard output goes to outputFile when one is given.
    explicit Background(const std::vector<std::string>& args,
                        const std::string& outputFile = "/dev/null");
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    long Pid() const { return pid_; }
    // Gives its exit code.
    int Stop();

  private:
    pid_t pid_ = -1;
};

// Stops a program the test started detached, however the test ends: it may outlive the tool
// that started it (a watcher does), and must not outlive its device.
struct StopOnExit {
    long pid;
    explicit StopOnExit(long processId) : pid(processId) {}
    ~StopOnExit();
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;
};

// The process of a program mxbdevice start reports ("... as process 42"), 0 when none.
long StartedPid(const std::string& out);

// The process of the first window with this title, 0 when there is none.
long WindowOwner(const std::wstring& title);

// The value of one line of `mxbdevice status` ("Watcher   process 12" gives "process 12").
std::string StatusValue(const std::string& status, const std::string& label);

}  // namespace mxbtest
