/*
 * Takes the line API through its usual order: initialize an application, negotiate a version, read
 * capabilities, open a line, switch the radio, register on the network, close and shut down.
 * LineApp and RadioLine hold the handles and give them back in their destructors. What the service
 * answers depends on device settings such as the configured lines, the clock and a pending
 * restart, so these are set before lineInitialize is called. Effects are read back from the status
 * list and the journal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/storage/Device.h"
#include "platform/storage/Journal.h"
#include "platform/telephony/Telephony.h"
#include "support/JournalLines.h"
#include "support/SizedRecord.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::LastJournalLine;
using mxbtest::SizedRecord;
using mxbtest::TempDevice;

// Does nothing, but has to be passed: lineInitialize refuses a null callback with
// LINEERR_INVALPOINTER.
void NoEvents(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

// A line application of the test process, shut down at the end.
struct LineApp {
    HLINEAPP app = nullptr;
    DWORD lines = 0;
    // Any value but 0 means not initialized, and then the destructor leaves the handle alone.
    LONG result = -1;
    // Keeps the result instead of asserting it, because some tests expect initialization to fail.
    // Callers that need a working application check result themselves.
    LineApp() { result = lineInitialize(&app, nullptr, NoEvents, L"MXBTools", &lines); }
    // A copy of this object would shut the same application down a second time, so pass it by
    // reference.
    ~LineApp() {
        if (result == 0)
            lineShutdown(app);
    }
};

TEST(TelephonyTest, LineDevicesAreDeviceData) {
    struct Case {
        const char* name;
        std::vector<platform::LineDeviceConfig>
            lines;  // empty with configure false: the standard phone
        // Tells two empty lists apart: with false the device keeps its standard line, with true it
        // is configured to have no line at all.
        bool configure;
        std::vector<std::wstring> names;
    };
    // Both media values contain the bit 0x04, LINEMEDIAMODE_INTERACTIVEVOICE, which the loop
    // requires of each line; 0x14 has a further bit.
    const Case cases[] = {
        {"a standard phone has its cellular line", {}, false, {L"Cellular Line"}},
        {"two voice lines",
         {{L"Cellular Line", 0x14}, {L"Internet Call", 0x04}},
         true,
         {L"Cellular Line", L"Internet Call"}},
        {"a phone without lines", {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        if (c.configure) {
            ASSERT_TRUE(platform::ConfigureLineDevices(c.lines));
        }
        // Comes after the configuration, as lineInitialize reports the number of lines. Being
        // declared after the device, it is also destroyed before it, so the shutdown still finds
        // the device.
        LineApp line;
        ASSERT_EQ(line.result, 0);
        ASSERT_EQ(line.lines, c.names.size());
        for (DWORD id = 0; id < line.lines; ++id) {
            DWORD version = 0;
            ASSERT_EQ(lineNegotiateAPIVersion(line.app, id, 0x20000, 0x20000, &version, nullptr),
                      0);
            // The record has a variable part: the name follows the fixed fields. With 252 bytes
            // for those, 1292 leaves 1040 for texts.
            std::vector<unsigned char> buffer(1292);
            auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
            // The caller states the size of its buffer here; the call has no other way to know how
            // much it may fill.
            caps->dwTotalSize = static_cast<DWORD>(buffer.size());
            ASSERT_EQ(lineGetDevCaps(line.app, id, version, 0, caps), 0);
            ASSERT_EQ(caps->dwStringFormat, STRINGFORMAT_UNICODE);
            // The offset counts bytes from the start of the record, so it is added to the byte
            // buffer and not to a wchar_t pointer.
            std::wstring name(
                reinterpret_cast<const wchar_t*>(buffer.data() + caps->dwLineNameOffset));
            EXPECT_EQ(name, c.names[id]);
            // The size is in bytes and includes the closing NUL: "Cellular Line" has 13
            // characters, so it takes 14 times sizeof(WCHAR).
            EXPECT_EQ(caps->dwLineNameSize, (name.size() + 1) * sizeof(WCHAR));
            EXPECT_TRUE(caps->dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE);
        }
        DWORD version = 0;
        // Ids run from 0 to lines - 1, so the count itself is the first bad one. On a phone
        // without lines that is id 0.
        EXPECT_EQ(
            lineNegotiateAPIVersion(line.app, line.lines, 0x20000, 0x20000, &version, nullptr),
            LINEERR_BADDEVICEID);
    }
}

TEST(TelephonyTest, RestartingServiceAnswersReinitUntilItsTime) {
    struct Case {
        const char* name;
        std::string until;  // relative to the device clock set below
        LONG result;
    };
    // The .900 row is less than a second ahead of the clock. If the comparison dropped the
    // milliseconds, both times would be equal and the restart would seem over.
    const Case cases[] = {
        {"no restart", "", 0},
        {"restarting for another second", "2026-12-18T18:00:01", LINEERR_REINIT},
        {"restarting for another millisecond", "2026-12-18T18:00:00.900", LINEERR_REINIT},
        {"the restart is over", "2026-12-18T17:59:59", 0},
        {"a time that is not one is no restart", "soon", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        // The parsed time is dereferenced unchecked, so the text has to stay a valid local time.
        ASSERT_TRUE(platform::SetDeviceLocalTime(*platform::ParseLocalTime("2026-12-18T18:00:00")));
        ASSERT_TRUE(device.Device().SetSetting("telephony.reinit_until", c.until));
        LineApp line;
        EXPECT_EQ(line.result, c.result);
    }
}

TEST(TelephonyTest, ReinitForADurationEndsByItself) {
    TempDevice device;
    ASSERT_TRUE(platform::SetLineReinitFor(60000));
    // The temporary application lives until the end of this statement, so nothing of it is left
    // when the next one is made.
    EXPECT_EQ(LineApp().result, LINEERR_REINIT);
    // A duration of 0 replaces the running one and is over at once, which spares the test a wait.
    ASSERT_TRUE(platform::SetLineReinitFor(0));
    EXPECT_EQ(LineApp().result, 0);
}

TEST(TelephonyTest, ApiVersionsAreNegotiatedWithinTapiOneFourToTwo) {
    struct Case {
        const char* name;
        DWORD low;
        DWORD high;
        LONG result;
        DWORD version;
    };
    // The answer is the highest version in both the caller's range and 0x00010004 to 0x00020000. A
    // caller with 0x00010004 to 0x00030000 thus gets 0x00020000. Ranges that end at 0x00010003 or
    // begin at 0x00020001 miss it by one and are refused, with version left at 0.
    const Case cases[] = {
        {"the radio's range", 0x00010004, 0x00020000, 0, 0x00020000},
        {"the monitor's single version", 0x00020000, 0x00020000, 0, 0x00020000},
        {"a later caller is offered 2.0", 0x00010004, 0x00030000, 0, 0x00020000},
        {"only 1.4", 0x00010004, 0x00010004, 0, 0x00010004},
        {"too old", 0x00010000, 0x00010003, LINEERR_INCOMPATIBLEAPIVERSION, 0},
        {"too new", 0x00020001, 0x00030000, LINEERR_INCOMPATIBLEAPIVERSION, 0},
        {"an upside-down range", 0x00020000, 0x00010004, LINEERR_INCOMPATIBLEAPIVERSION, 0},
    };
    TempDevice device;
    LineApp line;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD version = 0;
        LINEEXTENSIONID extension{1, 2, 3, 4};
        EXPECT_EQ(lineNegotiateAPIVersion(line.app, 0, c.low, c.high, &version, &extension),
                  c.result);
        EXPECT_EQ(version, c.version);
    }
}

TEST(TelephonyTest, CapabilitiesTellTheNeededSizeOfASmallBuffer) {
    // sizeof of the literal counts the closing NUL, as dwLineNameSize does.
    const DWORD nameSize = sizeof(L"Cellular Line");
    struct Case {
        const char* name;
        DWORD version;
        DWORD total;
        LONG result;
        DWORD needed;
        DWORD used;
        bool named;
    };
    // The name is written whole or left out. One byte short of 252 + nameSize, the call still
    // succeeds, but dwUsedSize stays at 252 and dwNeededSize tells the caller what to allocate for
    // a second try. Below the fixed part, 251 bytes, it fails. The fixed part depends on the
    // version asked for: 240 bytes for 0x10004.
    const Case cases[] = {
        {"room for everything", 0x20000, 1292, 0, 252 + nameSize, 252 + nameSize, true},
        {"exactly the needed size", 0x20000, 252 + nameSize, 0, 252 + nameSize, 252 + nameSize,
         true},
        {"the fixed part only", 0x20000, 252, 0, 252 + nameSize, 252, false},
        {"one byte short of the name", 0x20000, 252 + nameSize - 1, 0, 252 + nameSize, 252, false},
        {"smaller than the fixed part", 0x20000, 251, LINEERR_STRUCTURETOOSMALL, 0, 0, false},
        {"TAPI 1.4's smaller fixed part", 0x10004, 240, 0, 240 + nameSize, 240, false},
    };
    TempDevice device;
    LineApp line;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SizedRecord<LINEDEVCAPS> caps(c.total);
        ASSERT_EQ(lineGetDevCaps(line.app, 0, c.version, 0, caps.Get()), c.result);
        // After a refusal there are no sizes to compare, and the record may be too short for the
        // fields read below.
        if (c.result != 0)
            continue;
        EXPECT_EQ(caps->dwTotalSize, c.total);
        EXPECT_EQ(caps->dwNeededSize, c.needed);
        EXPECT_EQ(caps->dwUsedSize, c.used);
        EXPECT_EQ(caps->dwLineNameSize, c.named ? nameSize : 0);
        EXPECT_EQ(caps->dwMediaModes, 0x14u);
        // Nothing is written past what the caller said it has.
        EXPECT_EQ(caps.ByteAfter(), caps.kGuard);
    }
}

TEST(TelephonyTest, OpeningALineChecksRightsAndMediaModes) {
    struct Case {
        const char* name;
        DWORD device;
        DWORD version;
        DWORD extVersion;
        DWORD privileges;
        DWORD mediaModes;
        LONG result;
    };
    // Each refused row departs from the first one in a single argument, or for the owner without
    // media in its media modes, so the error can be traced to it. Without rights no media mode is
    // needed. Version 0x20000 is accepted here although the test never negotiates it.
    const Case cases[] = {
        {"the radio's owner", 0, 0x20000, 0, LINECALLPRIVILEGE_OWNER,
         LINEMEDIAMODE_INTERACTIVEVOICE, 0},
        {"without rights", 0, 0x20000, 0, LINECALLPRIVILEGE_NONE, 0, 0},
        {"an owner must take some media", 0, 0x20000, 0, LINECALLPRIVILEGE_OWNER, 0,
         LINEERR_INVALMEDIAMODE},
        {"an owner of media the line lacks", 0, 0x20000, 0, LINECALLPRIVILEGE_OWNER,
         LINEMEDIAMODE_G3FAX, LINEERR_INVALMEDIAMODE},
        {"rights that are not a choice", 0, 0x20000, 0, 0x8, LINEMEDIAMODE_INTERACTIVEVOICE,
         LINEERR_INVALPRIVSELECT},
        {"no such line", 1, 0x20000, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE,
         LINEERR_BADDEVICEID},
        {"a version never negotiated", 0, 0x30000, 0, LINECALLPRIVILEGE_OWNER,
         LINEMEDIAMODE_INTERACTIVEVOICE, LINEERR_INCOMPATIBLEAPIVERSION},
        {"the lines have no extensions", 0, 0x20000, 0x10000, LINECALLPRIVILEGE_OWNER,
         LINEMEDIAMODE_INTERACTIVEVOICE, LINEERR_INCOMPATIBLEEXTVERSION},
    };
    TempDevice device;
    LineApp line;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HLINE opened = nullptr;
        EXPECT_EQ(lineOpen(line.app, c.device, &opened, c.version, c.extVersion, 0, c.privileges,
                           c.mediaModes, nullptr),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(lineSetStatusMessages(opened, 0x1C, 0), 0);
            // A bit that is no line state is refused; the line stays open, as the successful close
            // below shows.
            EXPECT_EQ(lineSetStatusMessages(opened, 0x80000000, 0), LINEERR_INVALLINESTATE);
            EXPECT_EQ(lineClose(opened), 0);
            // The handle is dead after the first close, and using it again is an error instead of
            // a second success.
            EXPECT_EQ(lineClose(opened), LINEERR_INVALLINEHANDLE);
        }
    }
    // Owners and lines without rights are no monitors: the device recorded nothing.
    EXPECT_TRUE(platform::ReadJournal(0).empty());
}

TEST(TelephonyTest, ShutdownClosesTheApplicationsLines) {
    TempDevice device;
    // Uses a plain handle and not LineApp, because the test shuts the application down itself and
    // then expects a second shutdown to fail.
    HLINEAPP app = nullptr;
    DWORD lines = 0;
    ASSERT_EQ(lineInitialize(&app, nullptr, NoEvents, nullptr, &lines), 0);
    HLINE opened = nullptr;
    ASSERT_EQ(lineOpen(app, 0, &opened, 0x20000, 0, 0, LINECALLPRIVILEGE_OWNER,
                       LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
              0);
    EXPECT_EQ(lineShutdown(app), 0);
    // The line was not closed by hand: the shutdown did it, so its handle no longer names
    // anything.
    EXPECT_EQ(lineClose(opened), LINEERR_INVALLINEHANDLE);
    EXPECT_EQ(lineShutdown(app), LINEERR_INVALAPPHANDLE);
    EXPECT_EQ(lineInitialize(&app, nullptr, nullptr, nullptr, &lines), LINEERR_INVALPOINTER);
}

// Opens line 0 as the radio's owner, as the program does to switch the radio.
struct RadioLine {
    // Declared before the line because the constructor opens the line with it. The destructor body
    // closes the line first, and only then is this member destroyed and the application shut down.
    LineApp app;
    HLINE line = nullptr;
    RadioLine() {
        // EXPECT and not ASSERT, since ASSERT returns from the function and does not compile in a
        // constructor.
        EXPECT_EQ(lineOpen(app.app, 0, &line, 0x20000, 0, 0, LINECALLPRIVILEGE_OWNER,
                           LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                  0);
    }
    ~RadioLine() { lineClose(line); }
    DWORD State() {
        DWORD state = 0, support = 0;
        EXPECT_EQ(lineGetEquipmentState(line, &state, &support), 0);
        // The radio support reported along with the state has to agree with it: off at MINIMUM, on
        // otherwise.
        EXPECT_EQ(support,
                  state == LINEEQUIPSTATE_MINIMUM ? LINERADIOSUPPORT_OFF : LINERADIOSUPPORT_ON);
        return state;
    }
};

// Gives an empty text when no line has the label, so a missing line fails against the non-empty
// values the tests expect.
std::string StatusValue(const std::string& label) {
    for (const auto& line : platform::TelephonyStatus())
        if (line.label == label)
            return line.value;
    return "";
}

TEST(TelephonyTest, RadioOffLeavesTheNetworkAndRegistrationNeedsTheRadio) {
    TempDevice device;
    RadioLine radio;
    EXPECT_EQ(radio.State(), LINEEQUIPSTATE_FULL);
    EXPECT_EQ(StatusValue("Network registration"), "registered, automatic");

    ASSERT_EQ(lineSetEquipmentState(radio.line, LINEEQUIPSTATE_MINIMUM), 0);
    EXPECT_EQ(LastJournalLine(), "lineSetEquipmentState MINIMUM");
    EXPECT_EQ(radio.State(), LINEEQUIPSTATE_MINIMUM);
    EXPECT_EQ(StatusValue("Radio"), "MINIMUM (off)");
    EXPECT_EQ(StatusValue("Network registration"), "not registered");
    // Registration is refused while the radio is off.
    EXPECT_EQ(lineRegister(radio.line, LINEREGMODE_AUTOMATIC, nullptr, LINEOPFORMAT_NONE),
              LINEERR_OPERATIONFAILED);

    ASSERT_EQ(lineSetEquipmentState(radio.line, LINEEQUIPSTATE_FULL), 0);
    // Switching the radio on again does not bring the registration back; it takes the lineRegister
    // call below.
    EXPECT_EQ(StatusValue("Network registration"), "not registered");
    ASSERT_EQ(lineRegister(radio.line, LINEREGMODE_AUTOMATIC, nullptr, LINEOPFORMAT_NONE), 0);
    EXPECT_EQ(LastJournalLine(), "lineRegister AUTOMATIC");
    EXPECT_EQ(StatusValue("Network registration"), "registered, automatic");

    EXPECT_EQ(lineSetEquipmentState(radio.line, 6), LINEERR_INVALPARAM);
    EXPECT_EQ(lineSetEquipmentState(nullptr, LINEEQUIPSTATE_FULL), LINEERR_INVALLINEHANDLE);
}

TEST(TelephonyTest, ManualRegistrationNamesTheOperator) {
    struct Case {
        const char* name;
        DWORD mode;
        const wchar_t* op;
        DWORD format;
        LONG result;
        const char* journal;
    };
    // A manual mode needs both an operator and the format its name is in; either one missing gives
    // LINEERR_INVALPARAM. A null journal marks the rows that must record nothing.
    const Case cases[] = {
        {"manual", LINEREGMODE_MANUAL, L"MXB Mobile", LINEOPFORMAT_ALPHALONG, 0,
         "lineRegister MANUAL \"MXB Mobile\" ALPHALONG"},
        {"manual, else automatic", LINEREGMODE_MANAUTO, L"20801", LINEOPFORMAT_NUMERIC, 0,
         "lineRegister MANAUTO \"20801\" NUMERIC"},
        {"manual without an operator", LINEREGMODE_MANUAL, nullptr, LINEOPFORMAT_ALPHALONG,
         LINEERR_INVALPARAM, nullptr},
        {"an operator in no format", LINEREGMODE_MANUAL, L"MXB Mobile", LINEOPFORMAT_NONE,
         LINEERR_INVALPARAM, nullptr},
        {"no such mode", 9, nullptr, LINEOPFORMAT_NONE, LINEERR_INVALPARAM, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        RadioLine radio;
        EXPECT_EQ(lineRegister(radio.line, c.mode, c.op, c.format), c.result);
        // The device is new for each row and RadioLine's opening is not recorded, so after a
        // refused registration the last line is empty.
        EXPECT_EQ(LastJournalLine(), c.journal ? c.journal : "");
    }
}

}  // namespace
