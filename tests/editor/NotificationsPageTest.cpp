// The Notifications page: the phone's kinds captured into the mode, a section's options,
// duration and wave as its boxes and lists show them, each change written back into the
// selected section in place, the sound played, the position kept from mode to mode, and
// phones without notification kinds or sounds.
#include <cstring>
#include <filesystem>

#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "core/NotificationSections.h"
#include "platform/files/Files.h"
#include "support/JournalLines.h"
#include "support/ProgramFiles.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;

// The order is the order of the option bits above the base 0x40000000: sound 1, vibrate 2, flash
// 4, display 8, repeat 16. The letters in Boxes run parallel to it, so both must change together.
const char* const kBoxes[] = {"notification-play-sound", "notification-vibrate",
                              "notification-flash", "notification-display", "notification-repeat"};

// The kinds of the standard phone as a first-run mode lists them: the reverse of the phone's
// order, without "Phone" and "Alarm", whose name is too short.
const std::vector<std::string> kPhoneKinds = {"Low battery", "Instant message",  "Voice mail",
                                              "Missed call", "New text message", "New e-mail",
                                              "Reminders"};

// One section as the file holds it, its values as text so that they can be anything.
struct Section {
    std::string name;
    // Written in decimal, as in "1073741832" for 0x40000008: the base 0x40000000 plus the bit for
    // Display.
    std::string options;
    std::string duration;
    std::string wave;
};

// One test searches the mode file for exactly this text and replaces it, so the tabs, the line
// ends and the order of the fields must match what the editor writes.
std::string SectionText(const Section& s) {
    return "\t<Notification : " + s.name + ">\r\n\t\t<Options : " + s.options +
           ">\r\n\t\t<Duration : " + s.duration + ">\r\n\t\t<Wave : " + s.wave + ">\r\n";
}

// The sections after the mode's own ones, before "<\Mode>".
void AddSections(int mode, const std::vector<Section>& sections) {
    std::string text = ModeText(mode);
    std::string added;
    // The sections keep the order of the vector, and with it their positions in the page's list.
    for (const Section& s : sections)
        added += SectionText(s);
    const std::size_t end = text.find("<\\Mode>");
    // An ASSERT in a void helper leaves only the helper. The calling test goes on, with the
    // failure recorded.
    ASSERT_NE(end, std::string::npos);
    text.insert(end, added);
    ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(mode), text));
}

// The mode without any section.
void DropSections(int mode) {
    std::string text = ModeText(mode);
    // The leading tab belongs to the search, so that the first section's indentation goes with it.
    // Everything from there up to the end of the mode is cut, so the mode must hold at least one
    // section.
    const std::size_t first = text.find("\t<Notification");
    const std::size_t end = text.find("<\\Mode>");
    ASSERT_NE(first, std::string::npos);
    text.erase(first, end - first);
    ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(mode), text));
}

// The saved section of that name: options, duration and wave as the phone gets them.
struct Stored {
    int options = 0;
    int duration = 0;
    std::wstring wave;
};
// The name is widened character by character, which suits the plain ASCII names used here. The
// read has to return 0; it is checked with EXPECT because an ASSERT cannot be used in a function
// that returns a value.
Stored StoredSection(int mode, const std::string& name) {
    SettingsFile file;
    file.Load(ModeFilePath(mode));
    Stored s;
    EXPECT_EQ(ReadNotificationSection(file, std::wstring(name.begin(), name.end()), s.options,
                                      s.duration, s.wave),
              0);
    return s;
}

// The five boxes as a word: S(ound) V(ibrate) F(lash) D(isplay) R(epeat), "." for unchecked.
std::string Boxes(const uitest::Listing& listing) {
    // A box whose listing carries no checked state counts as unchecked. Options of 0x4000001B,
    // that is 1 + 2 + 8 + 16 over the base, should read "SV.DR".
    std::string word;
    const char letters[] = {'S', 'V', 'F', 'D', 'R'};
    for (std::size_t i = 0; i < std::size(kBoxes); ++i)
        word += listing.Named(kBoxes[i]).checked.value_or(false) ? letters[i] : '.';
    return word;
}

std::vector<std::string> Items(const uitest::Listing& listing, const char* name) {
    return listing.Named(name).items;
}

