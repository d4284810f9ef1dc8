// The global settings file's values: the names of its keys, what the program writes into the
// keys that say why the current mode is current, and the one way each layer reads and writes
// them (a load, lookups or updates, and a save of the whole file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/files/Files.h"

namespace core {

// The keys of the global settings file.
inline constexpr std::wstring_view kDefaultModeKey = L"DefaultMode";  // the current mode
inline constexpr std::wstring_view kWatchCalendarKey = L"WatchCalendar";
inline constexpr std::wstring_view kWatchPhoneKey = L"WatchPhone";
inline constexpr std::wstring_view kSwitchCalendarKey = L"SwitchCalendar";
inline constexpr std::wstring_view kSwitchTimeKey = L"SwitchTime";
// Why the current mode is current, and the mode to go back to when the appointment that brought
// it ends.
inline constexpr std::wstring_view kSwitchOptionKey = L"SwitchOption";
inline constexpr std::wstring_view kSwitchModeKey = L"SwitchMode";
// The moment up to which switching has considered what fell due (see core/Moments.h): every
// scheduled run writes it, whether it acted or not, and so does every registration of the next
// switch that finds nothing left to act on, and the turning on of switching. A run acts on what
// fell due since, so nothing is acted on twice.
inline constexpr std::wstring_view kSwitchRunTimeKey = L"SwitchRunTime";
// The moment the user last chose a mode (SetMode, the menu, the mode picture, Manage's Apply,
// closing the Tools window, which applies the current mode again). The choice stands: nothing
// that fell due before it is made up afterwards.
inline constexpr std::wstring_view kModeChosenTimeKey = L"ModeChosenTime";
// Why the current mode is current: the switch record (core/SwitchRecord.h) of the person's
// choice or of the scheduled run's step that made it so, with its moment.
inline constexpr std::wstring_view kModeCauseKey = L"ModeCause";
// The SIM codes that the SIM card refused, sealed (see RefusedSimCodes.h).
inline constexpr std::wstring_view kRefusedSimCodesKey = L"RefusedSimCodes";

// The moment the calendar's present hold began: the start of the appointment that brought the
// calendar's mode. An appointment that began before it had no part in the hold, so its rules
// cannot keep the phone in the calendar's mode when the one that brought it ends.
inline constexpr std::wstring_view kCalendarHoldTimeKey = L"CalendarHoldTime";

// "SwitchOption": the mode that an appointment's start brought holds ("8"), or any other case,
// such as a mode the user chose ("1").
inline constexpr std::wstring_view kSwitchOptionCalendar = L"8";
inline constexpr std::wstring_view kSwitchOptionOther = L"1";
// "SwitchMode" when there is no mode to go back to.
inline constexpr std::wstring_view kNoSwitchMode = L"-1";
// A watch option is on only when it holds "1"; a switch option is off only when it holds "0".
inline constexpr std::wstring_view kOptionOn = L"1";
inline constexpr std::wstring_view kOptionOff = L"0";

// The value of one key as the file holds it now; "" when the file or the key is missing.
std::wstring ReadGlobalValue(std::wstring_view key);
// "DefaultMode" as a number (0 when it is missing or no number).
int CurrentModeNumber();

struct GlobalSetting {
    std::wstring_view key;
    std::wstring value;
};
// Sets the values in the order given, in one load and save of the file under the SettingsLock, so
// that what other processes write into other keys stays. Fails, saying why, when the file was not
// written.
platform::Status WriteGlobalValues(const std::vector<GlobalSetting>& values);

// Values set as WriteGlobalValues sets them, in a change that can be taken back until the
// object goes: the file as it was is kept beside it (platform::KeptFile), so taking the change
// back needs no room on a disk that has filled up meanwhile.
class GlobalChange {
  public:
    // Fails, saying why, when the file was not written.
    static platform::Result<GlobalChange> Make(const std::vector<GlobalSetting>& values);
    // The file as it was, when no other process has written it since; else the replaced values
    // in the keys that still hold what the change wrote (another process's values stay).
    // Fails, saying why, when the file was not written.
    platform::Status TakeBack();

  private:
    GlobalChange() = default;
    std::vector<GlobalSetting> written_;
    std::vector<GlobalSetting> replaced_;
    std::optional<platform::KeptFile> kept_;
};

// What making a mode current records: "DefaultMode", and where the caller keeps them, why.
// Where a person chose a mode.
enum class UserChoice { SetMode, Menu, Picture, Manage };
struct ModeRecord {
    int mode = 0;
    // The user chose it there: "ModeChosenTime" is the moment, "ModeCause" says where.
    std::optional<UserChoice> chosenBy = std::nullopt;
    std::optional<int> switchMode = std::nullopt;                  // "SwitchMode"
    std::optional<std::wstring_view> switchOption = std::nullopt;  // "SwitchOption"
    std::vector<GlobalSetting> alongside = {};  // other values written in the same save
};
// What recording a mode as current writes: "DefaultMode", then "SwitchMode" and
// "SwitchOption" where the record has them, "ModeChosenTime" and "ModeCause" for a user's
// choice, then the values alongside.
std::vector<GlobalSetting> RecordValues(const ModeRecord& record);

}  // namespace core
