// ApplyMode in this process on a test device: each category flag alone, all of them, none, and
// what the mode's own sound, program and call may name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ApplyTesting.h"
#include "apply/ApplyMode.h"
#include "apply/NotificationsApply.h"
#include "core/FirstRun.h"
#include "core/NotificationSections.h"
#include "core/SimCode.h"
#include "platform/base/Text.h"
#include "platform/telephony/Sim.h"
#include "platform/telephony/Telephony.h"
#include "support/DeviceTool.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"
#include "support/WaitFor.h"

using namespace core;
using namespace apply;

namespace {

namespace fs = std::filesystem;
using applytest::KeyValues;
using Lines = std::vector<std::string>;

// The path as the phone sees it; `device.Host` turns it into the file on the host that `Phone`
// writes the script to.
const std::wstring kTool = L"\\Windows\\Tool.exe";

// A phone whose radio is off and whose SIM waits for its PIN, with a program for modes to start.
struct Phone {
    // `device` is a member, so the temporary device already exists when this body runs; the
    // first-run files, the SIM and the script all go into it.
    Phone() {
        EnsureFirstRunFiles();
        // The same digits as "Sim Code" in `Values()`. If the two differed, the unlock line in
        // `kRadio` would read "refused" instead of "unlocked".
        EXPECT_TRUE(platform::InsertSim(L"1234"));
        // Off beforehand, so that "Radio State" 1 has a radio to switch on.
        applytest::SetRadio(LINEEQUIPSTATE_MINIMUM);
        // The program notes that it ran.
        auto tool = device.Host(kTool);
        // The shell expands `MXB_DEVICE` when the script runs, and the file it touches is the one
        // the test with every flag on looks up as `\ran`.
        mxbtest::WriteHostFile(tool, "#!/bin/sh\ntouch \"$MXB_DEVICE/root/ran\"\n");
        // Writing the file does not make it executable, and without the execute bit the script
        // could not be started.
        chmod(tool.c_str(), 0755);
    }
    mxbtest::TempDevice device;
};

// A mode that changes something in every category.
class ApplyModeTest : public ::testing::Test {
  protected:
    // One value for every key the expected lists below draw on, without the Enable flags, which
    // `Mode` puts in front. Paired settings differ (timeouts 30 and 90, suspend times 60 and 600),
    // so a battery value written to the external-power key shows up in the journal.
    KeyValues Values() const {
        return {
            {L"System Volume", L"1"},
            {L"Phone Volume", L"3"},
            {L"Speaker Volume", L"0"},
            {L"Ring Mode", L"c50apv3w3c150r"},
            {L"Ring Tone", L"mystic "},
            {L"AutoPickUp", L"1"},
            {L"NbRingPickUp", L"2"},
            {L"Sound", L"5"},
            {L"BT State", L"0"},
            {L"Headset State", L"1"},
            {L"Radio State", L"1"},
            {L"Sim Code", SealSimCode(L"1234")},
            {L"BacklightOnTap", L"0"},
            {L"BatteryTimeoutUncheckedBatt", L"1"},
            {L"BatteryTimeout", L"30"},
            {L"Brightness", L"0"},
            {L"BacklightOnTapAC", L"0"},
            {L"BatteryTimeoutUncheckedAC", L"1"},
            {L"BatteryTimeoutAC", L"90"},
            {L"ACBrightness", L"3"},
            {L"PowerBatt", L"60"},
            {L"PowerAC", L"600"},
            {L"ModeSound", L"\\Windows\\chimes.wav"},
            {L"ScreenState", L"3"},
            {L"PhoneNumber", L"5550123"},
            {L"ProgramToRun", kTool},
        };
    }

    // The flags first: the first line of a key is the one that counts.
    std::wstring Mode(const KeyValues& flags, KeyValues values = {}) const {
        KeyValues all = flags;
        for (const auto& value : values.empty() ? Values() : values)
            all.push_back(value);
        // Each call writes mode 6 with the same notification section; its 5, 3 and "alarm1" come
        // back as Options, Duration and Wave in `kNotifications`. An empty `values` means the full
        // `Values()`, so a mode with no values at all cannot be made through this method.
        return applytest::WriteModeFile(6, all,
                                        NotificationSectionText(L"Missed call", 5, 3, L"alarm1"));
    }

