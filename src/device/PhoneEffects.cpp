/*
 * Puts a phone's state into words and tells which of those words a switch changed. The map of
 * settings is filled either by one reading of the registry and the device's state or by following
 * journal lines one after another. Both ways use the same wording functions, so SettingChanges can
 * compare plain strings. A registry row serves the reading, the following and the comparing alike,
 * and its name is the key in the map. What happens once, such as a sound or a call, never enters
 * the map but is handed back to the caller, who must feed the journal lines in order because a
 * later write replaces an earlier one.
 */
#include "device/PhoneEffects.h"

#include <cstdlib>
#include <string_view>

#include "core/RegistryValues.h"
#include "editor/RingModeTable.h"
#include "platform/base/Text.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/display/Display.h"
#include "platform/registry/Registry.h"
#include "platform/storage/Device.h"
#include "platform/telephony/Telephony.h"

using namespace core;

namespace mxbdevice {

namespace {

// The volume tables of the mode levels 0 to 5.
constexpr DWORD kWaveLevels[] = {0x00000000, 0x33333333, 0x66666666,
                                 0x99999999, 0xCCCCCCCC, 0xFFFFFFFF};
// Level 0 is 0x1111 here, not 0 as in the wave table, so a speaker value of 0 matches no level and
// is shown as hex.
constexpr DWORD kSpeakerLevels[] = {0x1111, 0x3333, 0x6666, 0x9999, 0xCCCC, 0xFFFF};

// The level is the index of an exact match; nothing is rounded. With the wave table 0x66666666
// gives 2, while 0x66666667 gives nullopt.
template <std::size_t N>
std::optional<int> LevelIn(DWORD value, const DWORD (&table)[N]) {
    for (std::size_t level = 0; level < N; ++level)
        if (table[level] == value)
            return static_cast<int>(level);
    return std::nullopt;
}

// Chooses the wording and also how the value is read: RingScript and Text are fetched as strings,
// all the others as a DWORD. A new string form must be added to that test in ReadPhoneSettings
// too.
enum class Form { WaveLevel, SpeakerLevel, Seconds, Number, OnOff, RingScript, Text };

// A registry value a mode sets, by the name a person knows it by.
struct RegistrySetting {
    // Doubles as the key in PhoneSettings and as the kind of the effect, so two rows must not
    // share a name.
    const char* name;
    HKEY root;
    // The same root as the journal spells it. It must agree with `root`: one is used to read the
    // value, the other to recognise a journal line about it.
    const char* rootName;
    const wchar_t* key;  // below the root, without a leading backslash
    const wchar_t* value;
    Form form;
};

constexpr wchar_t kVolumeKey[] = L"ControlPanel\\Volume";
constexpr wchar_t kRingToneKey[] = L"ControlPanel\\Sounds\\RingTone0";
constexpr wchar_t kAutoPickUpKey[] = L"ControlPanel\\AutoPickUp";
constexpr wchar_t kBacklightKey[] = L"ControlPanel\\BackLight";
constexpr wchar_t kTimeoutsKey[] = L"System\\CurrentControlSet\\Control\\Power\\Timeouts";
constexpr char kUser[] = "HKEY_CURRENT_USER";
constexpr char kMachine[] = "HKEY_LOCAL_MACHINE";

// The order of the rows is the order in which SettingChanges reports them.
const RegistrySetting kRegistrySettings[] = {
    {"volume", HKEY_CURRENT_USER, kUser, kVolumeKey, L"Volume", Form::WaveLevel},
    {"phone volume", HKEY_CURRENT_USER, kUser, kVolumeKey, L"Ringer", Form::WaveLevel},
    {"speaker volume", HKEY_CURRENT_USER, kUser, L"ControlPanel\\Phone", L"Vol",
     Form::SpeakerLevel},
    {"ring", HKEY_CURRENT_USER, kUser, kRingToneKey, L"Script", Form::RingScript},
    {"ring tone", HKEY_CURRENT_USER, kUser, kRingToneKey, L"Sound", Form::Text},
    {"auto pick-up", HKEY_CURRENT_USER, kUser, kAutoPickUpKey, L"AutoPickUp", Form::OnOff},
    {"rings before pick-up", HKEY_CURRENT_USER, kUser, kAutoPickUpKey, L"Ring", Form::Number},
    {"sound mask", HKEY_CURRENT_USER, kUser, kVolumeKey, L"Mute", Form::Number},
    {"backlight", HKEY_CURRENT_USER, kUser, kBacklightKey, L"BatteryTimeout", Form::Seconds},
    {"brightness", HKEY_CURRENT_USER, kUser, kBacklightKey, L"BrightNess", Form::Number},
    {"backlight on power", HKEY_CURRENT_USER, kUser, kBacklightKey, L"ACTimeout", Form::Seconds},
    {"brightness on power", HKEY_CURRENT_USER, kUser, kBacklightKey, L"ACBrightNess", Form::Number},
    {"suspend", HKEY_LOCAL_MACHINE, kMachine, kTimeoutsKey, L"BattSuspendTimeout", Form::Seconds},
    {"suspend on power", HKEY_LOCAL_MACHINE, kMachine, kTimeoutsKey, L"ACSuspendTimeout",
     Form::Seconds},
};

// The settings the device keeps as its own state, after the registry's in the order of a text.
constexpr const char* kScreen = "screen";
constexpr const char* kRadio = "radio";
constexpr const char* kBluetooth = "Bluetooth";
// SettingChanges looks only at the registry rows and at these names; a state setting left out here
// would be followed but never reported.
constexpr const char* kStateSettings[] = {kScreen, kRadio, kBluetooth};

// A code the table does not hold is given back in quotes, which sets it apart from a known label.
std::string RingWords(const std::wstring& code) {
    for (const editor::RingMode& mode : editor::kRingModeTable)
        if (platform::EqualsNoCase(mode.code, code))
            return platform::ToUtf8(mode.label);
    return "\"" + platform::ToUtf8(code) + "\"";
}

// The words depend on the form: 0x33333333 is "1" as a WaveLevel, 30 is "30 s" as Seconds, and 0
// seconds means "never". The default also takes a number written to a value whose form is a text.
std::string NumberWords(Form form, DWORD value) {
    switch (form) {
        case Form::WaveLevel:
            if (auto level = LevelIn(value, kWaveLevels))
                return std::to_string(*level);
            // A volume that is none of the mode levels is shown as it is, not as the nearest
            // level.
            return platform::JournalHex(value);
        case Form::SpeakerLevel:
            if (auto level = LevelIn(value, kSpeakerLevels))
                return std::to_string(*level);
            return platform::JournalHex(value);
        case Form::Seconds:
            return value ? std::to_string(value) + " s" : "never";
        case Form::OnOff:
            return value ? "on" : "off";
        default:
            return std::to_string(value);
    }
}

std::string TextWords(Form form, const std::wstring& text) {
    return form == Form::RingScript ? RingWords(text) : platform::ToUtf8(text);
}

std::string OrientationWords(DWORD orientation) {
    switch (orientation) {
        case DMDO_0:
            return "portrait";
        case DMDO_90:
            return "landscape";
        case DMDO_180:
            return "portrait upside down";
        case DMDO_270:
            return "landscape the other way";
    }
    // An orientation outside the four known ones is shown by its number.
    return std::to_string(orientation);
}

std::string RadioWords(long long state) {
    return state == LINEEQUIPSTATE_FULL      ? "on"
           : state == LINEEQUIPSTATE_MINIMUM ? "off"
                                             : "state " + std::to_string(state);
}

// Every mode other than off and discoverable counts as plain "on".
std::string BluetoothWords(long long mode) {
    return mode == BTH_POWER_OFF ? "off" : mode == BTH_DISCOVERABLE ? "on, discoverable" : "on";
}

// Registry names ignore case, so the journal may spell a key differently from the table. The casts
// to unsigned char are needed because tolower is undefined for negative values.
bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(start[i])))
            return false;
    return true;
}

