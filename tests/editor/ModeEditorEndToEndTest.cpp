// The mode editor as a person reaches it: the program started with "Tools", "Configure", and
// every step through mxbdevice ui; what the editor saved reaches the phone when the tools
// window closes (volumes and ring, notifications, system sounds, backlight and suspend
// time-outs). The SIM code typed there shows nowhere in clear. A wiz phone has fewer
// brightness levels.
#include <gtest/gtest.h>

#include "core/ModeFiles.h"
#include "core/NotificationSections.h"
#include "core/SimCode.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"

using namespace core;

namespace {

// Runs the built program as a separate process and operates its windows from outside, so a test
// learns of progress only by waiting for window counts, file values or the process's end. The
// usual path is to prepare mode files, call OpenEditor, make edits through Select and Click, save,
// then close both windows with QuitBoth. Only then is the current mode applied, so status and
// registry are read after that for the results. The tools window, the editor and its question
// share one title, hence the counts 1, 2 and 3 between steps.
class ModeEditorEndToEndTest : public ::testing::Test {
  protected:
    // The default argument lets the test framework construct the fixture without arguments, while
    // a derived fixture can hand in another phone's profile.
    explicit ModeEditorEndToEndTest(const platform::DeviceProfile& profile = {})
        : device(profile) {}
    mxbtest::TempDevice device;
    // Declared after the device and so destroyed before it: the runs are gone before the device
    // they ran on.
    uitest::ProgramRuns runs;
    void SetUp() override { mxbtest::PrepareProgramFiles(); }

    // Returns the process id of the tools program, not of the editor window, for WaitForEnd. The
    // checks are EXPECT because an ASSERT cannot stand in a function that returns a value.
    long OpenEditor() {
        const long pid = runs.Start({L"Tools"});
        EXPECT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        Do({"click", "MXBTools", "configure"});
        EXPECT_TRUE(Windows(2)) << "the editor over the tools window";
        return pid;
    }
    // Waits until exactly this many windows carry the title, and gives false if that does not
    // happen in time. Tests assert it between steps so that the next request meets the intended
    // window.
    static bool Windows(int count) {
        return mxbtest::WaitFor(
            [count] { return uitest::CountWindowsTitled(L"MXBTools") == count; });
    }
    // A request of mxbdevice ui, which must be granted; its answer.
    static std::string Do(const std::vector<std::string>& words) {
        mxbtest::RunResult r = uitest::Ui(words);
        // A refused request fails the test with the tool's error text, but the steps after it
        // still run.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    static void Select(const std::string& control, const std::string& entry) {
        Do({"select", "MXBTools", control, entry});
    }
    // Control names differ by case: "save" and "quit" are the editor's buttons, "Save" and "Quit"
    // the question's, and the tools window's button is "Quit" too.
    static void Click(const std::string& control) { Do({"click", "MXBTools", control}); }
    static uitest::Listing Top() { return uitest::UiList("MXBTools"); }
    // Gives only the standard output; the exit code is not looked at, so a failure shows as text
    // that the caller does not find.
    static std::string Tool(const std::vector<std::string>& words) {
        return mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), words).out;
    }
    static std::string Status() { return Tool({"status"}); }
    // The line of a status that begins so.
    static std::string Line(const std::string& text, const std::string& start) {
        // Cuts from the first match up to the newline. Without a newline the length becomes very
        // large and substr stops at the end of the text. An absent start gives an empty string,
        // which fails a comparison with an expected line.
        const std::size_t at = text.find(start);
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }
    // A value of the mode file as the editor's save, run from its window's loop, leaves it.
    static void ExpectSaved(int mode, const wchar_t* key, const std::wstring& value) {
        // On a time-out the message reads the value once more, so the failure names what the file
        // really held.
        EXPECT_TRUE(mxbtest::WaitFor([&] {
            return mxbtest::FileValue(ModeFilePath(mode), key) == value;
        })) << platform::ToUtf8(key)
            << " is " << platform::ToUtf8(mxbtest::FileValue(ModeFilePath(mode), key));
    }
    // The editor closed with its Quit (nothing left to ask), then the tools window, which
    // applies the current mode as it closes.
    void QuitBoth(long tools) {
        // With an unsaved change, this click would bring up the question and the count would not
        // fall to 1. The editor has to go first, since the tools window's Quit is the one that
        // applies the mode.
        Click("quit");
        ASSERT_TRUE(Windows(1));
        Click("Quit");
        ASSERT_TRUE(runs.WaitForEnd(tools));
    }
};