// Each word is one argument of the program. The caller has to check the exit code, since nothing
// is asserted here.
mxbtest::RunResult Device(const std::vector<std::string>& words) {
    return mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), words);
}

// A test describes an editor session as a list of steps and hands it to OnPage. The steps mostly
// record what they see in variables of the test, and the expectations follow once the session is
// over.
class NotificationsPageTest : public EditorTest {
  protected:
    // The editor on the Notifications page, each step once the one before has run; the last one
    // must end the editor.
    static void OnPage(std::vector<std::function<void(HWND)>> steps) {
        // The page is chosen ahead of the caller's steps, so the first of them already finds it
        // showing. The vector is taken by value, so a caller's own list stays as it was.
        steps.insert(steps.begin(), [](HWND w) {
            Do(w, {"select", "category-selector", "Notifications"});
        });
        Edit(std::move(steps));
    }
    // Another mode chosen: the editor asks first when a change is unsaved.
    static std::function<void(HWND)> ChangeMode() {
        return [](HWND w) { Do(w, {"select", "mode-selector", "Loud"}); };
    }
    // Whether it asked; declined, so the editor goes on with the other mode either way.
    static std::function<void(HWND)> NoteQuestion(bool& asked) {
        // The flag is captured by reference and must outlive the session. The "Quit" button is
        // clicked only when the question is really there, so the same step serves both outcomes.
        return [&asked](HWND w) {
            asked = IsSavePrompt(List(w));
            if (asked)
                Do(w, {"click", "Quit"});
        };
    }
    static std::function<void(HWND)> Close() {
        return [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); };
    }
};

