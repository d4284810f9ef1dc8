// clock show and clock set: the device clock, which runs on from the time it was set to.
#include <cstdio>

#include "device/Commands.h"
#include "platform/clock/Clock.h"

namespace mxbdevice {

namespace {

void PrintNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::printf("%s\n", platform::FormatLocalTime(now).c_str());
}

}  // namespace

int RunClockShow(const Invocation&) {
    if (!OpenDevice())
        return kExitFailed;
    PrintNow();
    return kExitOk;
}

int RunClockSet(const Invocation& in) {
    auto time = platform::ParseLocalTime(in.words[0]);
    if (!time)
        return Fail("'" + in.words[0] + "' is not a time of the form YYYY-MM-DDTHH:MM:SS");
    if (!OpenDevice())
        return kExitFailed;
    platform::Status set = platform::SetDeviceLocalTime(*time);
    if (!set)
        return Fail(set.message());
    PrintNow();
    return kExitOk;
}

}  // namespace mxbdevice
