// The pages whose settings the phone gets (notifications, system sounds, backlight, power) as a
// person reaches them: the program started with "Tools", "Configure", every step through
// mxbdevice ui, and what the editor saved applied to the phone when the tools window closes.
#include <gtest/gtest.h>

#include "core/ModeFiles.h"
#include "core/NotificationSections.h"
#include "platform/base/Text.h"
#include "support/ProgramFiles.h"
#include "ui/WindowTesting.h"

namespace {

// The New e-mail notification as the phone itself keeps it, with the values Options, Duration and
// Wave. The test reads it before and after the edit to see that the settings got past the mode
// file.
const char* const kNewMailKey =
    "HKCU\\ControlPanel\\Notifications\\{4D584200-0000-4000-8000-000000000002}";

class DevicePagesEndToEndTest : public ::testing::Test {
  protected:
    // The profile is a parameter so that a derived fixture can run the same helpers on another
    // phone; the default is a plain profile.
    explicit DevicePagesEndToEndTest(const platform::DeviceProfile& profile = {})
        : device(profile) {}
    mxbtest::TempDevice device;
    // Declared after device and so destroyed before it: the device still exists while the runs are
    // being cleaned up.
    uitest::ProgramRuns runs;
    void SetUp() override { mxbtest::PrepareProgramFiles(); }

    // Returns the process id that QuitBoth needs to wait for the end. It checks with EXPECT
    // because the ASSERT macros can only be used in functions that return void.
    long OpenTools() {
        const long pid = runs.Start({L"Tools"});
        EXPECT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        return pid;
    }
    // The editor has the same title as the tools window, so it is recognised by the count going
    // from one to two. A failed ASSERT here leaves only this helper, and the test goes on.
    static void Configure() {
        Click("configure");
        ASSERT_TRUE(Windows(2)) << "the editor over the tools window";
    }
    // The editor closed with its Quit (nothing left to ask), then the tools window, which
    // applies the current mode as it closes.
    void QuitBoth(long tools) {
        // The wait between the two clicks matters: both windows have the same title, so the second
        // click must not be sent before the editor has gone. If there were unsaved changes, the
        // question would keep the count from reaching 1.
        Click("quit");
        ASSERT_TRUE(Windows(1));
        Click("Quit");
        ASSERT_TRUE(runs.WaitForEnd(tools));
    }
    // Polls until the count is exact, since the windows belong to another process and open and
    // close in their own time.
    static bool Windows(int count) {
        return mxbtest::WaitFor(
            [count] { return uitest::CountWindowsTitled(L"MXBTools") == count; });
    }
    static std::string Do(const std::vector<std::string>& words) {
        mxbtest::RunResult r = uitest::Ui(words);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    static void Select(const std::string& control, const std::string& entry) {
        Do({"select", "MXBTools", control, entry});
    }
    static void Click(const std::string& control) { Do({"click", "MXBTools", control}); }
    // Every window of the program is titled MXBTools, so the tests count on getting the topmost
    // one: the question, the editor or the tools window.
    static uitest::Listing Top() { return uitest::UiList("MXBTools"); }
    // Gives only the output; the exit code is not checked, so a failed command shows up as text
    // that the caller does not find.
    static std::string Tool(const std::vector<std::string>& words) {
        return mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), words).out;
    }
    // A value of the mode file as the editor's save, run from its window's loop, leaves it.
    static void ExpectSaved(int mode, const wchar_t* key, const std::wstring& value) {
        EXPECT_TRUE(mxbtest::WaitFor([&] {
            return mxbtest::FileValue(ModeFilePath(mode), key) == value;
        })) << platform::ToUtf8(key)
            << " is " << platform::ToUtf8(mxbtest::FileValue(ModeFilePath(mode), key));
    }
    // From the first place where start occurs to the end of that line, or "" if it is not there.
    // On a last line without a line feed, substr stops at the end of the text.
    static std::string Line(const std::string& text, const std::string& start) {
        const std::size_t at = text.find(start);
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }
};

