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

std::optional<std::int64_t> MomentFromText(std::string_view text) {
    bool utc = !text.empty() && text.back() == 'Z';
    auto time = platform::ParseLocalTime(utc ? text.substr(0, text.size() - 1) : text);
    if (!time)
        return std::nullopt;
    if (!utc)
        return platform::FirstMsAtOrAfterLocalTime(*time);
    FILETIME fileTime{};
    SystemTimeToFileTime(&*time, &fileTime);
    return platform::MsFromFileTime(platform::FileTimeValue(fileTime));
}

int RunClockShow(const Invocation&) {
    if (!OpenDevice())
        return kExitFailed;
    PrintNow();
    return kExitOk;
}

// A local time, or with a final "Z" a time in UTC: the way to set the clock to the second pass
// of a local time that the clocks pass twice.
int RunClockSet(const Invocation& in) {
    std::string_view text = in.words[0];
    bool utc = !text.empty() && text.back() == 'Z';
    auto time = platform::ParseLocalTime(utc ? text.substr(0, text.size() - 1) : text);
    if (!time)
        return UsageError(in, "'" + in.words[0] +
                                  "' is not a time of the form YYYY-MM-DDTHH:MM:SS (local) or "
                                  "YYYY-MM-DDTHH:MM:SSZ (UTC)");
    if (!OpenDevice())
        return kExitFailed;
    FILETIME fileTime{};
    SystemTimeToFileTime(&*time, &fileTime);
    platform::Status set =
        utc ? platform::SetDeviceTime(platform::MsFromFileTime(platform::FileTimeValue(fileTime)))
            : platform::SetDeviceLocalTime(*time);
    if (!set)
        return Fail(set.message());
    PrintNow();
    return kExitOk;
}

}  // namespace mxbdevice