// All rows run in one editor session: each becomes a section of mode 3, is selected in turn and is
// listed. The rows are compared only after the editor has closed.
TEST_F(NotificationsPageTest, ShowsEachSectionsOptionsDurationAndWave) {
    // A sound of another letter case, so that the list is seen to lower-case the name and cut
    // its extension, and to begin after its first entry: "alarm" begins both alarm sounds.
    mxbtest::WriteHostFile(device.Root() / "Windows" / "Alarm2.WAV",
                           mxbtest::ReadHostFile(device.Root() / "Windows" / "alarm1.wav"));
    struct Case {
        const char* why;
        // The name is left empty in the table and is filled in when the sections are built.
        Section section;
        const char* boxes;
        // An unlisted duration leaves the list alone: 7 comes after the row with 60 and still
        // shows "60 minutes", and -5 comes after 20 and shows "20 minutes". The text "ten" shows
        // "No Limit", the same as 0. Moving a row can therefore change what its neighbour should
        // show.
        const char* duration;  // as the list shows it
        // Unlike the duration, a wave that finds no entry does not keep the previous one: the
        // empty wave follows a row showing alarm2 and shows alarm1. "n" begins both newmail and
        // notify and shows newmail, the earlier of the two.
        const char* sound;
    };
    // In this order: a duration that no entry stands for keeps the one the row before showed.
    const Case cases[] = {
        {"a captured kind's options, 0x40000008",
         {"", "1073741832", "10", "reminder"},
         "...D.",
         "10 minutes",
         "reminder"},
        {"0x4000001B: sound, vibrate, display and repeat, the wave in another case",
         {"", "1073741851", "0", "NOTIFY"},
         "SV.DR",
         "No Limit",
         "notify"},
        {"0x4000001F, every box", {"", "1073741855", "60", "beep"}, "SVFDR", "60 minutes", "beep"},
        {"7 minutes is no entry",
         {"", "1073741825", "7", "chimes"},
         "S....",
         "60 minutes",
         "chimes"},
        {"0x40000010: repeat alone",
         {"", "1073741840", "45", "voicemail"},
         "....R",
         "45 minutes",
         "voicemail"},
        {"0x4000000F: the four without repeat",
         {"", "1073741839", "5", "alarm1"},
         "SVFD.",
         "5 minutes",
         "alarm1"},
        {"0x40000020 lies past the repeat range; a wave that begins two sounds",
         {"", "1073741856", "20", "n"},
         ".....",
         "20 minutes",
         "newmail"},
        {"the base alone; the first sound is chosen only when no later one begins so",
         {"", "1073741824", "-5", "alarm1"},
         ".....",
         "20 minutes",
         "alarm1"},
        {"the second of two that begin with the wave",
         {"", "1073741833", "15", "alarm"},
         "S..D.",
         "15 minutes",
         "alarm2"},
        {"8 lacks the base; an empty wave", {"", "8", "30", ""}, ".....", "30 minutes", "alarm1"},
        {"0", {"", "0", "99999999999", "\\Windows\\notify.wav"}, ".....", "30 minutes", "alarm1"},
        {"-1", {"", "-1", "2147483648", "nothing"}, ".....", "30 minutes", "alarm1"},
        {"beyond an int", {"", "99999999999", "60", "beep"}, ".....", "60 minutes", "beep"},
        {"no number", {"", "loud", "ten", "beep"}, ".....", "No Limit", "beep"},
    };
    std::vector<Section> sections;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Section s = cases[i].section;
        // The number is padded to two digits, "Case 01" up to "Case 14", so that no name is the
        // beginning of another, as "Case 1" would be of "Case 10".
        s.name = "Case " + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
        sections.push_back(s);
    }
    AddSections(3, sections);
    // Taken after the sections were added, so that a difference at the end can only come from the
    // editor's session.
    const std::string before = ModeText(3);

    std::vector<uitest::Listing> shown;
    std::vector<std::function<void(HWND)>> steps;
    for (const Section& s : sections) {
        steps.push_back([name = s.name](HWND w) { Do(w, {"select", "notification", name}); });
        // Listing is a step of its own, so it runs once the selection before it has been carried
        // out. One listing is added per section, in the order of the table.
        steps.push_back([&shown](HWND w) { shown.push_back(List(w)); });
    }
    steps.push_back(Close());
    OnPage(steps);

    // The checks below index the listings by row, so a session that ended early has to stop the
    // test here.
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(Items(shown[0], "notification-sound"),
              (std::vector<std::string>{"alarm1", "alarm2", "beep", "chimes", "lowbatt", "newmail",
                                        "notify", "reminder", "voicemail"}));
    EXPECT_EQ(Items(shown[0], "notification-duration"),
              (std::vector<std::string>{"No Limit", "5 minutes", "10 minutes", "15 minutes",
                                        "20 minutes", "30 minutes", "45 minutes", "60 minutes"}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Boxes(shown[i]), c.boxes);
        EXPECT_EQ(shown[i].Named("notification-duration").text, c.duration);
        EXPECT_EQ(shown[i].Named("notification-sound").text, c.sound);
    }
    EXPECT_EQ(ModeText(3), before) << "showing a section writes nothing";
}

