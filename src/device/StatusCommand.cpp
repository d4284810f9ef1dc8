// status: what the phone is set to now, in the words a person looks for, from the registry, the
// program's own files and the services' state.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Decimal.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/RefusedSimCodes.h"
#include "core/RegistryValues.h"
#include "core/SettingsFile.h"
#include "core/SimCode.h"
#include "device/Commands.h"
#include "device/Launch.h"
#include "device/OutputFormat.h"
#include "device/PhoneEffects.h"
#include "device/Preview.h"
#include "device/PreviewReport.h"
#include "platform/base/Text.h"
#include "platform/clock/Clock.h"
#include "platform/registry/Registry.h"
#include "platform/schedule/Schedule.h"
#include "platform/storage/Journal.h"
#include "platform/storage/StatusLine.h"
#include "platform/telephony/Calls.h"
#include "platform/windows/Windows.h"
#include "switching/SwitchSchedule.h"

using namespace core;

namespace mxbdevice {

namespace {

using platform::StatusLine;

// A volume that is one of a mode's levels reads as its level, any other value as itself, so a
// volume set by hand shows as it is.
std::string Level(std::optional<DWORD> value, std::optional<int> (*levelOf)(DWORD)) {
    if (!value)
        return "not set";
    if (std::optional<int> level = levelOf(*value))
        return "level " + std::to_string(*level) + " (" + platform::JournalHex(*value) + ")";
    return platform::JournalHex(*value);
}

// Quotes show where a text starts and ends (ring tones end in blanks); a person reads the
// backslashes of a path as they are.
std::string Quote(const std::wstring& text) {
    return "\"" + platform::ToUtf8(text) + "\"";
}

std::string Quoted(const std::optional<std::wstring>& text) {
    return text ? Quote(*text) : "not set";
}

// A time-out of 0 is the phone's "never".
std::string Seconds(std::optional<DWORD> value) {
    if (!value)
        return "not set";
    return *value ? std::to_string(*value) + " s" : "never";
}

std::string Number(std::optional<DWORD> value) {
    return value ? std::to_string(*value) : "not set";
}

std::string YesNo(std::optional<DWORD> value) {
    return value ? (*value ? "yes" : "no") : "not set";
}

// One power source's backlight: the driver's on/off flag, the level, the time-out (which the
// driver does not use while its "unchecked" flag is set) and whether a tap lights the screen.
std::string Backlight(const wchar_t* onOff, const wchar_t* level, const wchar_t* timeout,
                      const wchar_t* unchecked, const wchar_t* onTap) {
    const wchar_t* light = L"\\ControlPanel\\BackLight";
    auto flag = ReadDword(HKEY_CURRENT_USER, light, onOff);
    std::string state = !flag ? "not set" : *flag == 0 ? "off" : *flag == 1 ? "on" : Number(flag);
    auto notUsed = ReadDword(HKEY_CURRENT_USER, light, unchecked);
    return "light " + state + ", brightness " + Number(ReadDword(HKEY_CURRENT_USER, light, level)) +
           ", time-out " + Seconds(ReadDword(HKEY_CURRENT_USER, light, timeout)) +
           (notUsed && *notUsed ? " (not used)" : "") + ", on at a tap " +
           YesNo(ReadDword(HKEY_CURRENT_USER, light, onTap));
}

std::string CurrentMode() {
    SettingsFile global;
    if (!global.Load(GlobalSettingsPath()))
        return "none (the program has not made its files yet)";
    std::wstring number = global.Lookup(kDefaultModeKey);
    global.Release();
    SettingsFile mode;
    if (!mode.Load(ModeFilePathFromText(number)))
        return platform::ToUtf8(number) + " (no such mode file)";
    std::wstring name = mode.Lookup(L"Mode Name");
    return platform::ToUtf8(number) + " " + Quote(name);
}

// Why the phone is in its mode, since when, and what comes next: the program's record of the
// switch that made the mode current, and the start it registered.
std::string ModeReason() {
    SettingsFile global;
    if (!global.Load(GlobalSettingsPath()))
        return "not known (the program has not made its files yet)";
    int current = ParseDecimal(global.Lookup(kDefaultModeKey)).value_or(0);
    std::string cause = platform::ToUtf8(global.Lookup(kModeCauseKey));
    bool calendarHolds = global.Lookup(kSwitchOptionKey) == kSwitchOptionCalendar;
    int back = ParseDecimal(global.Lookup(kSwitchModeKey)).value_or(0);
    global.Release();
    const ModeNameList names = ModeNames();
    std::string text = ModeNameText(names, current);
    std::optional<PreviewStep> step = ReadSwitchStep(cause);
    if (step && step->current == current) {
        const std::int64_t since = std::max(step->ms, step->ran);
        text += " since " + PreviewTime(since) + ": " + SwitchStepText(names, *step) +
                LateText(*step, since);
    } else {
        text += ": no switch of the program made it current";
    }

    std::optional<std::int64_t> next;
    for (const platform::StartRegistration& start : platform::PendingStarts())
        if (platform::EqualsNoCase(start.application, ProgramPath("MXBTools")))
            next = start.ms;
    if (!next)
        return text + "; nothing registered: the program will not switch by itself";
    text += "; next: " + PreviewTime(*next) + ", ";
    std::optional<int> due =
        switching::DueTimeSwitch(platform::LocalTimeFromMs(*next), switching::ReadSwitchTimes());
    // While an appointment holds, a switch time that comes only decides where its end leads.
    if (calendarHolds && due)
        return text + "switch time of " + ModeNameText(names, *due) +
               ", while an appointment holds " + ModeNameText(names, current) +
               ": its end leads there";
    if (calendarHolds)
        return text + "back to " + ModeNameText(names, back) + " when it ends";
    if (due && *due != current)
        return text + ModeNameText(names, *due) + " by its switch time";
    return text + "the program looks at the calendar and the switch times again";
}

// The modes whose SIM code the SIM refused: switching keeps such a code back, so a phone whose
// SIM waits for its code stays locked until the mode holds another one.
std::string RefusedSimCodeModes() {
    std::string modes;
    for (int n = 1; n <= kModeCount; ++n) {
        SettingsFile mode;
        if (!mode.Load(ModeFilePath(n)))
            continue;
        std::wstring code = UnsealSimCode(mode.Lookup(L"Sim Code"));
        const bool refused = IsRefusedSimCode(code);
        code.assign(code.size(), L'\0');
        if (refused)
            modes += (modes.empty() ? "" : ", ") + std::to_string(n) + " " +
                     Quote(mode.Lookup(L"Mode Name"));
    }
    return modes.empty() ? "none refused"
                         : "refused by the SIM, not sent again until changed: mode " + modes;
}

// The watcher's own line monitor: the phone monitor lives in its process.
std::string PhoneMonitorOf(long pid) {
    for (const platform::LineMonitor& monitor : platform::LineMonitors())
        if (monitor.pid == pid)
            return ", phone monitor on line " + std::to_string(monitor.device);
    return ", no phone monitor";
}

// The top-level windows, each with the number of its child windows (a dialog's controls would
// drown the list), and which process is the watcher.
std::string WindowsSummary(std::string& watcher) {
    auto windows = platform::ListWindows();
    std::string summary;
    int topLevel = 0;
    watcher = "not running";
    for (const platform::WindowInfo& window : windows) {
        if (window.parent != nullptr)
            continue;
        int inside = 0;
        for (const platform::WindowInfo& other : windows)
            if (other.parent == window.handle)
                ++inside;
        summary += (topLevel++ ? ", " : ": ") + Quote(window.title) + " (process " +
                   std::to_string(window.pid) +
                   (inside ? ", " + std::to_string(inside) + " inside" : "") + ")";
        if (window.title == L"MXBWnd" && watcher == "not running")
            watcher = "process " + std::to_string(window.pid) + PhoneMonitorOf(window.pid);
    }
    return std::to_string(topLevel) + summary;
}

// Labels in one column; the few long ones (named events) stand out of it rather than pushing
// every value far to the right.
void Print(const std::vector<StatusLine>& lines) {
    constexpr std::size_t kMostWidth = 26;
    std::size_t width = 0;
    for (const StatusLine& line : lines)
        if (line.label.size() <= kMostWidth)
            width = std::max(width, line.label.size());
    for (const StatusLine& line : lines)
        std::printf("%-*s  %s\n", static_cast<int>(width), line.label.c_str(), line.value.c_str());
}

// For scripts, the same lines as one record; a label that comes again (one line a pending
// start) gets its count in its name.
void Write(OutputFormat format, const std::vector<StatusLine>& lines) {
    std::vector<std::string> names;
    std::vector<Value> values;
    std::map<std::string, int> seen;
    for (const StatusLine& line : lines) {
        std::string name = FieldName(line.label);
        if (int count = ++seen[name]; count > 1)
            name += "_" + std::to_string(count);
        names.push_back(name);
        values.emplace_back(line.value);
    }
    WriteRecord(format, names, values);
}

}  // namespace

int RunStatus(const Invocation& in) {
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    std::vector<StatusLine> lines;
    SYSTEMTIME now;
    GetLocalTime(&now);
    lines.push_back({"Device", device->Folder().string() + " (" + device->Setting("profile.model") +
                                   ", " + device->Setting("profile.dpi") + " dpi, Bluetooth " +
                                   device->Setting("profile.bluetooth") + ")"});
    lines.push_back({"Clock", platform::FormatLocalTime(now)});
    lines.push_back({"Time zone", platform::DeviceZone()});
    lines.push_back({"Current mode", CurrentMode()});
    lines.push_back({"Why", ModeReason()});

    const wchar_t* volume = L"\\ControlPanel\\Volume";
    lines.push_back(
        {"System volume", Level(ReadDword(HKEY_CURRENT_USER, volume, L"Volume"), WaveVolumeLevel)});
    lines.push_back(
        {"Phone volume", Level(ReadDword(HKEY_CURRENT_USER, volume, L"Ringer"), WaveVolumeLevel)});
    lines.push_back(
        {"Speaker volume", Level(ReadDword(HKEY_CURRENT_USER, L"\\ControlPanel\\Phone", L"Vol"),
                                 SpeakerVolumeLevel)});
    const wchar_t* ring = L"\\ControlPanel\\Sounds\\RingTone0";
    lines.push_back({"Ring script", Quoted(ReadText(HKEY_CURRENT_USER, ring, L"Script"))});
    lines.push_back({"Ring tone", Quoted(ReadText(HKEY_CURRENT_USER, ring, L"Sound"))});
    const wchar_t* pickUp = L"\\ControlPanel\\AutoPickUp";
    auto autoPickUp = ReadDword(HKEY_CURRENT_USER, pickUp, L"AutoPickUp");
    lines.push_back(
        {"Auto pick-up", (autoPickUp ? (*autoPickUp ? "on" : "off") : std::string("not set")) +
                             ", after " + Number(ReadDword(HKEY_CURRENT_USER, pickUp, L"Ring")) +
                             " rings"});
    lines.push_back({"Sound mask", Number(ReadDword(HKEY_CURRENT_USER, volume, L"Mute"))});

    auto headset = ReadDword(HKEY_CURRENT_USER, L"\\Software\\HTC\\BTProfile", L"ON");
    lines.push_back({"Headset", headset ? (*headset ? "on" : "off") : "no headset profile key"});
    auto widcomm =
        ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Widcomm\\BtConfig\\General", L"StackMode");
    lines.push_back({"Widcomm stack", widcomm ? (*widcomm ? "on" : "off") : "not on this phone"});

    lines.push_back(
        {"Backlight on battery", Backlight(L"OnOffBatt", L"BrightNess", L"BatteryTimeout",
                                           L"BatteryTimeoutUnchecked", L"BacklightOnTap")});
    lines.push_back({"Backlight on power", Backlight(L"OnOffAC", L"ACBrightNess", L"ACTimeout",
                                                     L"ACTimeoutUnchecked", L"ACBacklightOnTap")});
    const wchar_t* power = L"\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
    lines.push_back({"Suspend time-out",
                     "battery " +
                         Seconds(ReadDword(HKEY_LOCAL_MACHINE, power, L"BattSuspendTimeout")) +
                         ", external power " +
                         Seconds(ReadDword(HKEY_LOCAL_MACHINE, power, L"ACSuspendTimeout"))});

    for (StatusLine& line : platform::DeviceServicesStatus()) {
        const bool sim = line.label == "SIM";
        lines.push_back(std::move(line));
        if (sim)
            lines.push_back({"SIM code", RefusedSimCodeModes()});
    }

    std::string last = device->State("process.last");
    lines.push_back({"Last program started", last.empty() ? "none" : last});
    std::string watcher;
    lines.push_back({"Live windows", WindowsSummary(watcher)});
    lines.push_back({"Watcher", watcher});
    if (*format == OutputFormat::kPeople)
        Print(lines);
    else
        Write(*format, lines);
    return kExitOk;
}

}  // namespace mxbdevice