TEST_F(DevicePagesEndToEndTest, NotificationAndSystemSoundEditsReachThePhone) {
    // Mute, made current, with its New e-mail sound, vibration and repeat for half an hour.
    SettingsFile mute;
    ASSERT_TRUE(mute.Load(ModeFilePath(1)));
    WriteNotificationSection(mute, L"New e-mail", 0x40000013, 30, L"newmail");
    ASSERT_TRUE(mute.Save());
    // The run is waited for, so that Mute is the current mode before the registry is read. It also
    // makes the editor open on Mute and the tools window apply Mute when it closes.
    ASSERT_TRUE(runs.WaitForEnd(runs.Start({L"SetMode", L"1"})));
    EXPECT_NE(Tool({"reg", "get", kNewMailKey}).find("\"Options\"=dword:40000013"),
              std::string::npos);

    const long tools = OpenTools();
    Configure();
    EXPECT_EQ(Top().Named("mode-selector").text, "Mute");
    Select("category-selector", "Notifications");
    // Choosing a notification, and nothing else, is a change that Quit asks about.
    Select("notification", "New e-mail");
    Click("quit");
    // Three windows: the tools, the editor and the question.
    ASSERT_TRUE(Windows(3)) << "the question";
    EXPECT_EQ(Top().Named("message").text, "You changed a setting. Would you like to save ?");
    Click("Quit");
    ASSERT_TRUE(Windows(1)) << "declined: the editor closed, nothing saved";

    Configure();
    Select("category-selector", "Notifications");
    Select("notification", "New e-mail");
    uitest::Listing page = Top();
    EXPECT_EQ(page.Named("notification-play-sound").checked, std::optional<bool>(true));
    EXPECT_EQ(page.Named("notification-duration").text, "30 minutes");
    // One click turns each box over: sound, vibration and repeat go off and display goes on, which
    // takes the options from 0x40000013 to 0x40000008.
    for (const char* box : {"notification-play-sound", "notification-vibrate",
                            "notification-repeat", "notification-display"})
        Click(box);
    Select("notification-duration", "10 minutes");
    Select("category-selector", "Sounds");
    // Programs has to come first, because the notifications box is disabled while programs is off.
    // The third click turns programs off again.
    for (const char* box : {"sound-programs", "sound-notifications", "sound-programs"})
        Click(box);
    Click("save");
    // Programs off took notifications with it.
    ExpectSaved(1, L"Sound", L"0");
    // All three boxes are turned on, then programs off clears and disables notifications. Events
    // alone is left, which is saved as 4.
    for (const char* box : {"sound-events", "sound-programs", "sound-notifications"})
        Click(box);
    page = Top();
    EXPECT_EQ(page.Named("sound-notifications").checked, std::optional<bool>(true));
    Click("sound-programs");
    page = Top();
    EXPECT_EQ(page.Named("sound-notifications").checked, std::optional<bool>(false));
    EXPECT_FALSE(page.Named("sound-notifications").enabled);
    Click("save");
    ExpectSaved(1, L"Sound", L"4");
    SettingsFile saved;
    saved.Load(ModeFilePath(1));
    int options = 0, duration = 0;
    std::wstring wave;
    ReadNotificationSection(saved, L"New e-mail", options, duration, wave);
    // 1073741832 is 0x40000008, the same value that the registry must show once the tools window
    // has closed.
    EXPECT_EQ(options, 1073741832) << "Display alone";
    EXPECT_EQ(duration, 10);
    QuitBoth(tools);

    // Read only after both windows have closed, since closing the tools window is what applies the
    // mode. The duration is in hexadecimal, 0a for 10 minutes, and the wave name stays although
    // its sound is now off.
    const std::string mail = Tool({"reg", "get", kNewMailKey});
    EXPECT_NE(mail.find("\"Options\"=dword:40000008"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\"Duration\"=dword:0000000a"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\"Wave\"=\"newmail\""), std::string::npos) << mail;
    EXPECT_EQ(Line(Tool({"status"}), "Sound mask"), "Sound mask                  4");
}

TEST_F(DevicePagesEndToEndTest, BacklightAndSuspendTimeOutsReachThePhone) {
    const long tools = OpenTools();
    Configure();
    // Goes through all the modes before anything is edited, so the later check that only two
    // windows are open shows that looking at a mode is not taken for a change.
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
    // With its box unchecked, the chosen 30 seconds are kept under a key of their own while
    // BatteryTimeout itself becomes 0. That is why the status below says "never (not used)" for
    // the battery.
    ExpectSaved(3, L"BatteryTimeoutUncheckedBatt", L"30");
    ExpectSaved(3, L"BatteryTimeout", L"0");
    QuitBoth(tools);

    const std::string status = Tool({"status"});
    EXPECT_EQ(Line(status, "Backlight on battery"),
              "Backlight on battery        light on, brightness 7, time-out never (not used), on "
              "at a tap yes");
    EXPECT_EQ(
        Line(status, "Backlight on power"),
        "Backlight on power          light on, brightness 7, time-out 120 s, on at a tap yes");
    // The page counts in minutes and the phone in seconds: 4 becomes 240 and 10 becomes 600.
    EXPECT_EQ(Line(status, "Suspend time-out"),
              "Suspend time-out            battery 240 s, external power 600 s");
}

// A phone of the wiz family, of the profile that `mxbdevice init --model "HTC Wizard"` makes.
platform::DeviceProfile WizProfile() {
    // Only the model differs from the default profile, so what the test sees differently comes
    // from the model alone.
    platform::DeviceProfile profile;
    profile.model = "HTC Wizard";
    return profile;
}

class WizPhoneEndToEndTest : public DevicePagesEndToEndTest {
  protected:
    WizPhoneEndToEndTest() : DevicePagesEndToEndTest(WizProfile()) {}
};

TEST_F(WizPhoneEndToEndTest, OffersSixBrightnessLevels) {
    EXPECT_NE(Tool({"reg", "get", "HKCU\\System", "ModelID"}).find("HTC Wizard"),
              std::string::npos);
    // Stored before the editor starts and outside the six levels 0 to 5, so the list has no entry
    // to select for it.
    mxbtest::SetModeValue(4, L"ACBrightness", L"8");
    const long tools = OpenTools();
    Configure();
    Select("mode-selector", "Loud");
    const uitest::Listing editor = Top();
    const std::vector<std::string> six = {"0", "1", "2", "3", "4", "5"};
    EXPECT_EQ(editor.Named("battery-brightness").items, six);
    EXPECT_EQ(editor.Named("ac-brightness").items, six);
    EXPECT_EQ(editor.Named("ac-brightness").selected, -1) << "8 is no level of this phone";
    QuitBoth(tools);
    // Nothing was chosen in the list, so opening the mode and quitting must not replace the 8 with
    // a level that the phone does have.
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(4), L"ACBrightness"), L"8") << "kept as stored";
}

}  // namespace