// Every row changes its own section in one shared session, followed by a single save. The result
// is checked twice: by value through the section reader, and as the text of the whole file.
TEST_F(NotificationsPageTest, EachChangeWritesTheSelectedSectionInPlace) {
    struct Step {
        const char* action;  // "click" or "select"
        const char* control;
        // Empty for a click, which needs no entry.
        const char* entry;
    };
    struct Case {
        const char* why;
        const char* storedDuration;
        std::vector<Step> steps;
        // The options, duration and wave expected in the file after the save.
        int options;
        int duration;
        const char* wave;
    };
    // The order matters for the stored 7 minutes: the row before it has just chosen "30 minutes",
    // the list stays there, and the click on Display then writes 30 along with the options. In the
    // row that taps Vibrate twice only Repeat is left, giving 0x40000010.
    const Case cases[] = {
        {"Display alone stores 1073741832",
         "15",
         {{"click", "notification-display", ""}},
         1073741832,
         15,
         "beep"},
        {"every box",
         "15",
         {{"click", "notification-play-sound", ""},
          {"click", "notification-vibrate", ""},
          {"click", "notification-flash", ""},
          {"click", "notification-display", ""},
          {"click", "notification-repeat", ""}},
         0x4000001F,
         15,
         "beep"},
        {"a box tapped twice is off again",
         "15",
         {{"click", "notification-vibrate", ""},
          {"click", "notification-repeat", ""},
          {"click", "notification-vibrate", ""}},
         0x40000010,
         15,
         "beep"},
        {"Play Sound and Flash for",
         "15",
         {{"click", "notification-play-sound", ""}, {"click", "notification-flash", ""}},
         0x40000005,
         15,
         "beep"},
        {"the duration list",
         "15",
         {{"select", "notification-duration", "30 minutes"}},
         0x40000000,
         30,
         "beep"},
        {"a stored 7 minutes keeps the list on the entry before, which the next write stores",
         "7",
         {{"click", "notification-display", ""}},
         0x40000008,
         30,
         "beep"},
        {"the sound list",
         "15",
         {{"select", "notification-sound", "chimes"}},
         0x40000000,
         15,
         "chimes"},
    };
    std::vector<Section> sections;
    // Every section starts with the base options, so no box is checked, and with the sound beep.
    // Whatever differs later must come from the row's own steps or from what the lists show.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        sections.push_back(
            {"Case 0" + std::to_string(i + 1), "1073741824", cases[i].storedDuration, "beep"});
    AddSections(3, sections);
    // Starts as the file before the session. The loop at the end swaps in each section's new text,
    // and the result must equal the saved file.
    std::string expected = ModeText(3);

    std::vector<std::function<void(HWND)>> steps;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        steps.push_back([name = sections[i].name](HWND w) {
            Do(w, {"select", "notification", name});
        });
        for (const Step& step : cases[i].steps)
            steps.push_back([step](HWND w) {
                // The action is a plain character pointer, so it is made a string to compare the
                // contents and not the addresses.
                if (std::string(step.action) == "click")
                    Do(w, {"click", step.control});
                else
                    Do(w, {"select", step.control, step.entry});
            });
    }
    // One save covers all rows, so each section's change has to survive the selection of the
    // sections after it.
    steps.push_back([](HWND w) { Do(w, {"click", "save"}); });
    steps.push_back([](HWND w) { Do(w, {"click", "quit"}); });
    OnPage(steps);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.why);
        const Stored s = StoredSection(3, sections[i].name);
        EXPECT_EQ(s.options, c.options);
        EXPECT_EQ(s.duration, c.duration);
        EXPECT_EQ(s.wave, std::wstring(c.wave, c.wave + std::strlen(c.wave)));
        const std::string old = SectionText(sections[i]);
        // The section names are unique, so the old text can be found only at its own section. If
        // it were missing, the replace below would throw, hence the ASSERT.
        const std::size_t at = expected.find(old);
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, old.size(),
                         SectionText({sections[i].name, std::to_string(c.options),
                                      std::to_string(c.duration), c.wave}));
    }
    EXPECT_EQ(ModeText(3), expected) << "each section changed where it stands, nothing else";
}

// Two sessions on the same mode, each ending with a change of mode to see whether the editor asks
// about saving: one only plays a sound, the other only selects a notification.
TEST_F(NotificationsPageTest, ChoosingANotificationIsAChangeAndPlayingItsSoundIsNone) {
    const std::string before = ModeText(3);
    // Marks the end of the journal before the session, so that a sound played earlier cannot
    // satisfy the check.
    const std::int64_t since = mxbtest::JournalEnd();
    // Starts as the opposite of what is expected, so that the test fails if the step that sets it
    // never runs.
    bool askedAfterPlaying = true;
    OnPage({
        [](HWND w) {
            // No notification is selected first, because that alone would count as a change. The
            // sound is that of the kind showing when the page opens.
            Do(w, {"click", "notification-play"});
        },
        ChangeMode(),
        NoteQuestion(askedAfterPlaying),
        Close(),
    });
    EXPECT_FALSE(askedAfterPlaying);
    // Playing is not waited for: the flag is SND_ASYNC.
    const std::vector<std::string> lines = mxbtest::JournalSince(since);
    // The whole line has to match, with the path in lower case and its backslashes doubled, as the
    // journal writes them.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "PlaySoundW \"\\\\windows\\\\lowbatt.wav\" 0x00000001"),
              lines.end())
        << "the first kind's sound, Low battery's";

    bool asked = false;
    OnPage({
        [](HWND w) {
            Do(w, {"select", "notification", "Reminders"});
        },
        ChangeMode(),
        NoteQuestion(asked),
        Close(),
    });
    EXPECT_TRUE(asked) << "selecting a notification and nothing else";
    EXPECT_EQ(ModeText(3), before) << "and declining saves nothing";
}

