// The mode editor as a person reaches it: the program started with "Tools", "Configure", and
// every step through mxbdevice ui; what the editor saved reaches the phone when the tools
// window closes. The SIM code typed there shows nowhere in clear.
#include <gtest/gtest.h>

#include "core/ModeFiles.h"
#include "core/SimCode.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/ProgramFiles.h"
#include "ui/WindowTesting.h"

namespace {

class ModeEditorEndToEndTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    uitest::ProgramRuns runs;
    void SetUp() override { mxbtest::PrepareProgramFiles(); }

    long OpenEditor() {
        const long pid = runs.Start({L"Tools"});
        EXPECT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        Do({"click", "MXBTools", "configure"});
        EXPECT_TRUE(Windows(2)) << "the editor over the tools window";
        return pid;
    }
    static bool Windows(int count) {
        return mxbtest::WaitFor(
            [count] { return uitest::CountWindowsTitled(L"MXBTools") == count; });
    }
    // A request of mxbdevice ui, which must be granted; its answer.
    static std::string Do(const std::vector<std::string>& words) {
        mxbtest::RunResult r = uitest::Ui(words);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    static void Select(const std::string& control, const std::string& entry) {
        Do({"select", "MXBTools", control, entry});
    }
    static void Click(const std::string& control) { Do({"click", "MXBTools", control}); }
    static uitest::Listing Top() { return uitest::UiList("MXBTools"); }
    static std::string Status() {
        return mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"status"}).out;
    }
};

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
    ASSERT_TRUE(Windows(2));
    editor = Top();
    EXPECT_EQ(editor.Named("mode-selector").text, "Loud");
    EXPECT_EQ(editor.Named("ring-mode").text, "Vibrate And Ring") << "Loud's own ring mode";
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(3), L"Phone Volume"), L"4");
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(3), L"Ring Mode"), L"av3w3r");

    Click("quit");  // saved: nothing to ask
    ASSERT_TRUE(Windows(1));
    Click("Quit");
    ASSERT_TRUE(runs.WaitForEnd(pid));
    const std::string status = Status();
    EXPECT_NE(status.find("Current mode                3"), std::string::npos) << status;
    EXPECT_NE(status.find("Phone volume                level 4"), std::string::npos) << status;
    EXPECT_NE(status.find("Ring script                 \"av3w3r\""), std::string::npos) << status;
}

TEST_F(ModeEditorEndToEndTest, TheSimCodeIsNeverShownJournalledOrListedInClear) {
    const long pid = OpenEditor();
    Select("category-selector", "Phone");
    Click("sim-code-box");
    Do({"type", "MXBTools", "sim-code", "24681357"});
    Click("save");
    // Loaded again: the field gets the unsealed code from the program.
    Select("mode-selector", "Loud");
    Select("mode-selector", "Normal");
    const std::string listed = Do({"list", "MXBTools"});
    const std::string windows = mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"windows"}).out;
    Click("quit");
    ASSERT_TRUE(Windows(1));
    Click("Quit");
    ASSERT_TRUE(runs.WaitForEnd(pid));

    const std::string code = "24681357";
    EXPECT_EQ(UnsealSimCode(mxbtest::FileValue(ModeFilePath(3), L"Sim Code")), L"24681357");
    EXPECT_EQ(platform::ReadDeviceFile(ModeFilePath(3)).value_or("").find(code), std::string::npos)
        << "the mode file";
    EXPECT_NE(listed.find("name=sim-code kind=edit text=\"********\""), std::string::npos)
        << listed;
    EXPECT_EQ(listed.find(code), std::string::npos) << "automation";
    EXPECT_EQ(windows.find(code), std::string::npos) << "the device's window list";
    const std::string journal = mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"journal"}).out;
    EXPECT_EQ(journal.find(code), std::string::npos) << "the journal";
    EXPECT_EQ(Status().find(code), std::string::npos);
}

}  // namespace