// The journal's "KEY NAME " of a registry setting.
std::string JournalPrefix(const RegistrySetting& setting) {
    // The blank at the end closes the value's name; without it the row for "Mute" would also take
    // a value whose name merely begins with "Mute".
    return std::string(setting.rootName) + "\\" + platform::ToUtf8(setting.key) + " " +
           platform::ToUtf8(setting.value) + " ";
}

// A registry write or delete of a noticed setting.
bool FollowRegistryLine(const platform::JournalLine& line, PhoneSettings& settings) {
    // The result says whether the line was about a noticed setting, not whether the map changed.
    bool written = line.operation == "RegSetValueExW";
    if (!written && line.operation != "RegDeleteValueW")
        return false;
    std::string_view arguments = line.arguments;
    for (const RegistrySetting& setting : kRegistrySettings) {
        std::string prefix = JournalPrefix(setting);
        // A delete carries no data, so its arguments end with the value's name. A blank is added
        // to match the prefix, and the equal lengths make sure that nothing follows the name.
        if (!written && StartsWithNoCase(std::string(arguments) + " ", prefix) &&
            arguments.size() + 1 == prefix.size()) {
            // The setting becomes unknown again: SettingChanges passes over it while it is
            // missing, and a later write is reported without a before.
            settings.erase(setting.name);
            return true;
        }
        if (!written || !StartsWithNoCase(arguments, prefix))
            continue;
        std::string_view data = arguments.substr(prefix.size());
        // The digits after the six characters of "dword:" are hexadecimal: "dword:0000001e" is 30,
        // which a Seconds row words as "30 s".
        if (data.rfind("dword:", 0) == 0) {
            std::string number(data.substr(6));
            settings[setting.name] = NumberWords(
                setting.form, static_cast<DWORD>(std::strtoul(number.c_str(), nullptr, 16)));
        } else if (data.rfind("sz:", 0) == 0) {
            // A text that cannot be read leaves the former words in place.
            if (auto text = platform::ReadJournalText(data.substr(3)))
                settings[setting.name] = TextWords(setting.form, platform::FromUtf8(*text));
        }
        // Data of another type ends here as well: the line is used up and the setting stays as it
        // was.
        return true;
    }
    return false;
}

}  // namespace

