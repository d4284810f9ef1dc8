// The radio's equipment state and the SIM code on a test device whose SIM may want a PIN.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplyTesting.h"
#include "apply/RadioApply.h"
#include "platform/telephony/Sim.h"
#include "platform/telephony/Telephony.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

using namespace apply;

namespace {

// Gives an empty text if the status has no such line. That equals none of the expected values, so
// a missing line fails the test instead of passing unseen.
std::string RadioLine() {
    for (const auto& line : platform::TelephonyStatus())
        if (line.label == "Radio")
            return line.value;
    return "";
}

// The telephony and SIM lines of the journal since seq.
std::vector<std::string> RadioJournal(std::int64_t seq) {
    // The search with start 0 matches only at the very beginning of a line: "lineRegister
    // AUTOMATIC" is kept, while a line that has "Sim" further on is dropped. The order of the
    // journal is kept, which the tests rely on.
    std::vector<std::string> lines;
    for (const std::string& line : mxbtest::JournalSince(seq))
        if (line.rfind("line", 0) == 0 || line.rfind("Sim", 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST(RadioTest, TheRadioGetsItsStateAndTheSimItsCode) {
    // One switch of the radio from before to wanted. The result is what the apply returns, the
    // journal holds the exact calls in their order, and sim is the state the SIM is left in.
    struct Case {
        const char* rule;
        DWORD before;
        DWORD wanted;
        const wchar_t* code;
        LONG result;
        std::vector<std::string> journal;
        platform::SimState sim;
    };
    // The phone registers after every switch to FULL, even if the SIM turned the code down. The
    // returned value is then still the SIM's error, so the registration that follows must not
    // replace it.
    const Case cases[] = {
        {"switched on, the SIM takes its code and the phone registers",
         LINEEQUIPSTATE_MINIMUM,
         LINEEQUIPSTATE_FULL,
         L"1234",
         0,
         {"lineSetEquipmentState FULL", "SimUnlockPhone **** unlocked", "lineRegister AUTOMATIC"},
         platform::SimState::Ready},
        {"a radio that is on already gets no code and no registration",
         LINEEQUIPSTATE_FULL,
         LINEEQUIPSTATE_FULL,
         L"1234",
         0,
         {},
         platform::SimState::Locked},
        {"switched off, no code is sent",
         LINEEQUIPSTATE_FULL,
         LINEEQUIPSTATE_MINIMUM,
         L"1234",
         0,
         {"lineSetEquipmentState MINIMUM"},
         platform::SimState::Locked},
        {"a wrong code uses one attempt and is the SIM's error",
         LINEEQUIPSTATE_MINIMUM,
         LINEEQUIPSTATE_FULL,
         L"9999",
         SIM_E_INCORRECTPASSWORD,
         {"lineSetEquipmentState FULL", "SimUnlockPhone **** wrong, 2 attempts left",
          "lineRegister AUTOMATIC"},
         platform::SimState::Locked},
        {"an empty code is sent as it is, and the SIM refuses it",
         LINEEQUIPSTATE_MINIMUM,
         LINEEQUIPSTATE_FULL,
         L"",
         E_INVALIDARG,
         {"lineSetEquipmentState FULL", "SimUnlockPhone **** refused", "lineRegister AUTOMATIC"},
         platform::SimState::Locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        // A SIM with the PIN 1234 goes into a new device for each row: a wrong code uses up an
        // attempt and a right one unlocks the SIM, and either would change the outcome of the next
        // row.
        ASSERT_TRUE(platform::InsertSim(L"1234"));
        applytest::SetRadio(c.before);
        // Marked only after the radio has its starting state, so that this preparation does not
        // appear among the expected calls.
        std::int64_t since = mxbtest::JournalEnd();
        EXPECT_EQ(ApplyRadioState(c.wanted, c.code), c.result);
        EXPECT_EQ(RadioJournal(since), c.journal);
        EXPECT_EQ(platform::CurrentSimState(), c.sim);
        EXPECT_EQ(RadioLine(), c.wanted == LINEEQUIPSTATE_FULL ? "FULL (on)" : "MINIMUM (off)");
    }
}

TEST(RadioTest, ThreeWrongCodesBlockTheSimAndTheCodeNeverShows) {
    mxbtest::TempDevice device;
    ASSERT_TRUE(platform::InsertSim(L"2468"));
    std::int64_t since = mxbtest::JournalEnd();
    for (int i = 0; i < 3; ++i) {
        // A code is sent only when the radio goes from off to on, so each round turns it off
        // first. Without this the second and third round would find it on already and use no
        // attempt.
        EXPECT_EQ(ApplyRadioState(LINEEQUIPSTATE_MINIMUM, L"13579"), 0);
        ApplyRadioState(LINEEQUIPSTATE_FULL, L"13579");
    }
    EXPECT_EQ(platform::CurrentSimState(), platform::SimState::Blocked);
    // Turned off once more, so that the right code really is offered to the blocked SIM.
    EXPECT_EQ(ApplyRadioState(LINEEQUIPSTATE_MINIMUM, L"2468"), 0);
    EXPECT_EQ(ApplyRadioState(LINEEQUIPSTATE_FULL, L"2468"), SIM_E_SIMPUKREQUIRED)
        << "a blocked SIM takes no code, not even the right one";
    // Searches the whole journal and not just the telephony lines, since a code would be just as
    // exposed in a line of another kind.
    for (const std::string& line : mxbtest::JournalSince(since)) {
        EXPECT_EQ(line.find("13579"), std::string::npos) << line;
        EXPECT_EQ(line.find("2468"), std::string::npos) << line;
    }
    for (const auto& line : platform::DeviceServicesStatus())
        EXPECT_EQ(line.value.find("2468"), std::string::npos) << line.label;
}

TEST(RadioTest, WithoutTelephonyTheRadioStaysAsItWas) {
    struct Case {
        const char* rule;
        // A plain function pointer, which a lambda without captures converts to. The lambdas
        // return nothing, as ASSERT_TRUE demands of the function it stands in; a failure there
        // leaves the lambda only, and the test goes on.
        void (*breakIt)();
        LONG result;
    };
    const Case cases[] = {
        {"the line service is restarting", [] { ASSERT_TRUE(platform::SetLineReinitFor(60000)); },
         LINEERR_REINIT},
        {"the phone has no line device", [] { ASSERT_TRUE(platform::ConfigureLineDevices({})); },
         LINEERR_BADDEVICEID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        ASSERT_TRUE(platform::InsertSim(L"1234"));
        c.breakIt();
        std::int64_t since = mxbtest::JournalEnd();
        // Asks for MINIMUM on a device whose radio is on, so a switch made in spite of the error
        // would show in the status. The journal must be empty too: the failure comes before any
        // call that changes the radio or reaches the SIM.
        EXPECT_EQ(ApplyRadioState(LINEEQUIPSTATE_MINIMUM, L"1234"), c.result);
        EXPECT_EQ(RadioJournal(since), std::vector<std::string>{});
        EXPECT_EQ(RadioLine(), "FULL (on)");
    }
}

}  // namespace