// The first session opens the mode and quits, to show that the missing kinds are listed but not
// stored. The second only saves, and the kinds are then read back from the file.
TEST_F(NotificationsPageTest, TheModeGetsTheKindsItLacksWhichOnlyASaveWrites) {
    DropSections(3);
    // A kind the phone gained after the modes were made.
    const std::string key =
        "HKCU\\ControlPanel\\Notifications\\{4D584200-0000-4000-8000-0000000000AA}";
    // The value with the empty name holds the text the page lists, and "Wave" holds the sound that
    // the new section takes over.
    ASSERT_EQ(Device({"reg", "set", key, "", "sz:Calendar alert"}).exitCode, 0);
    ASSERT_EQ(Device({"reg", "set", key, "Wave", "sz:chimes"}).exitCode, 0);
    const std::string before = ModeText(3);
    ASSERT_EQ(before.find("<Notification"), std::string::npos);

    uitest::Listing opened;
    OnPage({[&](HWND w) {
        opened = List(w);
        // Quitting is the last step and so must end the editor by itself, with no question about
        // the added sections.
        Do(w, {"click", "quit"});
    }});
    std::vector<std::string> listed = Items(opened, "notification");
    std::vector<std::string> expected = kPhoneKinds;
    expected.push_back("Calendar alert");
    // Both lists are sorted, so the test fixes which kinds are listed but not where the new one
    // stands.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected) << "every kind but Phone and Alarm";
    EXPECT_EQ(ModeText(3), before) << "the additions alone ask nothing and are not saved";

    // Nothing was stored by the first session, so this one adds the kinds again. No control is
    // touched before the save, which must write them all the same.
    OnPage({[](HWND w) { Do(w, {"click", "save"}); }, [](HWND w) { Do(w, {"click", "quit"}); }});
    const Stored added = StoredSection(3, "Calendar alert");
    // This is 0x40000008, so a newly captured kind has Display checked and nothing else.
    EXPECT_EQ(added.options, 1073741832);
    EXPECT_EQ(added.duration, 10);
    EXPECT_EQ(added.wave, L"chimes") << "the phone's sound for it";
    SettingsFile saved;
    saved.Load(ModeFilePath(3));
    // The seven of kPhoneKinds and "Calendar alert".
    EXPECT_EQ(saved.CountNotifications(), 8);
}

