// mxbdevice: the emulated phone's own tool. Parses, dispatches, returns.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "device/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return mxbdevice::RunCommandLine(args);
    } catch (const std::exception& e) {
        // A tool for people and scripts ends with a reason, never with a crash report.
        std::fprintf(stderr, "mxbdevice: %s\n", e.what());
        return mxbdevice::kExitFailed;
    }
}
