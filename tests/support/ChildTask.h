// Tests that need more processes run this same test program again as a child that performs one
// task instead of the tests. A task is defined at namespace scope in a test file:
//
//   MXB_CHILD_TASK(RegistryWriter) { ... return 0; }   // args: the child's argv[1..]
//
// The child is told its task by the environment (MXB_CHILD_TASK); the task runs while the
// program starts up, before any test, and its result is the child's exit code. A task uses the
// platform layer only.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace mxbtest {

using ChildTaskFunction = int (*)(const std::vector<std::string>& args);

// Runs the task at once (and ends the process) when this process is a child started for it.
bool RegisterChildTask(const char* name, ChildTaskFunction task);

#define MXB_CHILD_TASK(name)                                           \
    static int ChildTask_##name(const std::vector<std::string>& args); \
    [[maybe_unused]] static const bool kChildTaskRegistered_##name =   \
        ::mxbtest::RegisterChildTask(#name, &ChildTask_##name);        \
    static int ChildTask_##name([[maybe_unused]] const std::vector<std::string>& args)

// Starts this program as a child running the task with these arguments; extra environment
// variables (NAME=VALUE) are added to the test's own. The child's stdin, stdout and stderr are
// the test's.
pid_t StartChild(const std::string& task, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {});
// The exit code of a child started by StartChild; -1 with a test failure when it did not end
// within timeoutMs (it is killed then) or died of a signal.
int WaitChild(pid_t pid, int timeoutMs = 60000);

// The environment variable that selects a child's task, for children that another layer
// starts (CreateProcessW): set it in the test's own environment before the start.
constexpr const char* kChildTaskVariable = "MXB_CHILD_TASK";

// The path of this test program.
std::string SelfProgram();

}  // namespace mxbtest