// One session goes from Normal to Loud to Soft. The first move leaves a position that Loud does
// not have, the second one that Soft does have.
TEST_F(NotificationsPageTest, TheShownPositionStaysFromModeToModeOrFallsBackToTheFirst) {
    // Normal with two more sections than the others; Soft's fifth section set apart.
    AddSections(
        3, {{"Extra one", "1073741825", "5", "beep"}, {"Extra two", "1073741826", "5", "beep"}});
    SettingsFile soft;
    ASSERT_TRUE(soft.Load(ModeFilePath(5)));
    // "Missed call" is at index 3, counted from 0. Its values differ from those given to Loud's
    // first section, so the listing shows which mode's section is on the page.
    WriteNotificationSection(soft, L"Missed call", 0x4000001F, 45, L"chimes");
    ASSERT_TRUE(soft.Save());
    SettingsFile loud;
    ASSERT_TRUE(loud.Load(ModeFilePath(4)));
    // Loud's first section gets values of its own, Flash alone with 60 minutes and notify, so that
    // a fallback that moved the selection but left the old settings showing would be noticed.
    WriteNotificationSection(loud, L"Low battery", 0x40000004, 60, L"notify");
    ASSERT_TRUE(loud.Save());

    uitest::Listing onLoud, onSoft;
    // Unlike NoteQuestion, this step insists on the question. The ASSERT leaves only this step,
    // before the click on a button that would not be there.
    auto decline = [](HWND w) {
        ASSERT_TRUE(IsSavePrompt(List(w))) << "choosing a notification was a change";
        Do(w, {"click", "Quit"});
    };
    OnPage({
        [](HWND w) {
            // The ninth section, index 8: the seven kinds of the phone come first, then the two
            // extra ones.
            Do(w, {"select", "notification", "Extra two"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Loud"});
        },
        decline,
        [&](HWND w) {
            // Listed before the next selection, since that replaces the position under test. "#3"
            // selects by index, counted from 0, which is the position Soft is expected to keep.
            onLoud = List(w);
            Do(w, {"select", "notification", "#3"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Soft"});
        },
        decline,
        [&](HWND w) {
            onSoft = List(w);
            SendMessageW(w, WM_CLOSE, 0, 0);
        },
    });
    EXPECT_EQ(onLoud.Named("notification").selected, 0) << "Loud has no ninth section";
    EXPECT_EQ(onLoud.Named("notification").text, "Low battery");
    EXPECT_EQ(Boxes(onLoud), "..F..") << "and the first one's settings show";
    EXPECT_EQ(onLoud.Named("notification-duration").text, "60 minutes");
    EXPECT_EQ(onLoud.Named("notification-sound").text, "notify");
    EXPECT_EQ(onSoft.Named("notification").selected, 3);
    EXPECT_EQ(onSoft.Named("notification").text, "Missed call");
    EXPECT_EQ(Boxes(onSoft), "SVFDR");
    EXPECT_EQ(onSoft.Named("notification-duration").text, "45 minutes");
    EXPECT_EQ(onSoft.Named("notification-sound").text, "chimes");
}

// The first session works the controls with no section and no sound at all. The second has one
// section but still no sounds, to show what a change then stores as the wave.
TEST_F(NotificationsPageTest, APhoneWithoutKindsOrSoundsLeavesItsListsEmpty) {
    ASSERT_EQ(Device({"reg", "delete", "HKCU\\ControlPanel\\Notifications"}).exitCode, 0);
    for (const auto& file : std::filesystem::directory_iterator(device.Root() / "Windows"))
        if (file.path().extension() == ".wav")
            std::filesystem::remove(file.path());

    // A mode without sections: nothing to show, and the boxes write nothing.
    DropSections(3);
    const std::string bare = ModeText(3);
    const std::int64_t since = mxbtest::JournalEnd();
    uitest::Listing opened;
    bool asked = true;
    OnPage({
        [&](HWND w) {
            opened = List(w);
            // This and the next two steps use a box, the duration list and the play button while
            // nothing is selected. None of them may store anything, make the editor ask, or play a
            // sound.
            Do(w, {"click", "notification-display"});
        },
        [](HWND w) {
            Do(w, {"select", "notification-duration", "5 minutes"});
        },
        [](HWND w) {
            Do(w, {"click", "notification-play"});
        },
        ChangeMode(),
        NoteQuestion(asked),
        Close(),
    });
    EXPECT_TRUE(Items(opened, "notification").empty());
    EXPECT_EQ(opened.Named("notification").selected, -1);
    EXPECT_TRUE(Items(opened, "notification-sound").empty());
    EXPECT_EQ(Boxes(opened), ".....");
    EXPECT_FALSE(asked) << "no section, so nothing stored";
    EXPECT_EQ(ModeText(3), bare);
    // Searching backwards from position 0 can match only at the start of the line, so a result of
    // 0 means that the line is a PlaySoundW call.
    for (const std::string& line : mxbtest::JournalSince(since))
        EXPECT_NE(line.rfind("PlaySoundW", 0), 0u) << "no sound to play: " << line;

    // Sections of its own: a change writes an empty wave.
    AddSections(3, {{"Kept kind", "1073741832", "10", "reminder"}});
    OnPage({
        [](HWND w) {
            // The section is the only one and shows as soon as the page opens, so it needs no
            // selection.
            Do(w, {"click", "notification-vibrate"});
        },
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    const Stored kept = StoredSection(3, "Kept kind");
    // Display, 8, was stored already and Vibrate adds 2, which makes 0x4000000A.
    EXPECT_EQ(kept.options, 0x4000000A);
    EXPECT_EQ(kept.duration, 10);
    // The section was stored with "reminder". Changing a box writes the wave as well, taken from a
    // sound list that is empty, so the old name is gone.
    EXPECT_EQ(kept.wave, L"");
}

}  // namespace
