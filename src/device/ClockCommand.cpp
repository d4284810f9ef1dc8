// clock show, clock set and clock zone: the device clock, which runs on from the time it was set
// to, in the device's own time zone. A change of either is told to the programs that wait for a
// time, as the phone tells them: what they registered was reckoned on the clock before.
#include <cstdint>
#include <cstdio>
#include <limits>

#include "device/Commands.h"
#include "device/DeviceRuntime.h"
#include "device/Launch.h"
#include "platform/base/HostZones.h"
#include "platform/base/Text.h"
#include "platform/clock/Clock.h"
#include "platform/schedule/Schedule.h"
#include "platform/storage/DeviceTime.h"

namespace mxbdevice {

namespace {

void PrintNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::printf("%s %s\n", platform::FormatLocalTime(now).c_str(), platform::DeviceZone().c_str());
}

// Every pending start is started now, as at its time, and waited for (until it ends or has
// become the watcher): each program then registers again by the clock as it stands.
int TellWaitingPrograms() {
    for (const platform::StartRegistration& start :
         platform::TakeDueStarts(std::numeric_limits<std::int64_t>::max())) {
        auto pid = StartRegisteredProgram(start.application);
        if (!pid)
            return Fail("cannot start " + platform::ToUtf8(start.application) + ": " +
                        pid.message());
        WaitForEndOrWatcher(pid.value());
    }
    return kExitOk;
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
    const std::int64_t before = platform::DeviceNowMs();
    FILETIME fileTime{};
    SystemTimeToFileTime(&*time, &fileTime);
    platform::Status set =
        utc ? platform::SetDeviceTime(platform::MsFromFileTime(platform::FileTimeValue(fileTime)))
            : platform::SetDeviceLocalTime(*time);
    if (!set)
        return Fail(set.message());
    PrintNow();
    std::fflush(stdout);
    // A clock set forward leaves every registration right, due now or still the first to come;
    // one set back may leave switches before them.
    return platform::DeviceNowMs() < before ? TellWaitingPrograms() : kExitOk;
}

// The programs are told before the change as well: what fell due up to now is judged by the
// zone it fell due in, and only what comes after by the new one.
int RunClockZone(const Invocation& in) {
    const std::string& name = in.words[0];
    if (!platform::IsZoneName(name))
        return UsageError(in,
                          "'" + name + "' is not a time zone (an IANA name such as Europe/Berlin)");
    if (!OpenDevice())
        return kExitFailed;
    if (int told = TellWaitingPrograms(); told != kExitOk)
        return told;
    platform::Status set = platform::SetDeviceZone(name);
    if (!set)
        return Fail(set.message());
    PrintNow();
    std::fflush(stdout);
    return TellWaitingPrograms();
}

}  // namespace mxbdevice
