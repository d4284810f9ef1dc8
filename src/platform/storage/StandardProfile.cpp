#include "platform/storage/StandardProfile.h"

#include <unistd.h>

#include <fstream>
#include <system_error>
#include <vector>

#include "platform/base/Text.h"
#include "platform/files/HostReplace.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/sound/WaveFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The sounds of \Windows, by the bare names the notification kinds give as their "Wave", and
// the ring tones. Each has a tone of its own, so a test can tell which one was played.
struct SoundFile {
    const char* path;  // below the device root
    ToneSpec tone;
};

const SoundFile kSounds[] = {
    {"Windows/alarm1.wav", {1320, 300, 8000, 8}},
    {"Windows/beep.wav", {1000, 120, 8000, 8}},
    {"Windows/chimes.wav", {660, 400, 8000, 8}},
    {"Windows/lowbatt.wav", {440, 300, 8000, 8}},
    {"Windows/newmail.wav", {990, 250, 8000, 8}},
    {"Windows/notify.wav", {880, 200, 8000, 8}},
    {"Windows/reminder.wav", {770, 300, 8000, 8}},
    {"Windows/voicemail.wav", {550, 300, 8000, 8}},
    // Ring tones of this generation are WMA; the device makes WAV ones, which it can write.
    {"Windows/Rings/Chime Ring.wav", {587, 600, 8000, 16}},
    {"Windows/Rings/Classic Ring.wav", {698, 600, 8000, 16}},
    {"Windows/Rings/Digital Ring.wav", {1175, 600, 8000, 16}},
    {"My Documents/My Ringtones/My Tune.wav", {523, 600, 8000, 16}},
};

const char* const kFolders[] = {"Windows/Rings", "My Documents/My Ringtones",
                                "Program Files/MXBTools"};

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

Status WriteRegistry(Device& device, const DeviceProfile& profile) {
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

// The device is made in a staging folder that becomes the device only once whole, so its files
// are written plainly: there is no reader yet to protect.
Status WriteFiles(Device& device) {
    std::error_code ec;
    for (const char* folder : kFolders) {
        fs::create_directories(device.Root() / folder, ec);
        if (ec)
            return Status::Error("cannot make " + (device.Root() / folder).string() + ": " +
                                 ec.message());
    }
    for (const auto& sound : kSounds) {
        fs::path file = device.Root() / sound.path;
        std::string bytes = MakeToneWave(sound.tone);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return Status::Error("cannot write " + file.string());
    }
    return {};
}

}  // namespace

Status BuildStandardProfile(Device& device, const DeviceProfile& profile) {
    if (Status files = WriteFiles(device); !files)
        return files;
    if (Status registry = WriteRegistry(device, profile); !registry)
        return registry;
    return InstallProgramLinks(device, HostBinaryFolder());
}

Status InstallProgramLinks(Device& device, const fs::path& binFolder) {
    std::error_code ec;
    fs::path target = device.Root() / "Program Files" / "MXBTools";
    fs::create_directories(target, ec);
    if (ec)
        return Status::Error("cannot make " + target.string() + ": " + ec.message());
    RemoveStaleTemporaries(target);
    for (const char* name : {"MXBTools", "MXBToolsShortCut", "MXBMenuShortCut"}) {
        fs::path link = target / (std::string(name) + ".exe");
        // Made beside and renamed over, so a program that starts meanwhile finds a link. The
        // name is one that folder listings pass over.
        fs::path fresh = target / TemporaryName("link-" + std::string(name));
        fs::remove(fresh, ec);
        fs::create_symlink(binFolder / name, fresh, ec);
        if (!ec)
            fs::rename(fresh, link, ec);
        if (ec) {
            std::string why = ec.message();
            fs::remove(fresh, ec);
            return Status::Error("cannot link " + link.string() + ": " + why);
        }
    }
    return {};
}

fs::path HostBinaryFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

}  // namespace platform
