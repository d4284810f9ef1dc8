/*
 * Drives the SIM calls through a whole session, from putting a card in to SimDeinitialize, and
 * compares each result with the card's state and the attempts left. The tests also look for the
 * PIN wherever it could leak: in error messages, journal lines, status lines and the bytes of the
 * device's files. A card belongs to the TempDevice of its test or row, so neither its state nor
 * its used attempts carry over to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/Journal.h"
#include "platform/telephony/Sim.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::TempDevice;
using platform::SimState;

// One SimUnlockPhone call and what holds right after it. The attempts of a case build on each
// other, so their order is part of the case.
struct Attempt {
    const wchar_t* pin;
    HRESULT result;
    SimState stateAfter;
    int attemptsAfter;
};

TEST(SimTest, PinAttemptsUnlockOrBlockTheCard) {
    struct Case {
        const char* name;
        const wchar_t* cardPin;
        std::vector<Attempt> attempts;
    };
    // Three wrong PINs take the count from 3 to 2, 1 and 0, and the last of them blocks the card.
    // A right PIN before that sets the count back to 3. A text that is not four to eight digits
    // gives E_INVALIDARG and costs no attempt, while an unlocked card answers S_OK even to a wrong
    // PIN.
    const Case cases[] = {
        {"the right PIN unlocks", L"1234", {{L"1234", S_OK, SimState::Ready, 3}}},
        {"a wrong PIN uses an attempt, the right one gives them back",
         L"1234",
         {{L"4321", SIM_E_INCORRECTPASSWORD, SimState::Locked, 2},
          {L"1234", S_OK, SimState::Ready, 3}}},
        {"the third wrong PIN blocks, and then even the right one is refused",
         L"1234",
         {{L"0000", SIM_E_INCORRECTPASSWORD, SimState::Locked, 2},
          {L"1111", SIM_E_INCORRECTPASSWORD, SimState::Locked, 1},
          {L"2222", SIM_E_INCORRECTPASSWORD, SimState::Blocked, 0},
          {L"1234", SIM_E_SIMPUKREQUIRED, SimState::Blocked, 0}}},
        {"an unlocked card waits for no PIN and looks at none",
         L"1234",
         {{L"1234", S_OK, SimState::Ready, 3}, {L"9999", S_OK, SimState::Ready, 3}}},
        {"texts that cannot be PINs never reach the card",
         L"1234",
         {{L"", E_INVALIDARG, SimState::Locked, 3},             // empty: a mode without a code
          {nullptr, E_INVALIDARG, SimState::Locked, 3},         // no text at all
          {L"12a4", E_INVALIDARG, SimState::Locked, 3},         // not digits
          {L"123", E_INVALIDARG, SimState::Locked, 3},          // too short
          {L"123456789", E_INVALIDARG, SimState::Locked, 3}}},  // too long
        {"a card without PIN lock is always ready", L"", {{L"", S_OK, SimState::Ready, 3}}},
        {"eight digits are a PIN", L"12345678", {{L"12345678", S_OK, SimState::Ready, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        // An empty cardPin puts in a card without PIN lock, which is Ready from the start.
        ASSERT_TRUE(platform::InsertSim(c.cardPin));
        HSIM sim = nullptr;
        ASSERT_EQ(SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim), S_OK);
        // The attempts share one session and one card; a new card for each would hide the counting
        // down.
        for (std::size_t i = 0; i < c.attempts.size(); ++i) {
            SCOPED_TRACE("attempt " + std::to_string(i + 1));
            const Attempt& a = c.attempts[i];
            EXPECT_EQ(SimUnlockPhone(sim, a.pin, L""), a.result);
            EXPECT_EQ(platform::CurrentSimState(), a.stateAfter);
            EXPECT_EQ(platform::SimAttemptsLeft(), a.attemptsAfter);
        }
        EXPECT_EQ(SimDeinitialize(sim), S_OK);
    }
}

TEST(SimTest, ThePinNeverLeavesTheCard) {
    TempDevice device;
    ASSERT_TRUE(platform::InsertSim(L"4711"));
    HSIM sim = nullptr;
    ASSERT_EQ(SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim), S_OK);
    // The wrong PIN comes first because an unlocked card no longer looks at PINs, so the failure
    // line would not appear in the journal.
    EXPECT_EQ(SimUnlockPhone(sim, L"4712", nullptr), SIM_E_INCORRECTPASSWORD);
    EXPECT_EQ(SimUnlockPhone(sim, L"4711", L"8642"), S_OK);
    SimDeinitialize(sim);
    // The letter makes this PIN invalid. Its refusal carries a message, which must not repeat the
    // rejected text.
    platform::Status refused = platform::InsertSim(L"47x1");
    ASSERT_FALSE(refused);

    // Gathers the texts a user or a log could show, so that one loop can search them for the PINs
    // used above, the wrong and the refused one included.
    std::vector<std::string> shown{refused.message()};
    for (const auto& line : platform::ReadJournal(0))
        shown.push_back(line.Format());
    for (const auto& line : platform::DeviceServicesStatus())
        shown.push_back(line.label + ": " + line.value);
    for (const auto& text : shown) {
        SCOPED_TRACE(text);
        for (const char* secret : {"4711", "4712", "8642", "47x1"})
            EXPECT_EQ(text.find(secret), std::string::npos);
    }
    auto journal = platform::ReadJournal(0);
    // Just the two unlock calls are recorded: putting the card in, opening and closing the session
    // and the refused card add no line. The second line has two masks because that call also
    // passed a new PIN.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].operation + " " + journal[0].arguments,
              "SimUnlockPhone **** wrong, 2 attempts left");
    EXPECT_EQ(journal[1].operation + " " + journal[1].arguments,
              "SimUnlockPhone **** **** unlocked");
    bool statusShown = false;
    for (const auto& line : platform::SimStatus())
        statusShown |= line.label == "SIM" && line.value == "unlocked";
    EXPECT_TRUE(statusShown);
}

// Every byte the device keeps on disk, for a search for a secret in clear.
std::string DeviceBytes(const std::filesystem::path& folder) {
    std::string bytes;
    // is_regular_file follows symbolic links, so links are excluded separately; otherwise a link
    // could bring in bytes from outside the folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            bytes += mxbtest::ReadHostFile(entry.path());
    return bytes;
}

// The card keeps a hash of its PIN: no file of the device holds the PIN, and a device that an
// older build made with the PIN in clear has it hashed in its place once the card is asked.
TEST(SimTest, TheCardKeepsAHashOfItsPinNeverThePin) {
    const std::wstring pin = L"80427193";
    const std::string clear = "80427193";
    struct Case {
        const char* rule;
        bool olderBuild;
    };
    for (const Case& c :
         {Case{"a card put in now", false}, Case{"a card an older build kept in clear", true}}) {
        SCOPED_TRACE(c.rule);
        TempDevice device;
        if (c.olderBuild) {
            // Writes the old form directly, setting and state, since InsertSim would store the
            // hash.
            ASSERT_TRUE(device.Device().SetSetting("sim.pin", clear));
            ASSERT_TRUE(device.Device().SetState("sim.state", "locked"));
        } else {
            ASSERT_TRUE(platform::InsertSim(pin));
        }
        EXPECT_EQ(platform::CurrentSimState(), SimState::Locked);
        HSIM sim = nullptr;
        ASSERT_EQ(SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim), S_OK);
        EXPECT_EQ(SimUnlockPhone(sim, L"80427194", nullptr), SIM_E_INCORRECTPASSWORD);
        EXPECT_EQ(SimUnlockPhone(sim, pin.c_str(), nullptr), S_OK);
        SimDeinitialize(sim);
        // What SQLite does with the log as it grows, done at once.
        ASSERT_TRUE(device.Device().Db().Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        EXPECT_EQ(DeviceBytes(device.Folder()).find(clear), std::string::npos);
        // Shows that a hash really was stored; the search above would also succeed if nothing had
        // been kept. The text is the prefix of an encoded Argon2id hash.
        EXPECT_NE(device.Device().Setting("sim.pinhash").find("$argon2id$"), std::string::npos);
    }
}

TEST(SimTest, SessionsAreCheckedLikeHandles) {
    TempDevice device;
    HSIM sim = nullptr;
    EXPECT_EQ(SimInitialize(SIM_INIT_NONE, nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(SimInitialize(SIM_INIT_SIMCARD_NOTIFICATIONS, nullptr, 0, &sim), E_NOTIMPL);
    ASSERT_EQ(SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim), S_OK);
    EXPECT_EQ(SimDeinitialize(sim), S_OK);
    EXPECT_EQ(SimDeinitialize(sim), E_INVALIDARG);
    // The PIN is well formed, so E_INVALIDARG comes from the closed session and not from the text.
    EXPECT_EQ(SimUnlockPhone(sim, L"1234", nullptr), E_INVALIDARG);
    EXPECT_TRUE(platform::ReadJournal(0).empty());
}

}  // namespace