// Two pages of Normal are edited before the mode changes, so one save must carry both edits into
// mode 3's file although the selector is already moving to Loud.
TEST_F(ModeEditorEndToEndTest, AnEditSavedOnAModeChangeReachesThePhoneWhenToolsCloses) {
    // Normal's phone volume set apart from the phone's, so the applied level shows.
    mxbtest::SetModeValue(3, L"Phone Volume", L"2");
    const long pid = OpenEditor();
    uitest::Listing editor = Top();
    EXPECT_EQ(editor.Named("mode-selector").text, "Normal") << "DefaultMode 3";

    Select("phone-volume", "04");
    Select("category-selector", "Phone");
    Select("ring-mode", "Vibrate");
    Select("mode-selector", "Loud");
    ASSERT_TRUE(Windows(3)) << "the question";
    EXPECT_EQ(Top().Named("message").text, "You changed a setting. Would you like to save ?");
    Click("Save");
    // Back to two windows means that the question has closed; the listing after it must show
    // Loud's values and not the edited ones.
    ASSERT_TRUE(Windows(2));
    editor = Top();
    EXPECT_EQ(editor.Named("mode-selector").text, "Loud");
    EXPECT_EQ(editor.Named("ring-mode").text, "Vibrate And Ring") << "Loud's own ring mode";
    // The entry "04" is stored as 4, without the leading zero, and status later reports it as
    // level 4.
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(3), L"Phone Volume"), L"4");
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(3), L"Ring Mode"), L"av3w3r");

    Click("quit");  // saved: nothing to ask
    ASSERT_TRUE(Windows(1));
    Click("Quit");
    ASSERT_TRUE(runs.WaitForEnd(pid));
    const std::string status = Status();
    // Loud was the mode last shown, yet mode 3 stays current: choosing a mode in the editor does
    // not make it the phone's mode.
    EXPECT_NE(status.find("Current mode                3"), std::string::npos) << status;
    EXPECT_NE(status.find("Phone volume                level 4"), std::string::npos) << status;
    EXPECT_NE(status.find("Ring script                 \"av3w3r\""), std::string::npos) << status;
}

TEST_F(ModeEditorEndToEndTest, TheSimCodeIsNeverShownJournalledOrListedInClear) {
    const long pid = OpenEditor();
    Select("category-selector", "Phone");
    // The field is disabled until its box is checked, so this click has to come before the typing.
    Click("sim-code-box");
    Do({"type", "MXBTools", "sim-code", "24681357"});
    // Saved before the mode changes below; otherwise the first of them would bring up the
    // question.
    Click("save");
    // Loaded again: the field gets the unsealed code from the program.
    Select("mode-selector", "Loud");
    Select("mode-selector", "Normal");
    // Both listings are taken while the editor is open and the field is filled, as its window is
    // gone after Quit.
    const std::string listed = Do({"list", "MXBTools"});
    const std::string windows = mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"windows"}).out;
    Click("quit");
    ASSERT_TRUE(Windows(1));
    Click("Quit");
    ASSERT_TRUE(runs.WaitForEnd(pid));

    const std::string code = "24681357";
    // Unsealing the stored value proves that the code was saved at all. Without this, the searches
    // below would also succeed on a file that never received it.
    EXPECT_EQ(UnsealSimCode(mxbtest::FileValue(ModeFilePath(3), L"Sim Code")), L"24681357");
    EXPECT_EQ(platform::ReadDeviceFile(ModeFilePath(3)).value_or("").find(code), std::string::npos)
        << "the mode file";
    // Eight stars for the eight digits: the field is listed as filled, but masked.
    EXPECT_NE(listed.find("name=sim-code kind=edit text=\"********\""), std::string::npos)
        << listed;
    EXPECT_EQ(listed.find(code), std::string::npos) << "automation";
    EXPECT_EQ(windows.find(code), std::string::npos) << "the device's window list";
    // Read after the program has ended, so what it journalled while closing is searched too.
    const std::string journal = mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"journal"}).out;
    EXPECT_EQ(journal.find(code), std::string::npos) << "the journal";
    EXPECT_EQ(Status().find(code), std::string::npos);
}

