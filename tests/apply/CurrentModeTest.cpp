// Making a mode current in this process: the order of applying and recording that each caller
// asks for, what is recorded beside "DefaultMode", and whether the tray hears of it. The tray is
// a window of this process, which notes at the refresh what the phone and the global settings
// then hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplyTesting.h"
#include "apply/CurrentMode.h"
#include "core/ModeFiles.h"
#include "core/RegistryValues.h"
#include "platform/windows/Windows.h"
#include "support/BrokenStorage.h"
#include "support/JournalLines.h"
#include "support/ProgramFiles.h"
#include "support/TempDevice.h"

using namespace core;
using namespace apply;

namespace {

// What the tray saw when it was told to redraw.
struct Refreshed {
    std::wstring defaultMode;
    int registryWrites = 0;  // the registry writes of the switch before the refresh
};

std::int64_t switchStart = 0;
std::vector<Refreshed> refreshes;

int RegistryWrites(std::int64_t since) {
    int writes = 0;
    for (const std::string& line : mxbtest::JournalSince(since))
        if (line.starts_with("RegSetValueExW "))
            ++writes;
    return writes;
}

LRESULT TrayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0x628)
        refreshes.push_back({mxbtest::GlobalValue(L"DefaultMode"), RegistryWrites(switchStart)});
    return DefWindowProcW(window, message, wParam, lParam);
}

class CurrentModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mxbtest::PrepareProgramFiles();
        // A mode that sets only the volumes.
        applytest::WriteModeFile(2, {{L"EnableVolume", L"1"},
                                     {L"System Volume", L"4"},
                                     {L"Phone Volume", L"4"},
                                     {L"Speaker Volume", L"4"}});
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TrayProcedure;
        windowClass.lpszClassName = L"TestTray";
        RegisterClassW(&windowClass);
        tray_ = CreateWindowExW(0, L"TestTray", L"MXBTray", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(tray_, nullptr);
    }
    void TearDown() override { DestroyWindow(tray_); }

    mxbtest::TempDevice device_;
    HWND tray_ = nullptr;
};

enum class Told { AfterApplying, BeforeApplying, Never };

TEST_F(CurrentModeTest, EachCallersOrderRecordAndRefresh) {
    struct Case {
        const char* caller;
        ModeRecord record;
        SwitchOrder order;
        Refresh refresh;
        Told told;
        const wchar_t* switchMode;
        const wchar_t* switchOption;
    };
    const ModeRecord alone{.mode = 2};
    const ModeRecord chosen{.mode = 2, .switchOption = kSwitchOptionOther};
    const ModeRecord appointment{.mode = 2, .switchMode = 5, .switchOption = kSwitchOptionCalendar};
    const Case cases[] = {
        {"a mode chosen in the menu: applied, recorded alone, then told", alone,
         SwitchOrder::ApplyThenRecord, Refresh::Tell, Told::AfterApplying, L"3", L"8"},
        {"the graph window: applied, then recorded as chosen by hand", chosen,
         SwitchOrder::ApplyThenRecord, Refresh::Tell, Told::AfterApplying, L"3", L"1"},
        {"SetMode: recorded and told before the phone is set", chosen, SwitchOrder::RecordThenApply,
         Refresh::Tell, Told::BeforeApplying, L"3", L"1"},
        {"an appointment's start: where to go back to, and that its mode holds", appointment,
         SwitchOrder::ApplyThenRecord, Refresh::Tell, Told::AfterApplying, L"5", L"8"},
        {"the manage dialog's Apply tells nobody", alone, SwitchOrder::ApplyThenRecord,
         Refresh::Quiet, Told::Never, L"3", L"8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        mxbtest::SetGlobalValue(L"DefaultMode", L"1");
        mxbtest::SetGlobalValue(L"SwitchOption", L"8");
        mxbtest::SetGlobalValue(L"SwitchMode", L"3");
        refreshes.clear();
        switchStart = mxbtest::JournalEnd();

        EXPECT_TRUE(MakeModeCurrent(c.record, c.order, c.refresh));

        const int writes = RegistryWrites(switchStart);
        EXPECT_GT(writes, 0) << "the mode is applied whatever the order";
        EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"2");
        EXPECT_EQ(mxbtest::GlobalValue(L"SwitchMode"), c.switchMode);
        EXPECT_EQ(mxbtest::GlobalValue(L"SwitchOption"), c.switchOption);
        if (c.told == Told::Never) {
            EXPECT_TRUE(refreshes.empty());
            continue;
        }
        ASSERT_EQ(refreshes.size(), 1u);
        EXPECT_EQ(refreshes[0].defaultMode, L"2") << "the tray is told once the mode is recorded";
        EXPECT_EQ(refreshes[0].registryWrites, c.told == Told::AfterApplying ? writes : 0);
    }
}

// A mode whose apply the device refuses (a damaged page of the journal, which every write of
// the apply joins) is not made current, in either order: nothing of it reaches the phone, the
// global file is as it was, byte for byte, and where the record came first the tray is told
// again, of the mode put back.
TEST_F(CurrentModeTest, AModeTheDeviceRefusesIsNotLeftRecorded) {
    struct Case {
        const char* caller;
        SwitchOrder order;
        std::vector<std::wstring> toldOf;  // DefaultMode at each refresh
    };
    const Case cases[] = {
        {"applied first: nothing recorded, nobody told", SwitchOrder::ApplyThenRecord, {}},
        {"recorded first: put back, and told of each", SwitchOrder::RecordThenApply, {L"2", L"1"}},
    };
    mxbtest::SetGlobalValue(L"DefaultMode", L"1");
    mxbtest::SetGlobalValue(L"SwitchOption", L"8");
    const std::string global = mxbtest::ReadHostFile(device_.Host(GlobalSettingsPath()));
    const std::optional<DWORD> volume =
        ReadDword(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume");
    mxbtest::DamageTable(device_, "journal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        refreshes.clear();
        EXPECT_FALSE(MakeModeCurrent({.mode = 2, .switchOption = kSwitchOptionOther}, c.order));
        EXPECT_EQ(mxbtest::ReadHostFile(device_.Host(GlobalSettingsPath())), global);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume"), volume);
        std::vector<std::wstring> toldOf;
        for (const Refreshed& refreshed : refreshes)
            toldOf.push_back(refreshed.defaultMode);
        EXPECT_EQ(toldOf, c.toldOf);
    }
}

}  // namespace