    // Starts from every flag at 0 and raises the one whose name matches. A misspelt name raises
    // none, and the case then fails on an empty journal.
    static KeyValues Only(const wchar_t* flag) {
        KeyValues flags = applytest::AllFlags(L"0");
        for (auto& [name, value] : flags)
            if (name == flag)
                value = L"1";
        return flags;
    }

    // The journal of ApplyMode and ApplyNotifications on the path, as every caller runs them.
    static Lines Apply(const std::wstring& path) {
        // Taken after the mode file and the phone are set up, because the arguments are evaluated
        // before the call. What `InsertSim` or `SetRadio` may have logged is therefore not part of
        // the result.
        std::int64_t since = mxbtest::JournalEnd();
        ApplyMode(path);
        ApplyNotifications(path);
        return mxbtest::JournalSince(since);
    }
};

// Defined above the lists that use it: constants of one source file are initialised from top to
// bottom, and a list placed earlier would be built from a string not yet constructed.
const std::string kCU = "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\";
const std::string kTimeouts =
    "RegSetValueExW HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Power\\Timeouts ";
// What the audio system reads when the mode has written no volumes of its own; the mute mask 5 is
// the mode's "Sound".
const std::string kAudio =
    "AudioUpdateFromRegistry Volume=0xCCCCCCCC Ringer=0xCCCCCCCC Mute=0x00000005";

// "Phone Volume" 3 becomes 3 x 0x33333333 = 0x99999999 in Ringer, while InitVol takes the 3
// itself. The value cases pick lines by index, so a line added in the middle shifts them.
const Lines kVolume = {
    kCU + "Volume Volume dword:0x33333333", "waveOutSetVolume 0 0x00003333",
    kCU + "Volume Ringer dword:0x99999999", kCU + "SoundCategories\\Ring InitVol dword:0x00000003",
    kCU + "Phone Vol dword:0x00001111",     kCU + "Phone Ringer dword:0x00001111",
    "phoneSetVolume HANDSET 0x1111",
};
// The space at the end of "mystic " must survive the trip from the mode file to the registry.
const Lines kRing = {
    kCU + "Sounds\\RingTone0 Script sz:\"c50apv3w3c150r\"",
    kCU + "Sounds\\RingTone0 Sound sz:\"mystic \"",
    kCU + "AutoPickUp Ring dword:0x00000002",
    kCU + "AutoPickUp AutoPickUp dword:0x00000001",
};
// With the mode's volumes written first, the audio system reads those.
const std::string kAudioOfMode =
    "AudioUpdateFromRegistry Volume=0x33333333 Ringer=0x99999999 Mute=0x00000005";
const Lines kSoundMask = {kCU + "Volume Mute dword:0x00000005", kAudio};
const Lines kBluetooth = {
    "BthSetMode 0",
    "RegSetValueExW HKEY_CURRENT_USER\\Software\\HTC\\BTProfile ON dword:0x00000001",
};
// Times are decimal in the mode file and hexadecimal in the journal: 30 is 0x1E here, and 90 is
// 0x5A in `kExternal`. OnOffBatt has no key in `Values()`; it is 0 here beside brightness 0, and
// OnOffAC is 1 beside brightness 3.
const Lines kBattery = {
    kCU + "BackLight BacklightOnTap dword:0x00000000",
    kCU + "BackLight BatteryTimeoutUnchecked dword:0x00000001",
    kCU + "BackLight BatteryTimeout dword:0x0000001E",
    kCU + "BackLight BrightNess dword:0x00000000",
    kCU + "BackLight OnOffBatt dword:0x00000000",
};
const Lines kExternal = {
    kCU + "BackLight ACBacklightOnTap dword:0x00000000",
    kCU + "BackLight ACTimeoutUnchecked dword:0x00000001",
    kCU + "BackLight ACTimeout dword:0x0000005A",
    kCU + "BackLight ACBrightNess dword:0x00000003",
    kCU + "BackLight OnOffAC dword:0x00000001",
};
// 60 is 0x3C and 600 is 0x258.
const Lines kPower = {
    kTimeouts + "BattSuspendTimeout dword:0x0000003C",
    kTimeouts + "ACSuspendTimeout dword:0x00000258",
};
const std::string kBacklightEvent = "SetEvent BackLightChangeEvent";
const std::string kPowerEvent = "SetEvent PowerManager/ReloadActivityTimeouts";
// By index: 0 is the sound, 1 the screen, 2 and 3 the call, 4 the program. The call takes two
// lines, so a case without a number drops both.
const Lines kProgramRun = {
    "PlaySoundW \"\\\\Windows\\\\chimes.wav\" 0x00000001",
    "ChangeDisplaySettingsEx DMDO_270 0x00000000",
    "PhoneMakeCall \"5550123\"",
    "LINE_CALLSTATE DIALING \"5550123\"",
    "CreateProcessW \\Windows\\Tool.exe \"\"",
};
// Kept apart from `kBluetooth` although one flag governs both, because other categories come
// between them when every flag is on. The journal masks the code, so a sealed code and one in
// clear text give the same lines.
const Lines kRadio = {
    "lineSetEquipmentState FULL",
    "SimUnlockPhone **** unlocked",
    "lineRegister AUTOMATIC",
};
const Lines kNotifications = {
    kCU + "Notifications\\{4D584200-0000-4000-8000-000000000004} Options dword:0x00000005",
    kCU + "Notifications\\{4D584200-0000-4000-8000-000000000004} Duration dword:0x00000003",
    kCU + "Notifications\\{4D584200-0000-4000-8000-000000000004} Wave sz:\"alarm1\"",
};

// Lets a case add single lines to a list: `{kAudio}` in braces is a list of one.
Lines Joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ApplyModeTest, EachFlagAloneChangesOnlyItsCategory) {
    struct Case {
        const wchar_t* flag;
        Lines journal;
    };
    // The sound mask is followed by two audio updates, one straight after the mask and one at the
    // end. The backlight and power events likewise come after their registry writes.
    const Case cases[] = {
        {L"EnableVolume", kVolume},
        {L"EnableRing", kRing},
        {L"Enablesound", Joined({kSoundMask, {kAudio}})},
        {L"EnableRadioBT", Joined({kBluetooth, kRadio})},
        {L"EnableBckLightBatt", Joined({kBattery, {kBacklightEvent}})},
        {L"EnableBckLightAC", Joined({kExternal, {kBacklightEvent}})},
        {L"EnablePower", Joined({kPower, {kPowerEvent}})},
        {L"EnableProgramRun", kProgramRun},
        {L"EnableNotifs", kNotifications},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.flag));
        // A new device for each case, since an earlier one may have unlocked the SIM or switched
        // the radio on.
        Phone phone;
        EXPECT_EQ(Apply(Mode(Only(c.flag))), c.journal);
    }
}

