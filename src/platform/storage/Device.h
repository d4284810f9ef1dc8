// Which emulated device this process runs on, and the device's folder:
//
//   D/device.db     registry, windows, schedule, services' state, journal (Database)
//   D/calendar.ics  the calendar
//   D/calendar.cache  what the last parse of the calendar found, for the processes after it
//                   (platform/calendar/CalendarCache.h); made again whenever it is not the
//                   calendar's
//   D/protect.key   the data-protection key
//   D/run/          endpoints of live processes
//   D/root/         the device's file system ("\")
//
// D is MXB_DEVICE, else $XDG_DATA_HOME/mxbtools/device (~/.local/share/... without it or when it
// is relative; ~ is HOME, else the user's home in the password database). The default device is
// made with the standard profile on first use; a device named by hand (MXB_DEVICE, Select) must
// exist.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/Result.h"
#include "platform/storage/Database.h"

namespace platform {

enum class BluetoothStacks { Microsoft, Widcomm, Both, None };

// The options of `mxbdevice init`: what a phone model has and what it lacks.
struct DeviceProfile {
    int dpi = 96;  // 96 or 192
    BluetoothStacks bluetooth = BluetoothStacks::Microsoft;
    bool headsetKey = true;  // the maker's headset profile key (\Software\HTC\BTProfile)
    std::string model = "MXB Phone 5";
    bool powerEscapes = true;  // the display driver's power-management escapes
};

class Device {
  public:
    // The device of this process; nullptr when it cannot be opened or made (see OpenError()).
    static Device* Current();
    static const std::string& OpenError();
    // The device this process has open, without opening or making one; nullptr for none.
    static Device* Opened();
    // Chooses the device folder for the rest of the process (mxbdevice --device, tests).
    static void Select(const std::filesystem::path& folder);
    // Forgets the selection and the open device: the next Current() looks at MXB_DEVICE and the
    // default folder again.
    static void Reset();
    // Empty when the user has no home folder.
    static std::filesystem::path DefaultFolder();
    // Whether the device was named (Select, MXB_DEVICE) rather than the default.
    static bool NamedExplicitly();
    // The folder that Current() uses: the selected one, MXB_DEVICE, or the default.
    static std::filesystem::path ChosenFolder();

    // Makes a device folder with the given profile. An existing device is refused unless
    // replace is set. Safe against another process making the same device at the same moment.
    static Status Create(const std::filesystem::path& folder, const DeviceProfile& profile,
                         bool replace);
    static bool Exists(const std::filesystem::path& folder);

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Root() const { return folder_ / "root"; }
    std::filesystem::path RunFolder() const { return folder_ / "run"; }
    std::filesystem::path CalendarFile() const { return folder_ / "calendar.ics"; }
    std::filesystem::path CalendarCacheFile() const { return folder_ / "calendar.cache"; }
    std::filesystem::path KeyFile() const { return folder_ / "protect.key"; }
    Database& Db() { return *db_; }

    // Device settings: the profile ("profile.dpi" 96|192, "profile.bluetooth"
    // ms|widcomm|both|none, "profile.headsetkey" 0|1, "profile.model", "profile.powerescapes"
    // 0|1) and the options a person or test gives the device ("codepage", "clock.offset", ...).
    // Absent ones read as the default.
    std::string Setting(const std::string& name, const std::string& fallback = "");
    [[nodiscard]] bool SetSetting(const std::string& name, const std::string& value);
    long long SettingInt(const std::string& name, long long fallback);

    // Whether writes to the device's files and database wait until their data is on the disk:
    // yes, unless the setting "storage.sync" is "off". A throw-away copy of a phone (the one a
    // dry run works on) sets it: nothing there needs to survive a crash of the machine, and
    // the syncs would cost its short runs more than their work.
    bool SyncsData() const { return syncsData_; }

    // The services' live state ("wave.volume", "screen.power", "sim.state", ...).
    std::string State(const std::string& name, const std::string& fallback = "");
    [[nodiscard]] bool SetState(const std::string& name, const std::string& value);
    long long StateInt(const std::string& name, long long fallback);

    // The time zone ("clock.zone") this process last took from the device (DeviceTime.h).
    std::string& FollowedZone() { return followedZone_; }

  private:
    Device(std::filesystem::path folder, std::unique_ptr<Database> db);
    static Result<std::unique_ptr<Device>> Open(const std::filesystem::path& folder);
    // Takes "storage.sync" as this process's connection and saves are to keep it.
    void FollowSyncSetting();

    std::filesystem::path folder_;
    std::unique_ptr<Database> db_;
    // The settings read in this generation of the database (see Database::Generation); the
    // clock's offset is read for every journal line. Absent ones are kept as absent.
    std::unordered_map<std::string, std::optional<std::string>> settings_;
    std::uint64_t settingsGeneration_ = 0;
    std::string followedZone_;
    bool syncsData_ = true;
};

}  // namespace platform
