// What the tests of automatic switching share: a device whose program has made its files, with
// each mode told apart by the system volume it sets, and the settings, registrations and
// effects read back as the program and the device keep them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RegistryValues.h"
#include "platform/base/Text.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/registry/Registry.h"
#include "platform/schedule/Schedule.h"
#include "platform/storage/Journal.h"
#include "support/JournalLines.h"
#include "support/ProgramFiles.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"
#include "switching/SwitchSchedule.h"

namespace mxbtest {

// The system volume level (0 to 5) the device is set to, or -1: mode n of a SwitchingDevice
// sets level n, so this names the mode applied last.
inline int AppliedMode() {
    auto value = core::ReadDword(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume");
    if (!value)
        return -1;
    const DWORD levels[] = {0x00000000, 0x33333333, 0x66666666, 0x99999999, 0xCCCCCCCC, 0xFFFFFFFF};
    for (int level = 0; level < 6; ++level)
        if (levels[level] == *value)
            return level;
    return -1;
}

// The program itself, run to its end on the test's device.
inline RunResult RunProgram(const std::vector<std::string>& words) {
    return Run(BuiltProgram("MXBTools"), words);
}

// The device's pending start of the program, "none" without one.
inline std::string PendingStart() {
    auto pending = platform::PendingStarts();
    return pending.empty() ? "none" : pending.front().TimeText();
}

// The arguments of the journal's lines of one operation after a sequence number.
inline std::vector<std::string> JournalArguments(const std::string& operation,
                                                 std::int64_t since = 0) {
    std::vector<std::string> found;
    for (const auto& line : platform::ReadJournal(since))
        if (line.operation == operation)
            found.push_back(line.arguments);
    return found;
}
// What the platform's Bluetooth stack is set to ("none" on a phone without it), and whether the
// Widcomm stack is on.
inline std::string PlatformStack() {
    DWORD mode = 99;
    if (BthGetMode(&mode) != ERROR_SUCCESS)
        return "none";
    return mode == BTH_POWER_OFF ? "off" : mode == BTH_CONNECTABLE ? "connectable" : "other";
}

inline std::string WidcommStack() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Widcomm\\BtConfig\\General", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return "none";
    DWORD type = 0, value = 0, size = sizeof value;
    RegQueryValueExW(key, L"StackMode", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value ? "on" : "off";
}

// VEVENTs of the given lines, each with a UID of its own.
inline std::string Events(const std::vector<std::string>& events) {
    std::string text;
    int uid = 0;
    for (const std::string& e : events)
        text += "BEGIN:VEVENT\nUID:" + std::to_string(++uid) + "\n" + e + "\nEND:VEVENT\n";
    return text;
}

// The switch times of modes from their "Switch Time" values.
inline std::vector<switching::ModeSwitchTimes> SwitchTimes(
    const std::vector<std::pair<int, const char*>>& values) {
    std::vector<switching::ModeSwitchTimes> modes;
    for (const auto& [mode, value] : values)
        modes.push_back({mode, switching::ParseSwitchTime(L"<Switch Time : " +
                                                          platform::FromUtf8(value) + L">")});
    return modes;
}

// A fresh device in a zone (Berlin unless told) with the program's first-run files, modes 1 to
// 5 told apart by their system volume, no watcher wanted and the device clock at clock.
class SwitchingDevice {
  public:
    explicit SwitchingDevice(const char* clock = "2026-12-16T18:00:00",
                             const platform::DeviceProfile& profile = {},
                             const char* zone = "Europe/Berlin")
        : zone_(zone), device_(profile) {
        PrepareProgramFiles();
        for (int mode = 1; mode <= 5; ++mode)
            SetModeValue(mode, L"System Volume", std::to_wstring(mode));
        SetDeviceClock(clock);
    }
    TempDevice& Device() { return device_; }

  private:
    HostZone zone_;
    TempDevice device_;
};

}  // namespace mxbtest