TEST_F(ModeEditorEndToEndTest, NotificationAndSystemSoundEditsReachThePhone) {
    const std::string newMail =
        "HKCU\\ControlPanel\\Notifications\\{4D584200-0000-4000-8000-000000000002}";
    // Mute, made current, with its New e-mail sound, vibration and repeat for half an hour.
    SettingsFile mute;
    ASSERT_TRUE(mute.Load(ModeFilePath(1)));
    // Written before any program starts, so that SetMode below puts these options into the
    // registry and the editor later loads them.
    WriteNotificationSection(mute, L"New e-mail", 0x40000013, 30, L"newmail");
    ASSERT_TRUE(mute.Save());
    ASSERT_TRUE(runs.WaitForEnd(runs.Start({L"SetMode", L"1"})));
    EXPECT_NE(Tool({"reg", "get", newMail}).find("\"Options\"=dword:40000013"), std::string::npos);

    const long tools = OpenEditor();
    EXPECT_EQ(Top().Named("mode-selector").text, "Mute");
    Select("category-selector", "Notifications");
    // Choosing a notification, and nothing else, is a change that Quit asks about.
    Select("notification", "New e-mail");
    Click("quit");
    ASSERT_TRUE(Windows(3)) << "the question";
    EXPECT_EQ(Top().Named("message").text, "You changed a setting. Would you like to save ?");
    Click("Quit");
    ASSERT_TRUE(Windows(1)) << "declined: the editor closed, nothing saved";

    // The tools window is still open, so its button is clicked again; OpenEditor would start a
    // second program.
    Click("configure");
    ASSERT_TRUE(Windows(2));
    Select("category-selector", "Notifications");
    Select("notification", "New e-mail");
    uitest::Listing page = Top();
    EXPECT_EQ(page.Named("notification-play-sound").checked, std::optional<bool>(true));
    EXPECT_EQ(page.Named("notification-duration").text, "30 minutes");
    // Each click turns a box over. The first three were checked and Display was not, so 0x40000013
    // loses its three low bits and gains 8, which makes 0x40000008, or 1073741832.
    for (const char* box : {"notification-play-sound", "notification-vibrate",
                            "notification-repeat", "notification-display"})
        Click(box);
    Select("notification-duration", "10 minutes");
    Select("category-selector", "Sounds");
    // Programs on, notifications on, programs off again.
    for (const char* box : {"sound-programs", "sound-notifications", "sound-programs"})
        Click(box);
    Click("save");
    // Programs off took notifications with it.
    ExpectSaved(1, L"Sound", L"0");
    for (const char* box : {"sound-events", "sound-programs", "sound-notifications"})
        Click(box);
    page = Top();
    EXPECT_EQ(page.Named("sound-notifications").checked, std::optional<bool>(true));
    // Unchecking programs must both uncheck and disable notifications. Events alone stays checked,
    // which is the 4 saved below.
    Click("sound-programs");
    page = Top();
    EXPECT_EQ(page.Named("sound-notifications").checked, std::optional<bool>(false));
    EXPECT_FALSE(page.Named("sound-notifications").enabled);
    Click("save");
    ExpectSaved(1, L"Sound", L"4");
    // The wait above has seen the second save in the file, so the notification section can be read
    // once, without polling.
    SettingsFile saved;
    saved.Load(ModeFilePath(1));
    int options = 0, duration = 0;
    std::wstring wave;
    ReadNotificationSection(saved, L"New e-mail", options, duration, wave);
    EXPECT_EQ(options, 1073741832) << "Display alone";
    EXPECT_EQ(duration, 10);
    QuitBoth(tools);

    const std::string mail = Tool({"reg", "get", newMail});
    EXPECT_NE(mail.find("\"Options\"=dword:40000008"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\"Duration\"=dword:0000000a"), std::string::npos) << mail;
    // The sound's name stays although its box was unchecked; only the option bits change.
    EXPECT_NE(mail.find("\"Wave\"=\"newmail\""), std::string::npos) << mail;
    EXPECT_EQ(Line(Tool({"status"}), "Sound mask"), "Sound mask                  4");
}

