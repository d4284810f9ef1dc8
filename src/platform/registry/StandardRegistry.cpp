// The registry a new device comes with, shaped by the profile's options.
#include <vector>

#include "platform/base/Text.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/storage/Device.h"

namespace platform {

namespace {

struct Entry {
    std::wstring key;  // HKCU or HKLM and the path
    std::wstring name;
    DWORD type;
    DWORD number;
    std::wstring text;
};

Entry Dword(const std::wstring& key, const wchar_t* name, DWORD value) {
    return {key, name, REG_DWORD, value, {}};
}
Entry Sz(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    return {key, name, REG_SZ, 0, text};
}

// One notification kind: its display name as the key's default value, and its settings.
// Options bits: 1 sound, 2 vibrate, 4 flash, 8 message, 16 repeat; Duration in minutes.
struct NotificationKind {
    const wchar_t* key;
    const wchar_t* displayName;
    DWORD options;
    DWORD duration;
    const wchar_t* wave;  // a bare name of a sound in \Windows
};

// The low-battery class is the platform's own identifier. The others are this device's own
// (they start with 4D584200, "MXB"): the device needs kinds of its own, not the real phone's.
// "Phone" is a kind by name, and "Alarm" has a display name too short to be offered; the
// program passes both over.
const NotificationKind kNotifications[] = {
    {L"{4D584200-0000-4000-8000-000000000001}", L"Reminders", 13, 5, L"reminder"},
    {L"{4D584200-0000-4000-8000-000000000002}", L"New e-mail", 9, 0, L"newmail"},
    {L"{4D584200-0000-4000-8000-000000000003}", L"New text message", 11, 0, L"notify"},
    {L"{4D584200-0000-4000-8000-000000000004}", L"Missed call", 12, 10, L"chimes"},
    {L"Phone", L"Incoming call", 1, 0, L"beep"},
    {L"{4D584200-0000-4000-8000-000000000005}", L"Voice mail", 9, 0, L"voicemail"},
    {L"{4D584200-0000-4000-8000-000000000006}", L"Instant message", 1, 0, L"beep"},
    {L"{A877D663-239C-47a7-9304-0D347F580408}", L"Low battery", 9, 0, L"lowbatt"},
    {L"{4D584200-0000-4000-8000-000000000007}", L"Alarm", 27, 0, L"alarm1"},
};

std::vector<Entry> RegistryEntries(const DeviceProfile& profile) {
    const std::wstring volume = L"HKCU\\ControlPanel\\Volume";
    const std::wstring backlight = L"HKCU\\ControlPanel\\BackLight";
    const std::wstring timeouts = L"HKLM\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
    std::vector<Entry> entries = {
        // Level 4 of the program's volume tables throughout.
        Dword(volume, L"Volume", 0xCCCCCCCC),
        Dword(volume, L"Mute", 7),    // event, application and warning sounds on
        Dword(volume, L"Screen", 1),  // soft taps
        Dword(volume, L"Key", 1),     // soft key clicks
        Dword(volume, L"Ringer", 0xCCCCCCCC),
        Sz(L"HKCU\\ControlPanel\\SoundCategories\\Ring", L"Directory", L"\\Windows\\Rings\\"),
        Dword(L"HKCU\\ControlPanel\\SoundCategories\\Ring", L"InitVol", 4),
        Dword(L"HKCU\\ControlPanel\\Phone", L"Vol", 0xCCCC),
        Dword(L"HKCU\\ControlPanel\\Phone", L"Ringer", 0xCCCC),
        Sz(L"HKCU\\ControlPanel\\Sounds\\RingTone0", L"Script", L"av0pw3r"),
        Sz(L"HKCU\\ControlPanel\\Sounds\\RingTone0", L"Sound",
           L"\\Windows\\Rings\\Classic Ring.wav"),
        Dword(L"HKCU\\ControlPanel\\AutoPickUp", L"Ring", 3),
        Dword(L"HKCU\\ControlPanel\\AutoPickUp", L"AutoPickUp", 0),
        Dword(backlight, L"BatteryTimeout", 60),
        Dword(backlight, L"BacklightOnTap", 1),
        Dword(backlight, L"ACTimeout", 600),
        Dword(backlight, L"ACBacklightOnTap", 1),
        Dword(backlight, L"BatteryTimeoutUnchecked", 0),
        Dword(backlight, L"ACTimeoutUnchecked", 0),
        Dword(backlight, L"BrightNess", 7),
        Dword(backlight, L"ACBrightNess", 9),
        Dword(backlight, L"OnOffBatt", 1),
        Dword(backlight, L"OnOffAC", 1),
    };
    for (const auto& kind : kNotifications) {
        std::wstring key = std::wstring(L"HKCU\\ControlPanel\\Notifications\\") + kind.key;
        entries.push_back(Sz(key, L"", kind.displayName));
        entries.push_back(Dword(key, L"Options", kind.options));
        entries.push_back(Dword(key, L"Duration", kind.duration));
        entries.push_back(Sz(key, L"Wave", kind.wave));
    }
    entries.push_back(Sz(L"HKCU\\System", L"ModelID", FromUtf8(profile.model)));
    if (profile.headsetKey)
        entries.push_back(Dword(L"HKCU\\Software\\HTC\\BTProfile", L"ON", 0));
    // Suspend after 5 minutes on battery, never on external power, under every name the power
    // manager of this generation is known to read.
    for (Entry e :
         {Dword(timeouts, L"ACUserIdle", 60), Dword(timeouts, L"ACSystemIdle", 300),
          Dword(timeouts, L"ACSuspend", 0), Dword(timeouts, L"BattUserIdle", 60),
          Dword(timeouts, L"BattSystemIdle", 180), Dword(timeouts, L"BattSuspend", 300),
          Dword(timeouts, L"BatteryPoll", 5), Dword(timeouts, L"BattSuspendTimeout", 300),
          Dword(timeouts, L"BatterySuspendTimeout", 300), Dword(timeouts, L"ACSuspendTimeout", 0)})
        entries.push_back(e);
    if (profile.bluetooth == BluetoothStacks::Widcomm || profile.bluetooth == BluetoothStacks::Both)
        entries.push_back(Dword(L"HKLM\\SOFTWARE\\Widcomm\\BtConfig\\General", L"StackMode", 0));
    return entries;
}

Status WriteStandardRegistry(Device& device, const DeviceProfile& profile) {
    Status result;
    bool written = device.Db().Write([&] {
        for (const Entry& e : RegistryEntries(profile)) {
            auto key = ParseRegistryPath(e.key);
            if (!key) {
                result = key.status();
                return false;
            }
            RegValue value{e.name, e.type,
                           e.type == REG_DWORD ? RegDwordData(e.number) : RegSzData(e.text)};
            if (Status put = PutRegistryValue(device, key.value(), value); !put) {
                result = put;
                return false;
            }
        }
        return true;
    });
    if (!result)
        return result;
    // The transaction itself may fail (a full disk): a device without its registry is no device.
    if (!written)
        return Status::Error("cannot write the registry: " + device.Db().LastError());
    return {};
}

}  // namespace

namespace {

// The service's tables in the device database.
const char* const kRegistrySchema = R"sql(
-- Registry: keys in creation order (id), names kept as first written, compared folded.
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    root INTEGER NOT NULL, parent INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,
    UNIQUE(root, parent, folded));
CREATE TABLE IF NOT EXISTS reg_values(
    key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,
    type INTEGER NOT NULL, data BLOB NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY(key, folded));
)sql";

}  // namespace

const ServiceDescriptor kRegistryService{.seed = WriteStandardRegistry, .schema = kRegistrySchema};

}  // namespace platform
