// A week ahead: a dry run of the installed program on a copy of the phone, which tells when and
// why the phone will switch modes. The copy's clock is set to each start the program registered
// and the program is started there as the device runtime starts it ("AppRunAtTime"), until the
// horizon. The causes are the program's own: each scheduled run tells the steps it takes (see
// switching/SwitchTrace.h), and the preview reads them from the copy's journal with what the run
// did to the phone (see device/PhoneEffects.h). Nothing leaves the copy: its
// programs' starts are only recorded, a stand-in for the watcher keeps the runs from becoming
// it, and the runtime's own windows answer the runs as on the phone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/PhoneEffects.h"
#include "platform/base/Result.h"
#include "platform/calendar/Calendar.h"
#include "platform/storage/Journal.h"

namespace mxbdevice {

// A switch as the program told it (core/SwitchRecord.h): a step of a scheduled run, or a
// person's choice.
struct PreviewStep {
    std::int64_t ms = 0;
    std::string cause;  // time, start, end, released; setmode, menu, picture, manage
    int mode = 0;       // of a switch time; the target of a calendar step
    int current = 0;    // "DefaultMode" after the step
    bool holds = false;
    std::string back;  // "SwitchMode" after the step
    bool applies = false;
    std::string days;  // of a switch time: its entry's days ("12345") and time of day ("07:30")
    std::string time;
    std::string rule;  // MODE:BUSY:CATEGORY/, where a calendar entry decided
    int busy = -1;     // of the appointment, for a start or an end
    std::string categories;
    std::string summary;
    std::int64_t ran = 0;  // when a run made the step's mode current, where the record says
};

// One run of the program that took a step.
struct PreviewRun {
    std::int64_t ms = 0;  // when the device started it
    int before = 0;       // "DefaultMode" before and after the run
    int after = 0;
    std::vector<PreviewStep> steps;
    std::vector<PhoneEffect> effects;  // the settings it changed, then what it did once
};

struct PreviewOptions {
    std::int64_t from = 0;  // Unix ms
    std::int64_t until = 0;
    // The program's runs at this moment have ended: for a progress line. False stops the
    // preview (it was interrupted).
    std::function<bool(std::int64_t ms)> progress;
};

struct Preview {
    std::int64_t from = 0;
    std::int64_t until = 0;
    int initialMode = 0;
    std::vector<std::string> modeNames;  // of modes 1 to 7, "" where a mode has no file
    std::vector<PreviewRun> runs;        // the runs that took a step, in order
    int started = 0;                     // every run, with a step or without
    // The appointments that run between from and until, for the picture.
    std::vector<platform::CalendarOccurrence> appointments;
    // Said when the program will not be started again within the horizon.
    std::string ending;
    bool past = false;  // the switches that happened (see device/History.h), not those to come
};

// A switch record's text as a step; nullopt when it is none.
std::optional<PreviewStep> ReadSwitchStep(std::string_view text);
// The step a journal line tells, if it is the program's switch record.
std::optional<PreviewStep> JournalSwitchStep(const platform::JournalLine& line);

// The appointments of the selected device's calendar that run between from and until.
std::vector<platform::CalendarOccurrence> AppointmentsBetween(std::int64_t from,
                                                              std::int64_t until);

// The same wall-clock time a number of local days later (earlier where days is negative),
// whatever changes of the clocks lie between: a week from Saturday noon ends on Saturday noon.
std::int64_t LocalDaysLater(std::int64_t from, int days);

// The names of modes 1 to 7 on the selected device, "" where a mode has no file.
std::vector<std::string> ModeNames();

// A program run on the copy that has not ended by then is an error: a dry run must not wait on
// it forever, and a real scheduled run takes milliseconds. The device setting
// "preview.timeout_ms" gives another limit.
constexpr unsigned kPreviewRunTimeoutMs = 30000;

// Works on the copy of a device in `copy`, which this process selects as its device and
// leaves selected; the caller removes the copy.
platform::Result<Preview> PreviewOnCopy(const std::filesystem::path& copy,
                                        const PreviewOptions& options);

}  // namespace mxbdevice
