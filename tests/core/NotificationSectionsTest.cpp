// Notification sections of mode documents, in memory and captured from the device registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FirstRun.h"
#include "core/NotificationCapture.h"
#include "core/NotificationSections.h"
#include "platform/registry/Registry.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

// The expected texts are built with the function under test, so they prove place and values but
// not the layout. The layout is held against a literal in HasTheFourLinesOfASection.
std::wstring Section(const std::wstring& name, int options, int duration,
                     const std::wstring& wave) {
    return NotificationSectionText(name, options, duration, wave);
}

// A mode with three sections, the way a first run leaves it.
const std::wstring kHead = L"<Mode>\n\t<Mode Name : Normal>\n";
// No options, duration or wave occurs twice, so a value read from a neighbouring section shows up
// as a mismatch. The empty wave and the duration 0 are ordinary values that must not be taken for
// missing ones.
const std::wstring kSections = Section(L"Reminders", 1073741833, 5, L"Alarm1") +
                               Section(L"New text message", 1073741832, 10, L"") +
                               Section(L"Low battery warning", 1073741835, 0, L"lowbatt");
const std::wstring kMode = kHead + kSections + L"<\\Mode>";
const std::wstring kBareMode = kHead + L"<\\Mode>";

// Sets the text directly, without Load, so these documents come from no file.
SettingsFile WithText(std::wstring text) {
    SettingsFile document;
    document.Text() = std::move(text);
    return document;
}

TEST(NotificationSectionText, HasTheFourLinesOfASection) {
    EXPECT_EQ(Section(L"Reminders", 1073741832, 10, L"Alarm1"),
              L"\t<Notification : Reminders>\n\t\t<Options : 1073741832>\n\t\t<Duration : "
              L"10>\n\t\t<Wave : Alarm1>\n");
}

