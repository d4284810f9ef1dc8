// The graph window, started as "MXBTools" without words: the current mode, stepped by each
// further start, applied after the delay.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"

using namespace core;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the real program against a temporary device. The runs are declared after the device and so
// are destroyed before it.
class GraphWindowTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    uitest::ProgramRuns runs;
    void SetUp() override { mxbtest::PrepareProgramFiles(); }

    // The mode's name is the text of the window's first control. A listing without controls gives
    // an empty name, so a comparison fails instead of reading past the end.
    std::string ShownName() {
        uitest::Listing graph = uitest::UiList("MXBGraph");
        return graph.controls.empty() ? "" : graph.controls[0].text;
    }
};

TEST_F(GraphWindowTest, FurtherStartsStepTheModeAndTheLastOneShownIsApplied) {
    mxbtest::SetGlobalValue(L"DefaultMode", L"2");
    // The option starts at 0 so that the 1 found at the end shows that applying the mode wrote it.
    mxbtest::SetGlobalValue(L"SwitchOption", L"0");
    long first = runs.Start({});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBGraph"));
    EXPECT_EQ(ShownName(), "Quiet");

    // Each start hands the window NextModeMessage and ends; modes 1 to 5 exist.
    Clock::time_point lastStep;
    for (const char* expected : {"Normal", "Loud", "Soft"}) {
        SCOPED_TRACE(expected);
        lastStep = Clock::now();  // before the message, which the window gets after it
        long step = runs.Start({});
        // The name is read after the further start has ended, when it has handed its message over.
        // Reading earlier could still show the mode before.
        ASSERT_TRUE(runs.WaitForEnd(step));
        EXPECT_EQ(ShownName(), expected);
    }

    // The third step ended on "Soft", mode 5. The modes passed on the way, 3 and 4, are not what
    // ends up in the setting.
    ASSERT_TRUE(mxbtest::WaitFor([] { return mxbtest::GlobalValue(L"DefaultMode") == L"5"; }));
    // The wait restarts with every step: never applied within one period of the last one.
    EXPECT_GE(Clock::now() - lastStep, std::chrono::milliseconds(1500));
    EXPECT_EQ(mxbtest::GlobalValue(L"SwitchOption"), L"1");
    // The first start owns the window and ends by itself once the mode is applied; nothing here
    // closes it.
    EXPECT_TRUE(runs.WaitForEnd(first));
}

// Each start shows the next mode whose file opens, wrapping to the first after the last: a mode
// file removed outside the program is stepped over.
TEST(GraphWindowStepsTest, ShowTheNextModeWhoseFileOpensWrappingToTheFirst) {
    struct Case {
        const char* name;
        std::vector<int> present;  // the mode files that exist
        const wchar_t* shown;
        std::vector<std::string> next;  // shown after each further start
    };
    // With modes 2 and 4 present and 4 shown, the search passes 5, 6 and 7, wraps to the missing 1
    // and stops at 2, "Quiet". With 2 and 3 present and 3 shown it gives 2 and then 3.
    const Case cases[] = {
        {"mode 6 cannot be opened after 5", {1, 2, 3, 4, 5}, L"5", {"Mute"}},
        {"mode 7 is followed by mode 1", {1, 2, 3, 4, 5, 6, 7}, L"7", {"Mute"}},
        {"a missing mode is stepped over to the one after it",
         {1, 2, 4, 5, 6, 7},
         L"2",
         {"Loud", "Soft"}},
        {"and so are several, to the last", {1, 2, 7}, L"2", {"Seventh", "Mute"}},
        {"missing modes after the last that exists wrap to the first", {2, 4}, L"4", {"Quiet"}},
        {"a missing first mode is stepped over too", {2, 3}, L"3", {"Quiet", "Normal"}},
    };
    // Modes 1 to 5 come with their names from the prepared files. These two belong to modes 6 and
    // 7, found by mode - 6, so a case cannot list a mode above 7 without another name here.
    const wchar_t* extraNames[] = {L"Sixth", L"Seventh"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case brings back the mode files that the case before deleted.
        mxbtest::TempDevice device;
        mxbtest::PrepareProgramFiles();
        for (int mode = 1; mode <= kModeCount; ++mode) {
            if (std::find(c.present.begin(), c.present.end(), mode) == c.present.end()) {
                uitest::DeleteModeFile(mode);
            } else if (mode > 5) {
                // Load comes first so that Save has a path to write to; the text it found is then
                // replaced as a whole.
                SettingsFile extra;
                extra.Load(ModeFilePath(mode));
                extra.Text() = L"<Mode>\n\t<Mode Name : " + std::wstring(extraNames[mode - 6]) +
                               L">\n<\\Mode>";
                ASSERT_TRUE(extra.Save());
            }
        }
        mxbtest::SetGlobalValue(L"DefaultMode", c.shown);
        uitest::ProgramRuns runs;
        long first = runs.Start({});
        ASSERT_TRUE(uitest::WaitForWindow(L"MXBGraph"));
        for (const std::string& expected : c.next) {
            // The steps have to follow each other within the delay. Once it runs out the window
            // applies its mode and ends, and a further start would have no window to step.
            long step = runs.Start({});
            ASSERT_TRUE(runs.WaitForEnd(step));
            uitest::Listing graph = uitest::UiList("MXBGraph");
            EXPECT_EQ(graph.controls.empty() ? "" : graph.controls[0].text, expected);
        }
        // Closing the window spares the wait for the delay. The process must have ended before the
        // case's device goes away.
        mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"send", "MXBGraph", "WM_CLOSE"});
        ASSERT_TRUE(runs.WaitForEnd(first));
    }
}

TEST_F(GraphWindowTest, ClosingBeforeTheDelayAppliesAndWritesNothing) {
    // The whole text of the global file is kept, not one value, so any write at all would show.
    const std::string before = uitest::GlobalFileText();
    long pid = runs.Start({});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBGraph"));
    mxbtest::RunResult sent =
        mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"send", "MXBGraph", "WM_CLOSE"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    ASSERT_TRUE(runs.WaitForEnd(pid));
    EXPECT_EQ(uitest::GlobalFileText(), before);
}

TEST_F(GraphWindowTest, ThePictureFileOfModeOneSizesTheWindow) {
    // 48 pixels is neither of the built-in sizes, 32 and 64, so the window's measures below can
    // only come from this file.
    QImage picture(48, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    const auto file = device.Host(IconsFolder() + L"\\1.png");
    std::filesystem::create_directories(file.parent_path());
    // The file has to be in place before the start, as the window is laid out around the picture
    // when it opens.
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));

    runs.Start({});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBGraph"));
    uitest::Listing graph = uitest::UiList("MXBGraph");
    EXPECT_EQ(graph.width, 138);
    EXPECT_EQ(graph.height, 70);
    ASSERT_EQ(graph.controls.size(), 1u);
    EXPECT_EQ(graph.controls[0].kind, "label");
    EXPECT_EQ(graph.controls[0].x, 68);
    EXPECT_EQ(graph.controls[0].y, 27);
    EXPECT_EQ(graph.controls[0].width, 80);
    EXPECT_EQ(graph.controls[0].height, 20);
}

}  // namespace