TEST_F(ApplyModeTest, EveryFlagOnAppliesTheCategoriesInTheirOrderWithTheRadioLast) {
    Phone phone;
    // The closing updates are gathered after the power settings: the second audio update, then one
    // backlight event for battery and external power together, then the power event. The
    // notifications follow the radio because `Apply` runs them in a separate call after
    // `ApplyMode`.
    EXPECT_EQ(Apply(Mode(applytest::AllFlags(L"1"))),
              Joined({kVolume,
                      kRing,
                      {kSoundMask[0], kAudioOfMode},
                      kBluetooth,
                      kBattery,
                      kExternal,
                      kPower,
                      {kAudioOfMode, kBacklightEvent, kPowerEvent},
                      kProgramRun,
                      kRadio,
                      kNotifications}));
    // Shows that the sealed code was opened to the right digits, which the masked journal line
    // does not reveal.
    EXPECT_EQ(platform::CurrentSimState(), platform::SimState::Ready);
    // The program runs as a process of its own and may still be busy when `Apply` returns, so its
    // file is waited for.
    EXPECT_TRUE(mxbtest::WaitFor([&] { return fs::exists(phone.device.Host(L"\\ran")); }))
        << "the mode's program ran";
}

TEST_F(ApplyModeTest, FlagsThatAreNotOneApplyNothingButNotifications) {
    struct Case {
        const char* rule;
        KeyValues flags;
        Lines journal;
    };
    const Case cases[] = {
        {"every flag 0", applytest::AllFlags(L"0"), {}},
        {"every flag 2: off for the categories, on for notifications", applytest::AllFlags(L"2"),
         kNotifications},
        {"a mode without flags", {}, {}},
    };
    // One phone serves every case: each expects either nothing or the same notification lines, and
    // `Apply` reads just the journal of its own run.
    Phone phone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Apply(Mode(c.flags)), c.journal);
    }
    EXPECT_EQ(Apply(L"\\Program Files\\MXBTools\\MXBModes\\MXBMode9.txt"), Lines{})
        << "a mode file that does not exist";
}

