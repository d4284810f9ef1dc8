// schedule, fire and run: the platform's start registrations and the device runtime that
// carries them out.
#include <algorithm>
#include <cstdio>
#include <string>

#include "device/Commands.h"
#include "device/DeviceRuntime.h"
#include "device/Launch.h"
#include "device/OutputFormat.h"
#include "platform/base/Text.h"
#include "platform/clock/Clock.h"
#include "platform/schedule/Schedule.h"
#include "platform/storage/DeviceTime.h"

namespace mxbdevice {

int RunSchedule(const Invocation& in) {
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    if (!OpenDevice())
        return kExitFailed;
    std::optional<RecordWriter> records;
    if (*format != OutputFormat::kPeople)
        records.emplace(*format, std::vector<std::string>{"time", "program"});
    for (const platform::StartRegistration& start : platform::PendingStarts()) {
        if (records)
            records->Write({start.TimeText(), platform::ToUtf8(start.application)});
        else
            std::printf("%s %s\n", start.TimeText().c_str(),
                        platform::ToUtf8(start.application).c_str());
    }
    return kExitOk;
}

int RunFire(const Invocation&) {
    if (!OpenDevice())
        return kExitFailed;
    auto pending = platform::PendingStarts();
    if (pending.empty())
        return Fail("no start is registered");
    // A start already due runs now, as the runtime runs one the phone missed while it was off:
    // the clock never goes back, so "the phone was off" can be played.
    std::int64_t now = platform::DeviceNowMs();
    std::int64_t moment = std::max(pending.front().ms, now);
    if (moment > now)
        if (platform::Status set = platform::SetDeviceTime(moment); !set)
            return Fail(set.message());
    // Whatever else is due by then starts too, as the runtime would start it at that moment.
    std::vector<long> started;
    for (const platform::StartRegistration& start : platform::TakeDueStarts(moment)) {
        auto pid = StartRegisteredProgram(start.application);
        if (!pid)
            return Fail(pid.message());
        std::string late =
            start.ms < moment ? ", late, at " + platform::FormatLocalMoment(moment) : "";
        std::printf("%s: started %s AppRunAtTime as process %ld%s\n", start.TimeText().c_str(),
                    platform::ToUtf8(start.application).c_str(), pid.value(), late.c_str());
        started.push_back(pid.value());
    }
    std::fflush(stdout);
    for (long pid : started)
        ReportWait(pid);
    return kExitOk;
}

int RunRuntime(const Invocation&) {
    if (!OpenDevice())
        return kExitFailed;
    platform::Status ran = RunDeviceRuntime();
    return ran ? kExitOk : Fail(ran.message());
}

}  // namespace mxbdevice
