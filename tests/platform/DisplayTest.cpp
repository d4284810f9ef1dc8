/*
 * Drives an emulated device's screen through the Windows calls a program would use: ExtEscape for
 * power, ChangeDisplaySettingsEx for rotation, SetSystemPowerState and keybd_event. A TempDevice
 * is set up first, then a call is made and its result compared with what the device shows
 * elsewhere: metrics and device caps, stored state strings, and the journal of calls. Refused
 * calls matter as much as accepted ones, so tests also check that a refusal leaves state and
 * journal as they were. Most tests run a table of named cases; some build a new device per row,
 * others share one, which makes row order count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/display/Display.h"
#include "platform/storage/Journal.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::LastJournalLine;
using mxbtest::TempDevice;

// The input to QUERYESCSUPPORT is the number of the escape being asked about, passed as the four
// bytes of a DWORD. The raw result is returned: 1 for supported, 0 for not.
int QuerySupport(HDC dc, DWORD escape) {
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<const char*>(&escape), 0,
                     nullptr);
}

// Returns the raw ExtEscape result, so callers can tell 1 (done) from 0 (the driver has no such
// escape).
int SetPower(HDC dc, ULONG state) {
    VIDEO_POWER_MANAGEMENT vpm{sizeof vpm, 1, state};
    return ExtEscape(dc, SETPOWERMANAGEMENT, sizeof vpm, reinterpret_cast<const char*>(&vpm), 0,
                     nullptr);
}

ULONG GetPower(HDC dc) {
    // Zeroed first, and checked with EXPECT because ASSERT needs a void function. If the escape
    // fails without writing, the function goes on and returns 0, which matches neither
    // VideoPowerOn (1) nor VideoPowerOff (4), so the caller's check fails too.
    VIDEO_POWER_MANAGEMENT vpm{};
    EXPECT_EQ(
        ExtEscape(dc, GETPOWERMANAGEMENT, 0, nullptr, sizeof vpm, reinterpret_cast<char*>(&vpm)),
        1);
    EXPECT_EQ(vpm.Length, sizeof vpm);
    EXPECT_EQ(vpm.DPMSVersion, 1u);
    return vpm.PowerState;
}

TEST(DisplayTest, PowerEscapesExistOnlyWhereTheDriverHasThem) {
    struct Case {
        const char* name;
        bool powerEscapes;
        int supported;  // what QUERYESCSUPPORT answers for each power escape
    };
    const Case cases[] = {{"driver with power management", true, 1},
                          {"driver without it", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile must be filled in before the device is built from it.
        platform::DeviceProfile profile;
        profile.powerEscapes = c.powerEscapes;
        TempDevice device(profile);
        HDC dc = GetDC(nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(QuerySupport(dc, SETPOWERMANAGEMENT), c.supported);
        EXPECT_EQ(QuerySupport(dc, GETPOWERMANAGEMENT), c.supported);
        // The query escape reports itself as supported even without power management, and an
        // unknown number gives 0, not an error.
        EXPECT_EQ(QuerySupport(dc, QUERYESCSUPPORT), 1);
        EXPECT_EQ(QuerySupport(dc, 0x7777), 0);
        EXPECT_EQ(SetPower(dc, VideoPowerOff), c.supported);
        // State holds the power value as decimal text: VideoPowerOff is 4. Without the escapes the
        // screen stays at 1, which is on.
        EXPECT_EQ(device.Device().State("screen.power", "1"), c.powerEscapes ? "4" : "1");
        if (c.powerEscapes) {
            // Checked before SetPower runs again, because LastJournalLine sees just the newest
            // line.
            EXPECT_EQ(LastJournalLine(), "ExtEscape SETPOWERMANAGEMENT 4");
            EXPECT_EQ(GetPower(dc), VideoPowerOff);
            EXPECT_EQ(SetPower(dc, VideoPowerOn), 1);
            EXPECT_EQ(GetPower(dc), VideoPowerOn);
        } else {
            EXPECT_TRUE(platform::ReadJournal(0).empty());
        }
        EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
        // The first release used up the handle, so a second one must report 0.
        EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    }
}

TEST(DisplayTest, BadEscapeArgumentsAreRefused) {
    TempDevice device;
    HDC dc = GetDC(nullptr);
    VIDEO_POWER_MANAGEMENT vpm{sizeof vpm, 1, VideoPowerOff};
    // Here the record's own Length field is wrong while the size passed to ExtEscape is the full
    // 12 bytes. The case "power record cut short" does the reverse, so both sizes have to be
    // checked.
    VIDEO_POWER_MANAGEMENT shortRecord{8, 1, VideoPowerOff};
    VIDEO_POWER_MANAGEMENT unknownState{sizeof vpm, 1, 9};
    struct Case {
        const char* name;
        HDC dc;
        int escape;
        int inputSize;
        const void* input;
        int outputSize;
        void* output;
    };
    char small[8];
    // Each row spoils one thing in an otherwise valid call. The query row, for instance, passes 2
    // bytes where the escape number takes 4.
    const Case cases[] = {
        {"not a device context", reinterpret_cast<HDC>(0x1234), SETPOWERMANAGEMENT, sizeof vpm,
         &vpm, 0, nullptr},
        {"query without the escape's number", dc, QUERYESCSUPPORT, 2, &vpm, 0, nullptr},
        {"power record cut short", dc, SETPOWERMANAGEMENT, 8, &vpm, 0, nullptr},
        {"power record that says it is short", dc, SETPOWERMANAGEMENT, sizeof shortRecord,
         &shortRecord, 0, nullptr},
        {"no such power state", dc, SETPOWERMANAGEMENT, sizeof unknownState, &unknownState, 0,
         nullptr},
        {"output too small for the power record", dc, GETPOWERMANAGEMENT, 0, nullptr, sizeof small,
         small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bad arguments give -1, which keeps them distinct from the 0 of an unsupported escape.
        EXPECT_EQ(ExtEscape(c.dc, c.escape, c.inputSize, static_cast<const char*>(c.input),
                            c.outputSize, static_cast<char*>(c.output)),
                  -1);
    }
    EXPECT_EQ(device.Device().State("screen.power", "1"), "1");
    EXPECT_TRUE(platform::ReadJournal(0).empty());
    ReleaseDC(nullptr, dc);
}

// Builds a request that changes orientation alone: dmFields names the one member that counts and
// the rest stay zero. It is returned by value, so tests can alter their own copy.
DEVMODEW Orientation(DWORD orientation) {
    DEVMODEW mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = orientation;
    return mode;
}

TEST(DisplayTest, OrientationTurnsTheScreenWithoutBecomingTheDefault) {
    struct Case {
        const char* name;
        DWORD orientation;
        const char* journal;
        int width;
        int height;
    };
    // Quarter turns swap the sides, 240x320 to 320x240, while DMDO_180 keeps them.
    const Case cases[] = {
        {"portrait", DMDO_0, "ChangeDisplaySettingsEx DMDO_0 0x00000000", 240, 320},
        {"a quarter turn", DMDO_90, "ChangeDisplaySettingsEx DMDO_90 0x00000000", 320, 240},
        {"upside down", DMDO_180, "ChangeDisplaySettingsEx DMDO_180 0x00000000", 240, 320},
        {"three quarters", DMDO_270, "ChangeDisplaySettingsEx DMDO_270 0x00000000", 320, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device per row, so each turn starts from portrait and not from the previous row's
        // angle.
        TempDevice device;
        DEVMODEW mode = Orientation(c.orientation);
        EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr),
                  DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(LastJournalLine(), c.journal);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
        HDC dc = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        ReleaseDC(nullptr, dc);
        // The default mode is still portrait: asking for it turns the screen back.
        EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, nullptr, nullptr, 0, nullptr),
                  DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    }
}

TEST(DisplayTest, OrientationRequestsThatAreNotModesOfThisScreen) {
    TempDevice device;
    DEVMODEW turned = Orientation(DMDO_90);
    // Windows CE numbers the angles 0, 1, 2 and 4, so 3 names none of them.
    DEVMODEW noSuchAngle = Orientation(3);
    DEVMODEW resolution = Orientation(DMDO_90);
    // The quarter turn in this request is valid by itself, but the added width makes the whole
    // request fail and the screen stays 240 wide.
    resolution.dmFields |= 0x00080000;  // DM_PELSWIDTH
    resolution.dmPelsWidth = 480;
    DEVMODEW tooSmall = Orientation(DMDO_90);
    // One byte under the accepted size, while phoneSized below sits exactly on it; together they
    // pin the limit.
    tooSmall.dmSize = kPhoneDevModeSize - 1;
    DEVMODEW phoneSized = Orientation(DMDO_270);
    phoneSized.dmSize = kPhoneDevModeSize;
    struct Case {
        const char* name;
        DEVMODEW* mode;
        DWORD flags;
        LONG result;
        int widthAfter;
    };
    // The rows share one device, so widthAfter carries over. The row that really turns the screen
    // must stay last, or the 240 expected after it would be wrong.
    const Case cases[] = {
        {"only a check", &turned, CDS_TEST, DISP_CHANGE_SUCCESSFUL, 240},
        {"no such angle", &noSuchAngle, 0, DISP_CHANGE_BADMODE, 240},
        {"the resolution is fixed", &resolution, 0, DISP_CHANGE_BADMODE, 240},
        {"a record too small for the orientation", &tooSmall, 0, DISP_CHANGE_BADPARAM, 240},
        {"unknown flags", &turned, 0x100, DISP_CHANGE_BADFLAGS, 240},
        {"the phone's record size is accepted", &phoneSized, 0, DISP_CHANGE_SUCCESSFUL, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, c.mode, nullptr, c.flags, nullptr), c.result);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.widthAfter);
    }
    // Only the last row leaves a line: neither the CDS_TEST success nor the four refusals are
    // journaled.
    EXPECT_EQ(platform::ReadJournal(0).size(), 1u);
}

TEST(DisplayTest, StoredOrientationBecomesTheDefault) {
    TempDevice device;
    DEVMODEW turned = Orientation(DMDO_270);
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &turned, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    // Turning upright without storing makes the final check meaningful. Without this step the
    // screen would still be 320 wide from the first call, even if the reset did nothing.
    DEVMODEW upright = Orientation(DMDO_0);
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &upright, nullptr, 0, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, nullptr, nullptr, 0, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
}

TEST(DisplayTest, DensityAndScreenSizeFollowTheProfile) {
    struct Case {
        const char* name;
        int dpi;
        int width;
        int height;
    };
    // Size scales with density: 192 / 96 = 2, so 240x320 becomes 480x640.
    const Case cases[] = {{"standard density", 96, 240, 320}, {"double density", 192, 480, 640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DeviceProfile profile;
        profile.dpi = c.dpi;
        TempDevice device(profile);
        HDC dc = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
        DEVMODEW turned = Orientation(DMDO_90);
        ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &turned, nullptr, 0, nullptr),
                  DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.height);
        // The device context was taken before the turn, so this shows that an open one reports the
        // new width.
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.height);
        ReleaseDC(nullptr, dc);
    }
}

TEST(DisplayTest, SystemPowerStatesLightAndDarkenTheScreen) {
    struct Case {
        const char* name;
        const wchar_t* stateName;
        DWORD flags;
        DWORD options;
        DWORD result;
        const char* systemAfter;
        const char* screenAfter;  // from a dark screen
        // Null for a refused call, which must leave the SetPower line from the setup as the
        // newest.
        const char* journal;
    };
    // A state is given by name or by flag. "On" is stored as "on", so case does not matter there,
    // and two state flags together are refused.
    const Case cases[] = {
        {"forced on", nullptr, POWER_STATE_ON, POWER_FORCE, ERROR_SUCCESS, "on", "1",
         "SetSystemPowerState NULL 0x00010000 0x00001000"},
        {"on by its name", L"On", 0, 0, ERROR_SUCCESS, "on", "1",
         "SetSystemPowerState \"On\" 0x00000000 0x00000000"},
        {"suspended", nullptr, POWER_STATE_SUSPEND, 0, ERROR_SUCCESS, "suspend", "4",
         "SetSystemPowerState NULL 0x00200000 0x00000000"},
        {"idle keeps the screen", L"useridle", 0, 0, ERROR_SUCCESS, "useridle", "4",
         "SetSystemPowerState \"useridle\" 0x00000000 0x00000000"},
        {"unknown name", L"sleepy", 0, 0, ERROR_INVALID_PARAMETER, "on", "4", nullptr},
        {"two states at once", nullptr, POWER_STATE_ON | POWER_STATE_SUSPEND, 0,
         ERROR_INVALID_PARAMETER, "on", "4", nullptr},
        {"no state", nullptr, 0, POWER_FORCE, ERROR_INVALID_PARAMETER, "on", "4", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        HDC dc = GetDC(nullptr);
        // Starting dark means a later "1" can only come from the call under test, and "4" after a
        // refusal shows it did not light the screen.
        ASSERT_EQ(SetPower(dc, VideoPowerOff), 1);
        ReleaseDC(nullptr, dc);
        EXPECT_EQ(SetSystemPowerState(c.stateName, c.flags, c.options), c.result);
        EXPECT_EQ(device.Device().State("system.power", "on"), c.systemAfter);
        EXPECT_EQ(device.Device().State("screen.power"), c.screenAfter);
        EXPECT_EQ(LastJournalLine(), c.journal ? c.journal : "ExtEscape SETPOWERMANAGEMENT 4");
    }
}

TEST(DisplayTest, InjectedKeysAreCountedAsActivity) {
    TempDevice device;
    // Two identical key releases with no press before them must count as two events.
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
    EXPECT_EQ(device.Device().StateInt("keys.count", 0), 2);
    // Key, scan code and flags: the flags are KEYEVENTF_KEYUP (2) plus KEYEVENTF_SILENT (4), which
    // makes 6.
    EXPECT_EQ(device.Device().State("keys.last"), "0x87 0x00 0x00000006");
    EXPECT_EQ(LastJournalLine(), "keybd_event 0x87 0x00 0x00000006");
    // The time differs from run to run, so the test asks only that one was recorded.
    EXPECT_FALSE(device.Device().State("keys.last.time").empty());
}

}  // namespace