TEST_F(ApplyModeTest, ValuesWithinAnEnabledCategory) {
    struct Case {
        const char* rule;
        const wchar_t* flag;
        const wchar_t* key;
        const wchar_t* value;  // null: the key is absent
        Lines journal;
        // The case for radio state 0 overrides this with a radio that is on, so that there is
        // something to switch off.
        DWORD radioBefore = LINEEQUIPSTATE_MINIMUM;
    };
    const Case cases[] = {
        {"an absent volume is the lowest level",
         L"EnableVolume",
         L"Phone Volume",
         nullptr,
         {kVolume[0], kVolume[1], kCU + "Volume Ringer dword:0x00000000",
          kCU + "SoundCategories\\Ring InitVol dword:0x00000000", kVolume[4], kVolume[5],
          kVolume[6]}},
        {"an empty ring tone leaves the phone's tone",
         L"EnableRing",
         L"Ring Tone",
         L"",
         {kRing[0], kRing[2], kRing[3]}},
        {"screen state 5 changes nothing on the screen",
         L"EnableProgramRun",
         L"ScreenState",
         L"5",
         {kProgramRun[0], kProgramRun[2], kProgramRun[3], kProgramRun[4]}},
        {"an empty screen state is skipped",
         L"EnableProgramRun",
         L"ScreenState",
         L"",
         {kProgramRun[0], kProgramRun[2], kProgramRun[3], kProgramRun[4]}},
        {"screen state 0 turns the screen off",
         L"EnableProgramRun",
         L"ScreenState",
         L"0",
         {kProgramRun[0], "ExtEscape SETPOWERMANAGEMENT 4", kProgramRun[2], kProgramRun[3],
          kProgramRun[4]}},
        {"an empty number places no call",
         L"EnableProgramRun",
         L"PhoneNumber",
         L"",
         {kProgramRun[0], kProgramRun[1], kProgramRun[4]}},
        {"a sound outside the phone's file system plays nothing",
         L"EnableProgramRun",
         L"ModeSound",
         L"\\..\\..\\device.db",
         {kProgramRun[1], kProgramRun[2], kProgramRun[3], kProgramRun[4]}},
        {"a program outside the phone's file system starts nothing",
         L"EnableProgramRun",
         L"ProgramToRun",
         L"\\..\\..\\..\\bin\\sh",
         {kProgramRun[0], kProgramRun[1], kProgramRun[2], kProgramRun[3]}},
        {"radio state 2 leaves the radio and sends no code", L"EnableRadioBT", L"Radio State", L"2",
         kBluetooth},
        {"radio state 0 switches the radio off and sends no code", L"EnableRadioBT", L"Radio State",
         L"0", Joined({kBluetooth, {"lineSetEquipmentState MINIMUM"}}), LINEEQUIPSTATE_FULL},
        {"a code in clear text from an older file is still sent", L"EnableRadioBT", L"Sim Code",
         L"1234", Joined({kBluetooth, kRadio})},
        {"a sealed code that does not unseal is not sent as a code", L"EnableRadioBT", L"Sim Code",
         L"sealed.00ff",
         Joined({kBluetooth, {kRadio[0], "SimUnlockPhone **** refused", kRadio[2]}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Phone phone;
        // Replaces the state set by `Phone`, and comes before `Apply` so that it stays out of the
        // compared journal.
        applytest::SetRadio(c.radioBefore);
        KeyValues values;
        // Copies the 26 default values, swapping the case's key in place or, when its value is
        // null, leaving it out. At least 25 remain, so `Mode` never falls back to its defaults.
        for (const auto& value : Values()) {
            if (value.first != c.key)
                values.push_back(value);
            else if (c.value)
                values.emplace_back(c.key, c.value);
        }
        EXPECT_EQ(Apply(Mode(Only(c.flag), values)), c.journal);
    }
}

}  // namespace
