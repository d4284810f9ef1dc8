// Screen power and orientation, and the call a mode places, on a test device.
#include <gtest/gtest.h>

#include <string>

#include "ApplyTesting.h"
#include "apply/ModeCall.h"
#include "apply/Screen.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

using namespace apply;

namespace {

using applytest::ServiceStatus;

TEST(ScreenTest, ScreenStatesMapToPowerOrOrientation) {
    struct Case {
        int value;
        ScreenAction action;
    };
    // 0 and 1 are the power states and 2 to 4 the orientations. 5, 6 and -1 lie just outside on
    // both sides and must lead to nothing, so a bad number in a mode leaves the screen alone.
    const Case cases[] = {
        {0, ScreenAction::Power},       {1, ScreenAction::Power},
        {2, ScreenAction::Orientation}, {3, ScreenAction::Orientation},
        {4, ScreenAction::Orientation}, {5, ScreenAction::None},
        {6, ScreenAction::None},        {-1, ScreenAction::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ScreenState " + std::to_string(c.value));
        EXPECT_EQ(ScreenActionOf(c.value), c.action);
    }
}

TEST(ScreenTest, PowerAndOrientationReachTheScreen) {
    // Each row checks power and orientation together, although it sets only one of them, so that a
    // change of the one that touches the other is found.
    struct Case {
        const char* rule;
        bool powerEscapes;
        void (*apply)();
        const char* power;
        const char* orientation;
    };
    const Case cases[] = {
        {"screen off", true, [] { SetScreenPower(0); }, "off", "DMDO_0 (240 x 320)"},
        {"off, then on", true,
         [] {
             // Switched off first, because the screen is on from the start: a call with 1 alone
             // would pass even if it did nothing.
             SetScreenPower(0);
             SetScreenPower(1);
         },
         "on", "DMDO_0 (240 x 320)"},
        {"a power value other than 0 and 1 does nothing", true, [] { SetScreenPower(4); }, "on",
         "DMDO_0 (240 x 320)"},
        {"a driver without the power escapes keeps the screen on", false, [] { SetScreenPower(0); },
         "on", "DMDO_0 (240 x 320)"},
        {"landscape left is turned 270 degrees", true, [] { SetScreenOrientation(3); }, "on",
         "DMDO_270 (320 x 240)"},
        {"landscape right is turned 90 degrees", true, [] { SetScreenOrientation(4); }, "on",
         "DMDO_90 (320 x 240)"},
        {"portrait turns the screen back upright", true,
         [] {
             // Turned to landscape first for the same kind of reason: the device starts upright,
             // so only a screen that was turned can show that 2 turns it back from 320 x 240 to
             // 240 x 320.
             SetScreenOrientation(4);
             SetScreenOrientation(2);
         },
         "on", "DMDO_0 (240 x 320)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        platform::DeviceProfile profile;
        // Set before the device is made, since the device is built from this profile.
        profile.powerEscapes = c.powerEscapes;
        mxbtest::TempDevice device(profile);
        c.apply();
        EXPECT_EQ(ServiceStatus("Screen power"), c.power);
        EXPECT_EQ(ServiceStatus("Screen orientation"), c.orientation);
    }
}

TEST(ScreenTest, AnOrientationIsNotKeptAsTheDefault) {
    mxbtest::TempDevice device;
    std::int64_t since = mxbtest::JournalEnd();
    SetScreenOrientation(3);
    // The number at the end stands for the flags of the call. At 0 the flag CDS_UPDATEREGISTRY is
    // not set, with which Windows would store the setting as the default. As this is the only
    // line, nothing else stores it either.
    EXPECT_EQ(mxbtest::JournalSince(since),
              std::vector<std::string>{"ChangeDisplaySettingsEx DMDO_270 0x00000000"});
}

TEST(ModeCallTest, ANumberIsHandedToThePhoneAndAnEmptyOneIsNot) {
    mxbtest::TempDevice device;
    std::int64_t since = mxbtest::JournalEnd();
    // The result is 1 when the phone took the number and 0 when no call was placed, be it for an
    // empty number or for one the phone refuses.
    EXPECT_EQ(PlaceModeCall(L""), 0);
    EXPECT_TRUE(mxbtest::JournalSince(since).empty()) << "an empty number places no call";
    EXPECT_EQ(ServiceStatus("Last call placed"), "none");
    EXPECT_EQ(PlaceModeCall(L"+44 20 7946 0000"), 1);
    // The number has to be contained in the status, not equal to it, so the status may say more
    // about the call.
    EXPECT_NE(ServiceStatus("Last call placed").find("+44 20 7946 0000"), std::string::npos)
        << ServiceStatus("Last call placed");
    EXPECT_EQ(PlaceModeCall(L"555\n0123"), 0) << "the phone refuses a number with a line break";
}

}  // namespace
