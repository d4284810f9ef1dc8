// The backlight writers and the suspend time-outs on a test device.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string_view>

#include "ApplyTesting.h"
#include "apply/ApplyMode.h"
#include "apply/Backlight.h"
#include "core/RegistryValues.h"
#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

using namespace core;
using namespace apply;

namespace {

constexpr wchar_t kBacklight[] = L"\\ControlPanel\\BackLight";

// Finds a setting by its key in the mode file, comparing the characters and not the pointers. The
// result refers into the table passed in, so that table must outlive it. An unknown key throws,
// which gtest reports as a failure of the running test, so a misspelt case can't pass unnoticed.
const BacklightSetting& Named(const std::array<BacklightSetting, 4>& set, const wchar_t* modeKey) {
    for (const BacklightSetting& b : set)
        if (std::wstring_view(b.setting.modeKey) == modeKey)
            return b;
    throw std::logic_error("no such setting");
}

// Checks the table's names through the journal and not by reading the registry back, because
// registry lookups ignore case and would accept "Brightness" for "BrightNess".
TEST(BacklightTest, EachModeKeyGoesToTheDriversValueLetterForLetter) {
    struct Case {
        const std::array<BacklightSetting, 4>* set;
        const wchar_t* modeKey;
        const wchar_t* value;
    };
    const Case cases[] = {
        {&kBatteryBacklight, L"BacklightOnTap", L"BacklightOnTap"},
        {&kBatteryBacklight, L"BatteryTimeoutUncheckedBatt", L"BatteryTimeoutUnchecked"},
        {&kBatteryBacklight, L"BatteryTimeout", L"BatteryTimeout"},
        {&kBatteryBacklight, L"Brightness", L"BrightNess"},
        {&kExternalBacklight, L"BacklightOnTapAC", L"ACBacklightOnTap"},
        {&kExternalBacklight, L"BatteryTimeoutUncheckedAC", L"ACTimeoutUnchecked"},
        {&kExternalBacklight, L"BatteryTimeoutAC", L"ACTimeout"},
        {&kExternalBacklight, L"ACBrightness", L"ACBrightNess"},
    };
    mxbtest::TempDevice device;
    // Each case writes a number of its own, from 31 for the first to 38 for the eighth, so a line
    // left by another case can't match.
    DWORD number = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.modeKey));
        // Taken anew for each case, so that lines[0] is the first write of this setting. Later
        // lines are not checked, as a brightness can also write its on/off flag.
        std::int64_t since = mxbtest::JournalEnd();
        ApplyBacklightSetting(Named(*c.set, c.modeKey), static_cast<int>(++number));
        auto lines = mxbtest::JournalSince(since);
        ASSERT_FALSE(lines.empty());
        // The journal spells the value's name as it reached the registry, capitals included.
        EXPECT_EQ(lines[0], "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\BackLight " +
                                platform::ToUtf8(c.value) +
                                " dword:" + platform::JournalHex(number));
    }
}

// The flag follows the level only between 0 and 1: level 0 turns a 1 into 0, and level 5 turns a 0
// into 1. A flag of 2 stays 2 at level 7, though the level itself is still written.
TEST(BacklightTest, BrightnessKeepsItsOnOffFlagInStep) {
    struct Case {
        const char* rule;
        const std::array<BacklightSetting, 4>* set;
        const wchar_t* modeKey;
        const wchar_t* value;
        const wchar_t* flag;
        std::optional<DWORD> flagBefore;  // nullopt: the value is missing
        int level;
        DWORD flagAfter;
    };
    const Case cases[] = {
        {"level 0 switches the light off", &kBatteryBacklight, L"Brightness", L"BrightNess",
         L"OnOffBatt", 1, 0, 0},
        {"any other level switches it on", &kBatteryBacklight, L"Brightness", L"BrightNess",
         L"OnOffBatt", 0, 5, 1},
        {"a missing flag reads as off and is written", &kBatteryBacklight, L"Brightness",
         L"BrightNess", L"OnOffBatt", std::nullopt, 4, 1},
        {"the external-power flag likewise", &kExternalBacklight, L"ACBrightness", L"ACBrightNess",
         L"OnOffAC", 1, 0, 0},
        {"a flag in another state of the driver keeps it", &kExternalBacklight, L"ACBrightness",
         L"ACBrightNess", L"OnOffAC", 2, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new device for each case keeps the flag and level of one case out of the next, as
        // several cases use the same two values.
        mxbtest::TempDevice device;
        if (c.flagBefore)
            applytest::SetRegDword(HKEY_CURRENT_USER, kBacklight, c.flag, *c.flagBefore);
        else
            applytest::DeleteRegValue(HKEY_CURRENT_USER, kBacklight, c.flag);
        // The setting is named by its brightness key alone; ApplyBacklightSetting has to find the
        // matching flag itself, OnOffBatt for battery and OnOffAC for external power.
        ApplyBacklightSetting(Named(*c.set, c.modeKey), c.level);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kBacklight, c.value), static_cast<DWORD>(c.level));
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kBacklight, c.flag), c.flagAfter);
    }
}

TEST(BacklightTest, WithoutTheBacklightKeyNothingIsWrittenOrCreated) {
    mxbtest::TempDevice device;
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kBacklight), ERROR_SUCCESS);
    // Taken after the key is deleted, so the deletion itself is not among the lines that must be
    // absent.
    std::int64_t since = mxbtest::JournalEnd();
    // Level 5 is not 0, so a brightness that went ahead would also want its flag on; the last
    // check looks for that flag.
    for (const BacklightSetting& b : kBatteryBacklight)
        ApplyBacklightSetting(b, 5);
    EXPECT_TRUE(mxbtest::JournalSince(since).empty());
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kBacklight, L"OnOffBatt"), std::nullopt);
}

TEST(PowerTest, SuspendTimeOutsGoToThePowerManagerOfTheMachine) {
    mxbtest::TempDevice device;
    const wchar_t* timeouts = L"\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
    applytest::KeyValues mode = applytest::AllFlags(L"0");
    // EnablePower is changed in place because AllFlags has already listed it; adding it again
    // would put two lines with the same key in the file. With the other categories at 0, only the
    // power settings are asked for.
    for (auto& [name, value] : mode)
        if (name == L"EnablePower")
            value = L"1";
    mode.insert(mode.end(), {{L"PowerBatt", L"120"}, {L"PowerAC", L"-1"}});
    ApplyMode(applytest::WriteModeFile(6, mode));
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, timeouts, L"BattSuspendTimeout"), 120u);
    // The text "-1" arrives as a DWORD with all bits set, 0xFFFFFFFF.
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, timeouts, L"ACSuspendTimeout"), 0xFFFFFFFFu)
        << "values are written without range checks";
    // The same path under the user's root must stay empty, which shows that the root is right as
    // well as the path.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, timeouts, L"BattSuspendTimeout"), std::nullopt);
}

}  // namespace
