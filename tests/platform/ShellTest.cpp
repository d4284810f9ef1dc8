/*
 * Calls the shell functions against a temporary device and judges them by return value, by the
 * device's shell.* states and by the journal. The device has to exist before the calls, since it
 * is what they write to. Hex builds the handle part of an expected journal line, as a window's
 * handle is known only at run time.
 */
#include <gtest/gtest.h>

#include "platform/shell/Shell.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::JournalSince;
using mxbtest::TempDevice;

std::string State(TempDevice& device, const char* name) {
    return device.Device().State(name, "shown");
}

// A pointer cannot be static_cast to DWORD, hence the step through uintptr_t. Where pointers are
// wider than 32 bits, the low 32 remain.
std::string Hex(HWND window) {
    return platform::JournalHex(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(window)));
}

TEST(ShellTest, FullScreenHidesAndShowsTheShellsItems) {
    struct Case {
        const char* name;
        DWORD flags;
        BOOL result;
        const char* taskbar;
        const char* sipButton;
        const char* startIcon;
    };
    // The numbers in the names are sums of flags: 2 + 8 + 32 = 42 hides three items, 2 + 8 = 10
    // leaves the start icon. Contradictory flags or an unknown bit fail the whole call and leave
    // the items shown.
    const Case cases[] = {
        {"the tools window's 42", SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON, TRUE,
         "hidden", "hidden", "hidden"},
        {"the editor's 10", SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON, TRUE, "hidden", "hidden",
         "shown"},
        {"showing again", SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON, TRUE, "shown",
         "shown", "shown"},
        {"show and hide at once", SHFS_SHOWTASKBAR | SHFS_HIDETASKBAR, FALSE, "shown", "shown",
         "shown"},
        {"an unknown flag", 0x40, FALSE, "shown", "shown", "shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        HWND window = CreateWindowExW(0, L"Dialog", L"MXBTools", WS_POPUP, 0, 0, 240, 320, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(SHFullScreen(window, c.flags), c.result);
        EXPECT_EQ(State(device, "shell.taskbar"), c.taskbar);
        EXPECT_EQ(State(device, "shell.sipbutton"), c.sipButton);
        EXPECT_EQ(State(device, "shell.starticon"), c.startIcon);
        auto journal = platform::ReadJournal(0);
        if (c.result) {
            // Has to stop the test here: back() on an empty journal is undefined.
            ASSERT_FALSE(journal.empty());
            EXPECT_EQ(
                journal.back().operation + " " + journal.back().arguments,
                "SHFullScreen " + Hex(window) + " \"MXBTools\" " + platform::JournalHex(c.flags));
        }
        DestroyWindow(window);
    }
}

TEST(ShellTest, DialogSetUpAndInputPanel) {
    TempDevice device;
    HWND window = CreateWindowExW(0, L"Dialog", L"MXBTools", WS_POPUP, 0, 0, 240, 320, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SHINITDLGINFO info{SHIDIM_FLAGS, window, SHIDIF_FULLSCREENNOMENUBAR};
    EXPECT_TRUE(SHInitDialog(&info));
    ASSERT_TRUE(SipShowIM(SIPF_ON));
    EXPECT_EQ(device.Device().State("shell.sip"), "1");
    // A dialog that asks for the panel down takes it down.
    SHINITDLGINFO sipDown{SHIDIM_FLAGS, window, SHIDIF_SIPDOWN};
    EXPECT_TRUE(SHInitDialog(&sipDown));
    EXPECT_EQ(device.Device().State("shell.sip"), "0");
    EXPECT_TRUE(SipShowIM(SIPF_OFF));
    EXPECT_FALSE(SipShowIM(0x80));

    auto journal = JournalSince(0);
    std::string named = Hex(window) + " \"MXBTools\" ";
    // Four accepted calls give five lines: the SHIDIF_SIPDOWN dialog records itself and then the
    // SIPF_OFF it causes. The explicit SIPF_OFF is recorded too, although the panel is already
    // down; the refused 0x80 leaves no line.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"SHInitDialog " + named + "0x00000010", "SipShowIM SIPF_ON",
                                        "SHInitDialog " + named + "0x00000008",
                                        "SipShowIM SIPF_OFF", "SipShowIM SIPF_OFF"}));

    // The window is valid here, so the refusal comes from the mask, which lacks SHIDIM_FLAGS.
    SHINITDLGINFO noFlags{0, window, 0};
    SHINITDLGINFO gone{SHIDIM_FLAGS, reinterpret_cast<HWND>(0x7FFC), 0};
    EXPECT_FALSE(SHInitDialog(&noFlags));
    EXPECT_FALSE(SHInitDialog(&gone));
    EXPECT_FALSE(SHInitDialog(nullptr));
    EXPECT_FALSE(SHFullScreen(reinterpret_cast<HWND>(0x7FFC), SHFS_HIDETASKBAR));
    EXPECT_TRUE(SHHandleWMSettingChange(window, 0, 0, nullptr));
    DestroyWindow(window);
}

}  // namespace
