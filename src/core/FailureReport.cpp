/*
 * Prints failures to standard error and remembers them for the process in the list behind Told, so
 * the closing pass over the device's faults adds only what is new.
 */
#include "core/FailureReport.h"

#include <cstdio>
#include <vector>

#include "platform/storage/DeviceFaults.h"

namespace core {

namespace {

std::vector<std::string>& Told() {
    static std::vector<std::string> told;
    return told;
}

bool AlreadyTold(const std::string& reason) {
    // A substring is enough, since a report may wrap the reason in a longer sentence.
    for (const std::string& line : Told())
        if (line.find(reason) != std::string::npos)
            return true;
    return false;
}

}  // namespace

void ReportFailure(const std::string& what) {
    std::fprintf(stderr, "MXBTools: %s\n", what.c_str());
    std::fflush(stderr);
    Told().push_back(what);
}

bool ReportDeviceFaults() {
    std::vector<std::string> faults = platform::DeviceFaults();
    for (const std::string& reason : faults)
        if (!AlreadyTold(reason))
            ReportFailure(reason);
    return !faults.empty();
}

}  // namespace core