std::optional<int> WaveVolumeLevel(DWORD value) {
    return LevelIn(value, kWaveLevels);
}

std::optional<int> SpeakerVolumeLevel(DWORD value) {
    return LevelIn(value, kSpeakerLevels);
}

// A registry value that cannot be read is left out of the map instead of being given a default, so
// its first write later counts as a change.
PhoneSettings ReadPhoneSettings() {
    PhoneSettings settings;
    for (const RegistrySetting& setting : kRegistrySettings) {
        if (setting.form == Form::RingScript || setting.form == Form::Text) {
            if (auto text = ReadText(setting.root, setting.key, setting.value))
                settings[setting.name] = TextWords(setting.form, *text);
        } else if (auto number = ReadDword(setting.root, setting.key, setting.value)) {
            settings[setting.name] = NumberWords(setting.form, *number);
        }
    }
    if (platform::Device* device = platform::Device::Current()) {
        // These three have fallbacks, unlike the registry's settings: portrait, radio on and
        // Bluetooth off. They are missing only when no device is selected.
        settings[kScreen] =
            OrientationWords(static_cast<DWORD>(device->StateInt("screen.orientation", DMDO_0)));
        settings[kRadio] = RadioWords(device->StateInt("radio.equipstate", LINEEQUIPSTATE_FULL));
        settings[kBluetooth] = BluetoothWords(device->StateInt("bth.mode", BTH_POWER_OFF));
    }
    return settings;
}

