/*
 * Drives the telephony phone functions against a temporary device and checks the negotiated
 * numbers, the result codes and the bytes written into caller-sized records. A temporary device is
 * declared before the first phone call of a test, and PhoneApp then opens a session that closes
 * itself when the test ends. Tables list the requests, and a loop runs them under a trace name.
 * The volume test also follows a successful call into the journal and the device's stored state,
 * so its rows depend on the ones before them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/telephony/PhoneDevices.h"
#include "support/JournalLines.h"
#include "support/SizedRecord.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::LastJournalLine;
using mxbtest::SizedRecord;
using mxbtest::TempDevice;

// Holds one phone session for the length of a test. A constructor cannot return the result code,
// so it is kept in a field, which a test can check before using the handle.
struct PhoneApp {
    HPHONEAPP app = nullptr;
    DWORD phones = 0;
    // Goes in as the highest version asked for and comes back as the negotiated one, which later
    // calls pass on.
    DWORD version = 0x00020000;
    PHONEINITIALIZEEXPARAMS params{};
    LONG result;
    PhoneApp() {
        // The size must be filled in before the call, because the call judges the record by it.
        params.dwTotalSize = kPhoneInitializeExParamsSize;
        params.dwOptions = PHONEINITIALIZEEXOPTION_USEEVENT;
        result = phoneInitializeEx(&app, nullptr, nullptr, L"MXBTools", &phones, &version, &params);
    }
    ~PhoneApp() {
        // Only a successful start has a session to shut down.
        if (result == 0)
            phoneShutdown(app);
    }
};

TEST(PhoneDevicesTest, InitializingNegotiatesTheVersionAndTheParameterRecord) {
    struct Case {
        const char* name;
        DWORD version;
        DWORD totalSize;
        DWORD options;
        LONG result;
    };
    // The rows after the first differ from it in one field, so a changed result points to that
    // field. The later caller asks for 0x00030000 and is answered with 0x00020000.
    const Case cases[] = {
        {"the program's request", 0x00020000, kPhoneInitializeExParamsSize,
         PHONEINITIALIZEEXOPTION_USEEVENT, 0},
        {"this build's record size", 0x00020000, sizeof(PHONEINITIALIZEEXPARAMS),
         PHONEINITIALIZEEXOPTION_USEEVENT, 0},
        {"a later caller", 0x00030000, kPhoneInitializeExParamsSize,
         PHONEINITIALIZEEXOPTION_USEEVENT, 0},
        {"before 2.0 there was no such call", 0x00010004, kPhoneInitializeExParamsSize,
         PHONEINITIALIZEEXOPTION_USEEVENT, PHONEERR_INCOMPATIBLEAPIVERSION},
        {"a record too small", 0x00020000, 16, PHONEINITIALIZEEXOPTION_USEEVENT,
         PHONEERR_STRUCTURETOOSMALL},
        {"a window needs a callback", 0x00020000, kPhoneInitializeExParamsSize,
         PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW, PHONEERR_INVALPOINTER},
        {"no completion ports here", 0x00020000, kPhoneInitializeExParamsSize,
         PHONEINITIALIZEEXOPTION_USECOMPLETIONPORT, PHONEERR_INVALPARAM},
    };
    TempDevice device;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HPHONEAPP app = nullptr;
        DWORD phones = 0, version = c.version;
        PHONEINITIALIZEEXPARAMS params{};
        params.dwTotalSize = c.totalSize;
        params.dwOptions = c.options;
        ASSERT_EQ(
            phoneInitializeEx(&app, nullptr, nullptr, L"MXBTools", &phones, &version, &params),
            c.result);
        // A refused start leaves no session, so the checks of the handle and the counts do not
        // apply.
        if (c.result != 0)
            continue;
        EXPECT_EQ(version, 0x00020000u);
        EXPECT_EQ(phones, 1u);
        EXPECT_NE(params.Handles.hEvent, nullptr);
        EXPECT_EQ(phoneShutdown(app), 0);
        // The second shutdown shows that the first one retired the handle.
        EXPECT_EQ(phoneShutdown(app), PHONEERR_INVALAPPHANDLE);
    }
}

TEST(PhoneDevicesTest, CapabilitiesAreReadInTwoSteps) {
    // Counts the terminating NUL: 15 characters, which make 60 bytes where wchar_t has 4. The
    // needed size for 2.0 is then 180 + 60 = 240.
    const DWORD nameSize = sizeof(L"Cellular Phone");
    struct Case {
        const char* name;
        DWORD version;
        DWORD total;
        LONG result;
        DWORD needed;
        DWORD used;
    };
    // The name is copied whole or not at all. With 196 bytes the 16 spare ones cannot hold it, so
    // the used size stays 180 while the needed size tells the caller what to allocate for the
    // second look.
    const Case cases[] = {
        {"the first look, with the whole record", 0x20000, 196, 0, 180 + nameSize, 180},
        {"the second look, at the needed size", 0x20000, 180 + nameSize, 0, 180 + nameSize,
         180 + nameSize},
        {"the fixed part of 2.0", 0x20000, 180, 0, 180 + nameSize, 180},
        {"too small for 2.0", 0x20000, 179, PHONEERR_STRUCTURETOOSMALL, 0, 0},
        {"the fixed part of 1.4", 0x10004, 144, 0, 144 + nameSize, 144},
        {"a version never negotiated", 0x10003, 196, PHONEERR_INCOMPATIBLEAPIVERSION, 0, 0},
    };
    TempDevice device;
    PhoneApp phone;
    ASSERT_EQ(phone.result, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SizedRecord<PHONECAPS> caps(c.total);
        ASSERT_EQ(phoneGetDevCaps(phone.app, 0, c.version, 0, caps.Get()), c.result);
        if (c.result != 0)
            continue;
        EXPECT_EQ(caps->dwNeededSize, c.needed);
        EXPECT_EQ(caps->dwUsedSize, c.used);
        // The guard behind the record shows that nothing was written past the size the caller
        // stated.
        EXPECT_EQ(caps.ByteAfter(), caps.kGuard);
        // The name is in the record only when everything fitted; otherwise its offset is not read.
        if (caps->dwUsedSize == caps->dwNeededSize) {
            EXPECT_EQ(caps.TextAt(caps->dwPhoneNameOffset), L"Cellular Phone");
        }
    }
}

TEST(PhoneDevicesTest, TheOwnerSetsTheHandsetVolume) {
    TempDevice device;
    PhoneApp phone;
    DWORD version = 0;
    ASSERT_EQ(phoneNegotiateAPIVersion(phone.app, 0, 0x20000, 0x20000, &version, nullptr), 0);
    // This handle stays open through the table below, so the rows open the same phone a second
    // time, also as owner.
    HPHONE owner = nullptr;
    ASSERT_EQ(phoneOpen(phone.app, 0, &owner, phone.version, 0, 0, PHONEPRIVILEGE_OWNER), 0);
    DWORD ext = 0;
    ASSERT_EQ(phoneNegotiateExtVersion(phone.app, 0, phone.version, 0x10000, 0x10000, &ext), 0);
    EXPECT_EQ(ext, 0x10000u);
    EXPECT_EQ(phoneSetVolume(owner, PHONEHOOKSWITCHDEV_HANDSET, 0x6666), 0);
    EXPECT_EQ(LastJournalLine(), "phoneSetVolume HANDSET 0x6666");
    EXPECT_EQ(platform::PhoneDevices()[0].handsetVolume, 0x6666u);

    struct Case {
        const char* name;
        DWORD privilege;
        DWORD hookSwitch;
        DWORD volume;
        LONG result;
        // The volume lives in the device, not in the handle. The first row cuts 0x12345 down to
        // 0xFFFF, and the two refused rows must leave exactly that value, so the order of the rows
        // matters.
        DWORD volumeAfter;
    };
    const Case cases[] = {
        {"a volume above the top is the top", PHONEPRIVILEGE_OWNER, PHONEHOOKSWITCHDEV_HANDSET,
         0x12345, 0, 0xFFFF},
        {"the phone has no speaker", PHONEPRIVILEGE_OWNER, PHONEHOOKSWITCHDEV_SPEAKER, 0x1111,
         PHONEERR_INVALHOOKSWITCHDEV, 0xFFFF},
        {"a monitor may not set it", PHONEPRIVILEGE_MONITOR, PHONEHOOKSWITCHDEV_HANDSET, 0x1111,
         PHONEERR_NOTOWNER, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HPHONE opened = nullptr;
        ASSERT_EQ(phoneOpen(phone.app, 0, &opened, phone.version, 0, 0, c.privilege), 0);
        EXPECT_EQ(phoneSetVolume(opened, c.hookSwitch, c.volume), c.result);
        EXPECT_EQ(platform::PhoneDevices()[0].handsetVolume, c.volumeAfter);
        EXPECT_EQ(phoneClose(opened), 0);
    }
    EXPECT_EQ(phoneClose(owner), 0);
    EXPECT_EQ(phoneSetVolume(owner, PHONEHOOKSWITCHDEV_HANDSET, 0), PHONEERR_INVALPHONEHANDLE);
}

TEST(PhoneDevicesTest, ExtensionsAreThoseOfTheDevice) {
    TempDevice device;
    // The phones are configured before the session starts, because the session's phone count is
    // taken at initialization.
    ASSERT_TRUE(platform::ConfigurePhoneDevices(
        {{L"Cellular Phone", 0x10000, 0x3333}, {L"Headset Phone", 0, 0}}));
    PhoneApp phone;
    ASSERT_EQ(phone.phones, 2u);
    struct Case {
        const char* name;
        DWORD device;
        DWORD low;
        DWORD high;
        LONG result;
    };
    // An extension matches when it lies within low and high, both included. 0x10000 is inside 0x1
    // to 0x20000 but one below 0x10001. Device numbers start at 0, so with two phones 2 is the
    // first that does not exist.
    const Case cases[] = {
        {"the cellular phone's extension", 0, 0x10000, 0x10000, 0},
        {"a range around it", 0, 0x00000001, 0x00020000, 0},
        {"a range beside it", 0, 0x00010001, 0x00020000, PHONEERR_INCOMPATIBLEEXTVERSION},
        {"a phone without extensions", 1, 0x10000, 0x10000, PHONEERR_INCOMPATIBLEEXTVERSION},
        {"no such phone", 2, 0x10000, 0x10000, PHONEERR_BADDEVICEID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD ext = 0;
        EXPECT_EQ(phoneNegotiateExtVersion(phone.app, c.device, phone.version, c.low, c.high, &ext),
                  c.result);
    }
}

}  // namespace