TEST_F(ModeEditorEndToEndTest, BacklightAndSuspendTimeOutsReachThePhone) {
    const long tools = OpenEditor();
    // Going through all five modes without an edit also shows that filling the lists does not set
    // the change flag: a question would block the next selection.
    for (const char* mode : {"Mute", "Quiet", "Normal", "Loud", "Soft"}) {
        SCOPED_TRACE(mode);
        Select("mode-selector", mode);
        const uitest::Listing editor = Top();
        EXPECT_EQ(editor.Named("battery-timeout").text, "4 min");
        EXPECT_EQ(editor.Named("ac-timeout").text, "4 min");
        EXPECT_EQ(editor.Named("suspend-battery").text, "2");
        EXPECT_EQ(editor.Named("suspend-ac").text, "5");
    }
    Select("mode-selector", "Normal");
    EXPECT_EQ(uitest::CountWindowsTitled(L"MXBTools"), 2) << "showing modes asks nothing";

    Select("category-selector", "Backlight Battery");
    Click("battery-timeout-box");
    EXPECT_FALSE(Top().Named("battery-timeout").enabled);
    // Shown again, the list can be used while its box stays unchecked.
    Select("category-selector", "Volumes");
    Select("category-selector", "Backlight Battery");
    Select("battery-timeout", "30 sec");
    Select("category-selector", "Backlight Power");
    Select("ac-timeout", "2 min");
    Select("category-selector", "Power");
    Select("suspend-battery", "4");
    Select("suspend-ac", "10");
    Click("save");
    // With the box unchecked, the chosen 30 seconds go under a key of their own and BatteryTimeout
    // becomes 0, which status reports as never.
    ExpectSaved(3, L"BatteryTimeoutUncheckedBatt", L"30");
    ExpectSaved(3, L"BatteryTimeout", L"0");
    QuitBoth(tools);

    const std::string status = Tool({"status"});
    EXPECT_EQ(Line(status, "Backlight on battery"),
              "Backlight on battery        light on, brightness 7, time-out never (not used), on "
              "at a tap yes");
    // The editor's "2 min" arrives as 120 seconds, and below, the suspend entries 4 and 10 as 240
    // and 600 seconds.
    EXPECT_EQ(
        Line(status, "Backlight on power"),
        "Backlight on power          light on, brightness 7, time-out 120 s, on at a tap yes");
    EXPECT_EQ(Line(status, "Suspend time-out"),
              "Suspend time-out            battery 240 s, external power 600 s");
}

// A phone of the wiz family, of the profile that `mxbdevice init --model "HTC Wizard"` makes.
platform::DeviceProfile WizProfile() {
    platform::DeviceProfile profile;
    // Only the model differs; the profile's other fields keep their defaults.
    profile.model = "HTC Wizard";
    return profile;
}

// The profile goes through the base constructor because the device is built there, before SetUp
// runs. The base fixture's tests are not repeated on this phone.
class WizPhoneEndToEndTest : public ModeEditorEndToEndTest {
  protected:
    WizPhoneEndToEndTest() : ModeEditorEndToEndTest(WizProfile()) {}
};

TEST_F(WizPhoneEndToEndTest, OffersSixBrightnessLevels) {
    EXPECT_NE(Tool({"reg", "get", "HKCU\\System", "ModelID"}).find("HTC Wizard"),
              std::string::npos);
    // 8 lies outside this phone's levels 0 to 5, as a mode file made for another phone might have
    // it.
    mxbtest::SetModeValue(4, L"ACBrightness", L"8");
    const long tools = OpenEditor();
    Select("mode-selector", "Loud");
    const uitest::Listing editor = Top();
    const std::vector<std::string> six = {"0", "1", "2", "3", "4", "5"};
    EXPECT_EQ(editor.Named("battery-brightness").items, six);
    EXPECT_EQ(editor.Named("ac-brightness").items, six);
    EXPECT_EQ(editor.Named("ac-brightness").selected, -1) << "8 is no level of this phone";
    // Loud was only looked at, so the editor closes without a question and the 8 must survive.
    QuitBoth(tools);
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(4), L"ACBrightness"), L"8") << "kept as stored";
}

}  // namespace