TEST(NotificationSectionAt, GivesTheNthSectionInTextOrder) {
    struct Case {
        const char* rule;
        int n;
        bool found;
        std::wstring name;
        int options;
        int duration;
        std::wstring wave;
    };
    // Positions count from 1. When none matches, the outputs do not behave alike: the name stays
    // as the caller left it, while options and duration become 0 and the wave becomes empty.
    const Case cases[] = {
        {"the first section", 1, true, L"Reminders", 1073741833, 5, L"Alarm1"},
        {"a middle section with an empty wave", 2, true, L"New text message", 1073741832, 10, L""},
        {"the last section is read like the others", 3, true, L"Low battery warning", 1073741835, 0,
         L"lowbatt"},
        {"position 0 names no section", 0, false, L"untouched", 0, 0, L""},
        {"a position beyond the count names no section", 4, false, L"untouched", 0, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SettingsFile document = WithText(kMode);
        std::wstring name = L"untouched";
        // A start value that no case expects, so a 0 afterwards was written by the call and not
        // left over.
        int options = -7;
        int duration = -7;
        std::wstring wave = L"stale";
        EXPECT_EQ(NotificationSectionAt(document, c.n, name, options, duration, wave), c.found);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(duration, c.duration);
        EXPECT_EQ(wave, c.wave);
        EXPECT_EQ(document.Text(), kMode) << "reading changes nothing";
    }
}

// The names in one pass are those that NotificationSectionAt gives position by position.
TEST(NotificationSectionNames, AreTheNamesOfEveryPositionInOrder) {
    struct Case {
        const char* rule;
        std::wstring text;
    };
    // Besides well-formed modes these are damaged texts, because both ways of reading names must
    // agree there too, whatever the names turn out to be.
    const Case cases[] = {
        {"a first-run mode", kMode},
        {"no sections", kBareMode},
        {"an empty name and one with blanks",
         kHead + L"\t<Notification :>\n\t<Notification :  two  words >\n<\\Mode>"},
        {"a section without its colon takes the next line's",
         kHead + L"\t<Notification>\n\t<Notification : Next>\n<\\Mode>"},
        {"a last section without a closing bracket has no name",
         kHead + L"\t<Notification : First>\n\t<Notification : Cut"},
        {"no colon after a section at all", L"<Notification <Notification"},
        {"the marker inside a value counts as a section",
         kHead + L"\t<ModeSound : <Notification : Inside>\n" + kSections + L"<\\Mode>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SettingsFile document = WithText(c.text);
        std::vector<std::wstring> expected;
        // Positions start at 1, so the count itself is the last one. It goes by the marker, which
        // also counts where it stands inside a value or lacks its closing bracket.
        for (int n = 1; n <= document.CountNotifications(); ++n) {
            std::wstring name;
            int options = 0;
            int duration = 0;
            std::wstring wave;
            // A position that gives no section adds nothing here, so NotificationSectionNames must
            // leave it out as well and not put an empty name in its place.
            if (NotificationSectionAt(document, n, name, options, duration, wave))
                expected.push_back(name);
        }
        EXPECT_EQ(NotificationSectionNames(document), expected);
    }
}

// Reading can change the document: a name that heads no section is added when there is a place for
// it. Callers that only want to look must reckon with a changed text.
TEST(ReadNotificationSection, ReadsOrAddsTheNamedSection) {
    struct Case {
        const char* rule;
        std::wstring text;
        std::wstring name;
        // Only an empty document gives -1. Found, added and nowhere to add all give 0, so the
        // result does not tell whether the section was there before.
        int result;
        int options;
        int duration;
        std::wstring wave;
        std::wstring textAfter;
    };
    // An added section gets options 1073741832 and duration 10, yet the same call reports 0 and 0.
    // Only the wave agrees, since it comes from the caller.
    const std::wstring added = Section(L"Missed call", 1073741832, 10, L"given");
    // A section matches only when its whole name is equal. "Voice mail" must pass over "Voice mail
    // box" and over a sound file of that name, or the values of another kind would be read.
    const Case cases[] = {
        {"an existing section is read", kMode, L"Low battery warning", 0, 1073741835, 0, L"lowbatt",
         kMode},
        {"a missing name is added before the first section, with the given wave, reading 0 and 0",
         kMode, L"Missed call", 0, 0, 0, L"given", kHead + added + kSections + L"<\\Mode>"},
        {"a mode without sections gets it before <\\Mode", kBareMode, L"Missed call", 0, 0, 0,
         L"given", kHead + added + L"<\\Mode>"},
        {"a text with neither sections nor <\\Mode takes nothing", L"\t<A : 1>\n", L"Missed call",
         0, 0, 0, L"given", L"\t<A : 1>\n"},
        {"an empty document reports -1", L"", L"Missed call", -1, 0, 0, L"given", L""},
        {"a name inside an earlier value is passed over for the section it heads",
         L"<Mode>\n\t<ModeSound : \\My Documents\\Reminders.wav>\n" +
             Section(L"Other", 1, 1, L"o") + Section(L"Reminders", 9, 3, L"alarm") + L"<\\Mode>",
         L"Reminders", 0, 9, 3, L"alarm",
         L"<Mode>\n\t<ModeSound : \\My Documents\\Reminders.wav>\n" +
             Section(L"Other", 1, 1, L"o") + Section(L"Reminders", 9, 3, L"alarm") + L"<\\Mode>"},
        {"a section whose name holds the name is another kind's",
         kHead + Section(L"Voice mail box", 0x63, 9, L"box") +
             Section(L"Voice mail", 11, 0, L"vm") + L"<\\Mode>",
         L"Voice mail", 0, 11, 0, L"vm",
         kHead + Section(L"Voice mail box", 0x63, 9, L"box") +
             Section(L"Voice mail", 11, 0, L"vm") + L"<\\Mode>"},
        {"a name only inside a value and another section's name gets a section of its own",
         L"<Mode>\n\t<ModeSound : Voice mail.wav>\n" + Section(L"Voice mail box", 0x63, 9, L"box") +
             L"<\\Mode>",
         L"Voice mail", 0, 0, 0, L"given",
         L"<Mode>\n\t<ModeSound : Voice mail.wav>\n" +
             Section(L"Voice mail", 1073741832, 10, L"given") +
             Section(L"Voice mail box", 0x63, 9, L"box") + L"<\\Mode>"},
        {"a missing item leaves its output and the next item is read",
         L"<Mode>\n\t<Notification : Odd>\n\t\t<Options : 12>\n\t\t<Wave : beep>\n<\\Mode>", L"Odd",
         0, 12, 0, L"beep",
         L"<Mode>\n\t<Notification : Odd>\n\t\t<Options : 12>\n\t\t<Wave : beep>\n<\\Mode>"},
        {"numbers are read as far as they are digits",
         L"\t<Notification : N>\n\t\t<Options :  +8x>\n\t\t<Duration : abc>\n\t\t<Wave : w>\n",
         L"N", 0, 8, 0, L"w",
         L"\t<Notification : N>\n\t\t<Options :  +8x>\n\t\t<Duration : abc>\n\t\t<Wave : w>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SettingsFile document = WithText(c.text);
        int options = -7;
        // Expected as 0 where the Duration line is missing or the document is empty, so the call
        // clears the numbers before it looks for them.
        int duration = -7;
        // Goes both ways: it is the wave for a section that has to be added, and it is replaced
        // only when an existing section supplies one.
        std::wstring wave = L"given";
        EXPECT_EQ(ReadNotificationSection(document, c.name, options, duration, wave), c.result);
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(duration, c.duration);
        EXPECT_EQ(wave, c.wave);
        EXPECT_EQ(document.Text(), c.textAfter);
    }
}

TEST(WriteNotificationSection, WritesTheThreeValuesOrAddsTheSection) {
    struct Case {
        const char* rule;
        std::wstring text;
        std::wstring name;
        std::wstring textAfter;
    };
    // Differs from the old values in every case, so a line that was not written cannot go
    // unnoticed.
    const std::wstring written = Section(L"New text message", 7, 30, L"\\Windows\\Alarm2.wav");
    // Unlike reading, writing adds a section only where another one already exists; a mode without
    // sections stays as it is. Within a section only lines that are present change: without a
    // Duration line, 30 is dropped and no line is put in.
    const Case cases[] = {
        {"an existing section gets the values, the rest stays", kMode, L"New text message",
         kHead + Section(L"Reminders", 1073741833, 5, L"Alarm1") + written +
             Section(L"Low battery warning", 1073741835, 0, L"lowbatt") + L"<\\Mode>"},
        {"a missing name is added before the first section",
         L"<Mode>\n" + Section(L"A", 1, 1, L"") + L"<\\Mode>", L"New text message",
         L"<Mode>\n" + written + Section(L"A", 1, 1, L"") + L"<\\Mode>"},
        {"a mode without sections gets none", kBareMode, L"New text message", kBareMode},
        {"an empty document stays empty", L"", L"New text message", L""},
        {"only the section the name heads is written, not one whose name holds it",
         L"<Mode>\n\t<ModeSound : New text message.wav>\n" +
             Section(L"Old New text message", 1, 1, L"") + Section(L"New text message", 2, 2, L"") +
             L"<\\Mode>",
         L"New text message",
         L"<Mode>\n\t<ModeSound : New text message.wav>\n" +
             Section(L"Old New text message", 1, 1, L"") + written + L"<\\Mode>"},
        {"a name only inside a value and another section's name is added as a section",
         L"<Mode>\n\t<ModeSound : New text message.wav>\n" +
             Section(L"Old New text message", 1, 1, L"") + L"<\\Mode>",
         L"New text message",
         L"<Mode>\n\t<ModeSound : New text message.wav>\n" + written +
             Section(L"Old New text message", 1, 1, L"") + L"<\\Mode>"},
        {"a section without a Duration line gets the other two",
         L"\t<Notification : New text message>\n\t\t<Options : 1>\n\t\t<Wave : x>\n",
         L"New text message",
         L"\t<Notification : New text message>\n\t\t<Options : 7>\n\t\t<Wave : "
         L"\\Windows\\Alarm2.wav>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SettingsFile document = WithText(c.text);
        WriteNotificationSection(document, c.name, 7, 30, L"\\Windows\\Alarm2.wav");
        EXPECT_EQ(document.Text(), c.textAfter);
    }
}

TEST(NotificationSections, HoldLongNamesAndWavesWhole) {
    const std::wstring name =
        L"A notification kind whose display name is far longer than forty-nine characters";
    // Well over a hundred characters, so a buffer of fixed size anywhere on the way would cut it.
    const std::wstring wave = L"\\My Documents\\My Ringtones\\" + std::wstring(100, L'w') + L".wav";
    SettingsFile document = WithText(kBareMode);
    int options = 0;
    int duration = 0;
    // A copy, because the call takes the wave by reference and may replace it, while the original
    // is needed for the comparison at the end.
    std::wstring given = wave;
    // Called for its side effect: it adds the section to a mode that has none. Without it the
    // write below would find no section to go before and would leave the text unchanged.
    ReadNotificationSection(document, name, options, duration, given);
    // The added "2" makes the new wave differ from the one just stored. As it is the last
    // character, it would also be the first to go if the wave were cut.
    WriteNotificationSection(document, name, 1073741839, 20, wave + L"2");
    std::wstring readName;
    std::wstring readWave;
    ASSERT_TRUE(NotificationSectionAt(document, 1, readName, options, duration, readWave));
    EXPECT_EQ(readName, name);
    EXPECT_EQ(options, 1073741839);
    EXPECT_EQ(duration, 20);
    EXPECT_EQ(readWave, wave + L"2");
}

// The device's notification kinds, made by the test: the registry of a phone holds whatever
// its maker and installed programs put there.
class CaptureNotificationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears the kinds the device brings along, so that the exact counts below depend only on
        // those added here. The result is not checked, since having no such key is just as good.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"\\ControlPanel\\Notifications");
        // Of the seven kinds four are captured: Reminders, Beeps!, the long name and New text
        // message. Phone is left out although its name is long enough, Beep! has one character too
        // few, and one kind has no name at all.
        AddKind(L"{0A0A0A0A-0000-4000-8000-000000000001}", L"Reminders", L"Alarm1");
        AddKind(L"Phone", L"Phone calls and voice mail", L"Ring");
        AddKind(L"{0A0A0A0A-0000-4000-8000-000000000002}", L"Beep!", L"beep");    // five characters
        AddKind(L"{0A0A0A0A-0000-4000-8000-000000000003}", L"Beeps!", L"beeps");  // six
        AddKind(L"{0A0A0A0A-0000-4000-8000-000000000004}", L"", L"silent");       // no display name
        AddKind(L"{0A0A0A0A-0000-4000-8000-000000000005}", kLongName, std::wstring(90, L'w'));
        AddKind(L"{0A0A0A0A-0000-4000-8000-000000000006}", L"New text message", std::nullopt);
    }

    // An empty name or an absent wave leaves its value out of the registry altogether, which is
    // not the same as storing an empty string. A failing ASSERT leaves only this helper, not the
    // test.
    static void AddKind(const std::wstring& key, const std::wstring& name,
                        const std::optional<std::wstring>& wave) {
        HKEY kind = nullptr;
        std::wstring path = L"\\ControlPanel\\Notifications\\" + key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &kind, nullptr),
                  ERROR_SUCCESS);
        if (!name.empty())
            SetText(kind, L"", name);
        // Not 1073741832, the options of every captured section, so the expected texts show that
        // this value is not copied as it stands.
        DWORD options = 9;
        RegSetValueExW(kind, L"Options", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&options),
                       sizeof options);
        if (wave)
            SetText(kind, L"Wave", *wave);
        RegCloseKey(kind);
    }

    static void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
        // The size is in bytes and includes the terminating null, as REG_SZ data requires:
        // "Beeps!" takes 7 times sizeof(wchar_t). An empty value name sets the key's default
        // value, where the display name is kept.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    static inline const std::wstring kLongName =
        L"A kind with a display name of more than ninety-seven characters, as some installed "
        L"programs "
        L"register them";

    mxbtest::TempDevice device_;
};

