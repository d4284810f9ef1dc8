/*
 * Raises, dials and ends phone calls in the test process while a second process, the line peer,
 * listens on a line device and prints each callback it gets. A test makes its device first, then
 * starts the peer and waits for its "ready" line, since a call raised earlier would find no
 * monitor. What the peer heard comes back as text through NextEvent, and is compared with what the
 * platform's own lists and the journal say. The two processes meet only through the device.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/storage/Journal.h"
#include "platform/telephony/Calls.h"
#include "support/JournalLines.h"
#include "support/PeerProcess.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::JournalSince;
using mxbtest::PeerProcess;
using mxbtest::TempDevice;

// What the line peer heard: the six values of one callback.
struct Heard {
    // All start at zero, so a value that the peer's line does not hold reads as 0.
    unsigned long long device = 0, message = 0, instance = 0, param1 = 0, param2 = 0, param3 = 0;
};

// Waits for the peer's next "event" line, skips its first word and reads six hexadecimal numbers;
// std::hex stays in force for all of them. Each call takes one event, so tests must call it in the
// order in which the events happen.
Heard NextEvent(PeerProcess& peer) {
    std::istringstream in(peer.WaitFor("event "));
    std::string word;
    Heard h;
    in >> word >> std::hex >> h.device >> h.message >> h.instance >> h.param1 >> h.param2 >>
        h.param3;
    return h;
}

// The line handle the peer printed with its word ("ready 0x10000").
unsigned long long LineOf(const std::string& line) {
    // For "ready 0x10000" the part after the blank is "0x10000", which base 16 accepts with its
    // prefix, giving 65536.
    return std::stoull(line.substr(line.find(' ') + 1), nullptr, 16);
}

// Follows one incoming call through all its stages, from the open line to the journal of the whole
// exchange. The peer's first argument picks the line device, and the second says after how many
// calls it is done.
TEST(CallsTest, AMonitorHearsACallBeginAndEnd) {
    TempDevice device;
    PeerProcess peer("mxb_test_line_peer", {"0", "1"});
    unsigned long long line = LineOf(peer.WaitFor("ready "));
    auto monitors = platform::LineMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].pid, peer.Pid());
    EXPECT_EQ(monitors[0].device, 0u);

    auto told = platform::RaiseIncomingCall(L"0612345678");
    ASSERT_TRUE(told) << told.message();
    // The value is the number of monitors that were told, not a call's number or handle.
    EXPECT_EQ(told.value(), 1);
    Heard offered = NextEvent(peer);
    // For a new call the callback's device is the line's handle, and the call's own handle travels
    // in param2.
    EXPECT_EQ(offered.device, line);
    EXPECT_EQ(offered.message, LINE_APPNEWCALL);
    EXPECT_EQ(offered.instance, 1u);
    EXPECT_EQ(offered.param1, 0u);
    EXPECT_NE(offered.param2, 0u);  // the new call
    EXPECT_EQ(offered.param3, LINECALLPRIVILEGE_MONITOR);
    ASSERT_EQ(platform::ActiveCalls().size(), 1u);
    EXPECT_EQ(platform::ActiveCalls()[0].number, L"0612345678");
    EXPECT_TRUE(platform::ActiveCalls()[0].incoming);

    told = platform::HangUpCalls();
    ASSERT_TRUE(told) << told.message();
    EXPECT_EQ(told.value(), 1);
    Heard ended = NextEvent(peer);
    // A change of state is reported on the call, so the device is now the handle that came as
    // param2 of the first event.
    EXPECT_EQ(ended.device, offered.param2);
    EXPECT_EQ(ended.message, LINE_CALLSTATE);
    EXPECT_EQ(ended.param1, LINECALLSTATE_DISCONNECTED);
    EXPECT_EQ(ended.param2, LINEDISCONNECTMODE_NORMAL);
    peer.WaitFor("done");
    // The peer must have ended before the lists and the journal are read: the closing of its line
    // is the journal's last entry and empties the list of monitors.
    EXPECT_EQ(peer.Wait(), 0);

    EXPECT_TRUE(platform::ActiveCalls().empty());
    EXPECT_TRUE(platform::LineMonitors().empty());
    EXPECT_EQ(JournalSince(0),
              (std::vector<std::string>{"lineOpen 0 MONITOR", "LINE_APPNEWCALL \"0612345678\"",
                                        "LINE_CALLSTATE DISCONNECTED \"0612345678\"",
                                        "lineClose 0 MONITOR"}));
}

// The peer closes its line and opens another while a callback is running, which must neither lose
// the monitor nor leave the closed line listed beside the new one.
TEST(CallsTest, AMonitorThatReopensInItsCallbackHearsTheNextCall) {
    TempDevice device;
    PeerProcess peer("mxb_test_line_peer", {"0", "2"});
    peer.WaitFor("ready ");
    ASSERT_TRUE(platform::RaiseDialingCall(L"+33 1 23 45 67 89"));
    // An outgoing call is first heard as a change of state to dialing, with no LINE_APPNEWCALL
    // before it; the monitor's privilege comes in param3 here too.
    Heard dialing = NextEvent(peer);
    EXPECT_EQ(dialing.message, LINE_CALLSTATE);
    EXPECT_EQ(dialing.param1, LINECALLSTATE_DIALING);
    EXPECT_EQ(dialing.param3, LINECALLPRIVILEGE_MONITOR);
    EXPECT_FALSE(platform::ActiveCalls()[0].incoming);
    ASSERT_TRUE(platform::HangUpCalls());
    EXPECT_EQ(NextEvent(peer).param1, LINECALLSTATE_DISCONNECTED);
    unsigned long long reopened = LineOf(peer.WaitFor("reopened "));

    // The closed line is gone from the device and the new one is there: one monitor still.
    ASSERT_EQ(platform::LineMonitors().size(), 1u);
    auto told = platform::RaiseIncomingCall(L"112");
    ASSERT_TRUE(told);
    EXPECT_EQ(told.value(), 1);
    // The second call arrives on the handle of the reopened line, not on the closed one.
    EXPECT_EQ(NextEvent(peer).device, reopened);
    ASSERT_TRUE(platform::HangUpCalls());
    EXPECT_EQ(NextEvent(peer).param1, LINECALLSTATE_DISCONNECTED);
    peer.WaitFor("done");
    EXPECT_EQ(peer.Wait(), 0);
}

TEST(CallsTest, CallsReachTheMonitorsOfVoiceLinesOnly) {
    struct Case {
        const char* name;
        std::vector<platform::LineDeviceConfig> lines;
        const char* monitored;
        int told;
    };
    // The second number of a line decides: 0x14 and 0x04 share the bit 0x04 and count as voice,
    // while 0x10 lacks it. The first case also shows that a call reaches a monitor of device 1,
    // not just of device 0.
    const Case cases[] = {
        {"the second of two voice lines",
         {{L"Cellular Line", 0x14}, {L"Internet Call", 0x04}},
         "1",
         1},
        {"a line for data alone", {{L"Cellular Line", 0x14}, {L"Modem", 0x10}}, "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        // Must come before the peer starts, which opens one of these lines.
        ASSERT_TRUE(platform::ConfigureLineDevices(c.lines));
        PeerProcess peer("mxb_test_line_peer", {c.monitored, "1"});
        peer.WaitFor("ready ");
        auto told = platform::RaiseIncomingCall(L"0612345678");
        ASSERT_TRUE(told);
        EXPECT_EQ(told.value(), c.told);
        // Where nobody is told there is no event to wait for. The peer still opened the data line,
        // as its "ready" shows.
        if (c.told) {
            EXPECT_EQ(NextEvent(peer).message, LINE_APPNEWCALL);
        }
        // The call is still on, so the peer would go on waiting for its end.
        peer.Kill();
    }
}

TEST(CallsTest, AMonitorThatDiedIsForgotten) {
    TempDevice device;
    {
        PeerProcess peer("mxb_test_line_peer", {"0", "1"});
        peer.WaitFor("ready ");
        // A killed process never closes its line, so its entry stays behind and has to be
        // recognised as dead when the next call is raised.
        peer.Kill();
    }
    auto told = platform::RaiseIncomingCall(L"0612345678");
    ASSERT_TRUE(told);
    EXPECT_EQ(told.value(), 0);
    EXPECT_TRUE(platform::LineMonitors().empty());
}

// Goes through the phone's public call PhoneMakeCall, and checks its three effects: the event at
// the monitor, the state "call.placed" and the journal.
TEST(CallsTest, ThePhoneApplicationDialsThePlacedCall) {
    TempDevice device;
    PeerProcess peer("mxb_test_line_peer", {"0", "1"});
    peer.WaitFor("ready ");
    PHONEMAKECALLINFO info{
        kPhoneMakeCallInfoSize, PMCF_DEFAULT, L"0612345678", nullptr, nullptr, nullptr};
    ASSERT_EQ(PhoneMakeCall(&info), 0);
    Heard dialing = NextEvent(peer);
    EXPECT_EQ(dialing.message, LINE_CALLSTATE);
    EXPECT_EQ(dialing.param1, LINECALLSTATE_DIALING);
    EXPECT_EQ(device.Device().State("call.placed"), "0612345678");
    auto journal = JournalSince(0);
    // Asserted before the indexing below. The first entry is the peer's opening of its line, so
    // the call's own entries begin at index 1.
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[1], "PhoneMakeCall \"0612345678\"");
    EXPECT_EQ(journal[2], "LINE_CALLSTATE DIALING \"0612345678\"");
    peer.Kill();
}

// A refused request must leave no trace: no active call and no journal entry, not even of the
// attempt.
TEST(CallsTest, BadCallRequestsPlaceNoCall) {
    struct Case {
        const char* name;
        PHONEMAKECALLINFO info;
    };
    const Case cases[] = {
        {"a record smaller than the phone's",
         {16, PMCF_DEFAULT, L"0612345678", nullptr, nullptr, nullptr}},
        {"no number", {kPhoneMakeCallInfoSize, PMCF_DEFAULT, nullptr, nullptr, nullptr, nullptr}},
        {"an empty number", {kPhoneMakeCallInfoSize, PMCF_DEFAULT, L"", nullptr, nullptr, nullptr}},
        {"a number with a line break",
         {kPhoneMakeCallInfoSize, PMCF_DEFAULT, L"061\n2345678", nullptr, nullptr, nullptr}},
        {"unknown flags", {kPhoneMakeCallInfoSize, 0x80, L"0612345678", nullptr, nullptr, nullptr}},
    };
    TempDevice device;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and PhoneMakeCall gets a pointer to a record it could change, so each
        // case works on a copy.
        PHONEMAKECALLINFO info = c.info;
        EXPECT_EQ(PhoneMakeCall(&info), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(PhoneMakeCall(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(platform::ActiveCalls().empty());
    EXPECT_TRUE(platform::ReadJournal(0).empty());
    // Hanging up with no call on is an error, not a success that told nobody.
    EXPECT_FALSE(platform::HangUpCalls());
    EXPECT_FALSE(platform::RaiseIncomingCall(L""));
}

}  // namespace
