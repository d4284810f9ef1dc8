// A mode's notification sections written into the device's notification kinds.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "ApplyTesting.h"
#include "apply/NotificationsApply.h"
#include "core/FirstRun.h"
#include "core/NotificationSections.h"
#include "core/RegistryValues.h"
#include "platform/base/Text.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

using namespace core;
using namespace apply;

namespace {

// Ends in a backslash, so that the name of a kind's subkey can be appended as it is.
const std::wstring kKinds = L"\\ControlPanel\\Notifications\\";
const std::wstring kReminders = kKinds + L"{4D584200-0000-4000-8000-000000000001}";
const std::wstring kNewMail = kKinds + L"{4D584200-0000-4000-8000-000000000002}";
const std::wstring kMissedCall = kKinds + L"{4D584200-0000-4000-8000-000000000004}";
const std::wstring kVoiceMail = kKinds + L"{4D584200-0000-4000-8000-000000000005}";
const std::wstring kLowBattery = kKinds + L"{A877D663-239C-47a7-9304-0D347F580408}";
const std::wstring kPhone = kKinds + L"Phone";

// The three values of one kind as they stand in the registry. Each is optional so that a missing
// value differs from 0 or from an empty text; a comparison of before and after therefore also
// notices a value that was created or removed.
struct KindSettings {
    std::optional<DWORD> options;
    std::optional<DWORD> duration;
    std::optional<std::wstring> wave;
    bool operator==(const KindSettings&) const = default;
};

// GoogleTest finds this by the namespace of its argument, so it has to stay in the same namespace
// as KindSettings; otherwise a failed comparison would not print the values. A kind reads as {5,
// 3, "alarm1"}, or with "missing" in the place of a value that is not there.
void PrintTo(const KindSettings& kind, std::ostream* out) {
    auto number = [](const std::optional<DWORD>& n) {
        return n ? std::to_string(*n) : std::string("missing");
    };
    *out << "{" << number(kind.options) << ", " << number(kind.duration) << ", "
         << (kind.wave ? "\"" + platform::ToUtf8(*kind.wave) + "\"" : "missing") << "}";
}

// Reads the registry at the moment of the call. A result kept from before an apply is thus a
// snapshot to compare with a later call.
KindSettings Kind(const std::wstring& key) {
    return {ReadDword(HKEY_CURRENT_USER, key.c_str(), L"Options"),
            ReadDword(HKEY_CURRENT_USER, key.c_str(), L"Duration"),
            ReadText(HKEY_CURRENT_USER, key.c_str(), L"Wave")};
}

// "Nobody's kind" names no kind of the device and stands between sections that do name one, so an
// apply that gave up at an unknown name would miss the sections after it. The options of
// "Reminders", 1073741833, are 0x40000009: a value with a high bit set has to arrive whole.
std::wstring Sections() {
    return NotificationSectionText(L"Missed call", 5, 3, L"alarm1") +
           NotificationSectionText(L"Nobody's kind", 1, 1, L"beep") +
           NotificationSectionText(L"Incoming call", 2, 0, L"") +
           NotificationSectionText(L"Reminders", 1073741833, 10, L"\\Windows\\chimes.wav");
}

TEST(NotificationsApplyTest, SectionsReachTheKindsOfTheSameName) {
    mxbtest::TempDevice device;
    // Taken before the apply, since no section names this kind and its settings must come out
    // unchanged.
    KindSettings newMail = Kind(kNewMail);
    std::wstring path = applytest::WriteModeFile(6, {{L"EnableNotifs", L"2"}}, Sections());
    ApplyNotifications(path);
    EXPECT_EQ(Kind(kMissedCall), (KindSettings{5, 3, L"alarm1"}));
    EXPECT_EQ(Kind(kReminders), (KindSettings{1073741833, 10, L"\\Windows\\chimes.wav"}))
        << "the last section is applied like every other";
    // The section is headed "Incoming call" but lands in the key "Phone": kinds are matched by
    // their name and not by the name of their subkey. Its empty sound has to be there as an empty
    // text, which is not the same as a missing value.
    EXPECT_EQ(Kind(kPhone), (KindSettings{2, 0, L""}))
        << "the ring of calls is kept out of new modes, but a section for it is applied";
    EXPECT_EQ(Kind(kNewMail), newMail) << "a kind without a section keeps its settings";
}

// A kind gets the values of the first section whose heading names it, wherever else its name
// stands in the file: in a sound's path, or inside the name of another section.
TEST(NotificationsApplyTest, TheFirstSectionHeadedByANameDecidesWhatItsKindGets) {
    struct Case {
        const char* rule;
        applytest::KeyValues values;
        std::wstring sections;
    };
    // Fills the file with the sections "Extra kind 0" to "Extra kind 2999", so that the wanted
    // ones stand far behind its start.
    std::wstring many;
    for (int n = 0; n < 3000; ++n)
        many += NotificationSectionText(L"Extra kind " + std::to_wstring(n), 1, 1, L"x");
    // Each of the three sections has values of its own, so a kind that got its neighbour's
    // settings would be noticed.
    const std::wstring own = NotificationSectionText(L"Reminders", 1073741833, 10, L"chimes") +
                             NotificationSectionText(L"New e-mail", 0x11, 2, L"own-mail") +
                             NotificationSectionText(L"Voice mail", 0xB, 5, L"own-voicemail");
    // Supplies a section that stands after the paths with the kinds' names in them. A search that
    // took a name in a path for a heading and read on from there would come to the values 0x63, 9
    // and "box".
    const std::wstring other = NotificationSectionText(L"Missed call", 0x63, 9, L"box");
    const Case cases[] = {
        {"the first of two sections of one name",
         {},
         own + NotificationSectionText(L"Reminders", 7, 7, L"other")},
        {"names inside a mode sound's path and a ring tone's, before another section",
         {{L"ModeSound", L"\\My Documents\\New e-mail.wav"},
          {L"Ring Tone", L"\\My Documents\\Reminders and Voice mail"}},
         other + own},
        {"sections whose names hold another kind's name, before that kind's own",
         {},
         NotificationSectionText(L"Voice mail box", 0x63, 9, L"box") +
             NotificationSectionText(L"Old New e-mail", 0x63, 9, L"box") +
             NotificationSectionText(L"Reminders twice", 0x63, 9, L"box") + own},
        {"a section after thousands of others", {}, many + own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new device for each row, so that the right values left by one row cannot make the next
        // one pass.
        mxbtest::TempDevice device;
        applytest::KeyValues values = c.values;
        values.emplace_back(L"EnableNotifs", L"1");
        ApplyNotifications(applytest::WriteModeFile(6, values, c.sections));
        // The expected values are the same in every row, because only what surrounds the kinds'
        // own sections changes. A 7 or a 0x63 here means that the wrong section was taken.
        EXPECT_EQ(Kind(kReminders), (KindSettings{1073741833, 10, L"chimes"}));
        EXPECT_EQ(Kind(kNewMail), (KindSettings{0x11, 2, L"own-mail"}));
        EXPECT_EQ(Kind(kVoiceMail), (KindSettings{0xB, 5, L"own-voicemail"}));
    }
}

TEST(NotificationsApplyTest, OnlyTheFlagDecidesWhetherSectionsAreApplied) {
    struct Case {
        const char* rule;
        const wchar_t* flag;  // null: absent
        bool applied;
    };
    const Case cases[] = {
        {"1 applies", L"1", true},
        {"any number but 0 applies", L"2", true},
        {"0 applies nothing", L"0", false},
        {"an absent flag is 0", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        // The row is judged by whether the kind changed at all. This works because Sections()
        // gives "Missed call" settings that differ from those the device starts with; equal ones
        // would look like an apply that did nothing.
        KindSettings before = Kind(kMissedCall);
        applytest::KeyValues values;
        if (c.flag)
            values.emplace_back(L"EnableNotifs", c.flag);
        ApplyNotifications(applytest::WriteModeFile(6, values, Sections()));
        EXPECT_EQ(Kind(kMissedCall) == before, !c.applied);
    }
}

TEST(NotificationsApplyTest, AFirstRunModeGivesEveryKindTheCapturedSettings) {
    mxbtest::TempDevice device;
    // Has to come before the journal is marked, so that nothing done to create the mode files is
    // counted with the apply's own lines.
    EnsureFirstRunFiles();
    KindSettings phone = Kind(kPhone);
    std::int64_t since = mxbtest::JournalEnd();
    ApplyNotifications(L"\\Program Files\\MXBTools\\MXBModes\\MXBMode2.txt");
    EXPECT_EQ(Kind(kLowBattery), (KindSettings{0x40000008, 10, L"lowbatt"}));
    EXPECT_EQ(Kind(kReminders), (KindSettings{0x40000008, 10, L"reminder"}));
    EXPECT_EQ(Kind(kPhone), phone) << "a first-run mode has no section for the phone's ring";
    // The count is taken over the whole journal and not only over registry writes, so 21 lines
    // also means that the apply did nothing else that is journaled.
    EXPECT_EQ(mxbtest::JournalSince(since).size(), 7u * 3u)
        << "three values for each of the seven kinds with long enough names";
}

TEST(NotificationsApplyTest, AMissingModeOrNotificationsKeyAppliesNothing) {
    mxbtest::TempDevice device;
    // The file is complete and its flag is on, so in the second half only the missing key can be
    // the reason that nothing is applied.
    std::wstring path = applytest::WriteModeFile(6, {{L"EnableNotifs", L"1"}}, Sections());
    std::int64_t since = mxbtest::JournalEnd();
    ApplyNotifications(L"\\Program Files\\MXBTools\\MXBModes\\MXBMode9.txt");
    EXPECT_TRUE(mxbtest::JournalSince(since).empty()) << "no such mode file";
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"\\ControlPanel\\Notifications"), ERROR_SUCCESS);
    // The journal is marked anew after the deletion, so that a line about the deletion itself
    // cannot be taken for one of the apply.
    since = mxbtest::JournalEnd();
    ApplyNotifications(path);
    EXPECT_TRUE(mxbtest::JournalSince(since).empty()) << "no notifications key";
}

}  // namespace