// Nullopt means either that a setting was followed or that the line holds nothing to notice, so a
// caller learns of changed settings only by comparing the map before and after.
std::optional<PhoneEffect> FollowJournalLine(const platform::JournalLine& line,
                                             PhoneSettings& settings) {
    const std::string& op = line.operation;
    if (FollowRegistryLine(line, settings))
        return std::nullopt;
    if (op == "PlaySoundW") {
        if (auto sound = platform::ReadJournalText(line.arguments))
            return PhoneEffect{"plays", *sound};
    } else if (op == "CreateProcessW") {
        // The program ends at the first blank that is followed by a quote, so a path with blanks
        // stays whole: \Windows\My App.exe "-x" splits into \Windows\My App.exe and -x. Without
        // such a blank the whole text is the program.
        std::size_t blank = line.arguments.find(" \"");
        std::string program = line.arguments.substr(0, blank);
        std::optional<std::string> words;
        if (blank != std::string::npos)
            words = platform::ReadJournalText(std::string_view(line.arguments).substr(blank + 1));
        // Empty or unreadable arguments leave the program's path alone.
        return PhoneEffect{"starts", words && !words->empty() ? program + " " + *words : program};
    } else if (op == "PhoneMakeCall") {
        if (auto number = platform::ReadJournalText(line.arguments))
            return PhoneEffect{"calls", *number};
    } else if (op == "ExtEscape") {
        std::vector<std::string_view> words = platform::SplitText(line.arguments, ' ');
        // Switching the display's power is a single event and leaves the map alone, although it
        // shares the word "screen" with the orientation. Any level other than VideoPowerOff counts
        // as on.
        if (words.size() == 2 && words[0] == "SETPOWERMANAGEMENT")
            return PhoneEffect{"screen", words[1] == std::to_string(VideoPowerOff) ? "off" : "on"};
    } else if (op == "ChangeDisplaySettingsEx") {
        std::vector<std::string_view> words = platform::SplitText(line.arguments, ' ');
        // The journal gives the orientation by its constant's name, as the first word; a name not
        // listed here leaves the setting unchanged.
        const std::pair<const char*, DWORD> names[] = {{"DMDO_0", DMDO_0},
                                                       {"DMDO_90", DMDO_90},
                                                       {"DMDO_180", DMDO_180},
                                                       {"DMDO_270", DMDO_270}};
        for (const auto& [name, orientation] : names)
            if (!words.empty() && words[0] == name)
                settings[kScreen] = OrientationWords(orientation);
    } else if (op == "lineSetEquipmentState") {
        // A state other than these two is kept in the journal's own words.
        settings[kRadio] = line.arguments == "FULL"      ? RadioWords(LINEEQUIPSTATE_FULL)
                           : line.arguments == "MINIMUM" ? RadioWords(LINEEQUIPSTATE_MINIMUM)
                                                         : line.arguments;
    } else if (op == "BthSetMode") {
        settings[kBluetooth] = BluetoothWords(std::atoll(line.arguments.c_str()));
    } else if (op == "SendMessageW" || op == "PostMessageW") {
        // The other stack is switched by a command to its tray window: HANDLE "TITLE" MSG W L.
        std::size_t quote = line.arguments.find('"');
        if (quote == std::string::npos)
            return std::nullopt;
        std::string_view rest;
        auto title =
            platform::ReadJournalText(std::string_view(line.arguments).substr(quote), &rest);
        // Messages to other windows are common, so the title decides whether the line concerns
        // Bluetooth at all.
        if (!title || *title != platform::ToUtf8(platform::kWidcommTrayTitle))
            return std::nullopt;
        std::vector<std::string_view> words = platform::SplitText(rest, ' ');
        const std::string on = std::to_string(platform::kWidcommStackOn);
        const std::string off = std::to_string(platform::kWidcommStackOff);
        // 0x111 is WM_COMMAND, whose W parameter carries the command's number. Other commands to
        // the same window change nothing.
        if (words.size() >= 2 && words[0] == "0x111" && (words[1] == on || words[1] == off))
            settings[kBluetooth] = words[1] == on ? "on" : "off";
    }
    return std::nullopt;
}

// Only what `after` knows can be a change. A setting that `before` lacks is reported by its new
// words alone.
std::vector<PhoneEffect> SettingChanges(const PhoneSettings& before, const PhoneSettings& after) {
    std::vector<PhoneEffect> changes;
    auto compare = [&](const std::string& name, bool showsBefore) {
        auto now = after.find(name);
        if (now == after.end())
            return;
        auto was = before.find(name);
        if (was != before.end() && was->second == now->second)
            return;
        // With showsBefore a volume reads "1 -> 5"; a ring reads just "Vibrate", even where the
        // earlier ring is known.
        changes.push_back({name, showsBefore && was != before.end()
                                     ? was->second + " -> " + now->second
                                     : now->second});
    };
    for (const RegistrySetting& setting : kRegistrySettings)
        compare(setting.name,
                setting.form == Form::WaveLevel || setting.form == Form::SpeakerLevel);
    for (const char* name : kStateSettings)
        compare(name, false);
    return changes;
}

}  // namespace mxbdevice