TEST_F(CaptureNotificationsTest, AddsOneSectionPerQualifyingKindInReverseOrder) {
    SettingsFile document;
    document.Text() = ModeTemplate(3);
    // The number of kinds that qualify, not of sections added; a second capture, which adds
    // nothing, gives 4 again.
    EXPECT_EQ(CaptureNotifications(document), 4);
    // Cuts the seven characters of the closing <\Mode> off the template, puts the sections there
    // and closes it again. This needs a template that ends with that tag, without a line break
    // after it. The last kind comes first, as when each new section goes before those already
    // there.
    EXPECT_EQ(document.Text(), ModeTemplate(3).substr(0, ModeTemplate(3).size() - 7) +
                                   Section(L"New text message", 1073741832, 10, L"") +
                                   Section(kLongName, 1073741832, 10, std::wstring(90, L'w')) +
                                   Section(L"Beeps!", 1073741832, 10, L"beeps") +
                                   Section(L"Reminders", 1073741832, 10, L"Alarm1") + L"<\\Mode>");
}

TEST_F(CaptureNotificationsTest, CapturingAgainAddsNothingAndKeepsEditedSections) {
    SettingsFile document;
    document.Text() = ModeTemplate(1);
    CaptureNotifications(document);
    // Changes all three values from what a capture writes, so a second capture that overwrote the
    // section would show in the text.
    WriteNotificationSection(document, L"Reminders", 1073741841, 0, L"Alarm3");
    std::wstring once = document.Text();
    EXPECT_EQ(CaptureNotifications(document), 4);
    EXPECT_EQ(document.Text(), once);
    // Still one section for each kind: the names already present were recognised and not added
    // twice.
    EXPECT_EQ(document.CountNotifications(), 4);
}

TEST_F(CaptureNotificationsTest, ADeviceWithoutKindsAddsNothing) {
    // Takes away the kinds that SetUp added, so the capture finds no key to go through at all.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"\\ControlPanel\\Notifications");
    SettingsFile document;
    document.Text() = ModeTemplate(2);
    EXPECT_EQ(CaptureNotifications(document), 0);
    EXPECT_EQ(document.Text(), ModeTemplate(2));
}

}  // namespace
