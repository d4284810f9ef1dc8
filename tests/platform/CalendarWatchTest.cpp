// Change notices of the device's calendar: a window of this process that watches the calendar
// gets the notice from the process's event loop after any change of D/calendar.ics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/calendar/Calendar.h"
#include "platform/windows/EventLoop.h"
#include "platform/windows/Windows.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"

namespace {

using mxbtest::TempDevice;

// The two parameters of one change notice as the window received them, kept so that a test can
// look at them after the dispatching is over.
struct Notice {
    WPARAM wParam;
    LPARAM lParam;
};
// Global because Recorder is a plain window procedure with no pointer to the fixture. SetUp
// empties it, as the notices of one test would otherwise be counted by the next.
std::vector<Notice> notices;

// Takes in what DispatchMessageW hands to the watching window. Messages other than the change
// notice are answered with 0 and dropped, so the length of notices is the number of calendar
// changes told.
LRESULT Recorder(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == platform::kCalendarChangeNotice)
        notices.push_back({wParam, lParam});
    return 0;
}

class CalendarWatchTest : public ::testing::Test {
  protected:
    // The calendar is written before the watch starts, and whatever is waiting after that is
    // served and thrown away, so each test begins with a known file and no notice of the setup
    // itself.
    void SetUp() override {
        notices.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Recorder;
        windowClass.lpszClassName = L"CalendarRecorder";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        window_ = CreateWindowExW(0, L"CalendarRecorder", L"Calendar watcher", 0, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(""));
        ASSERT_TRUE(platform::WatchCalendarChanges(window_));
        Serve(std::chrono::milliseconds(0));
        notices.clear();
    }
    void TearDown() override { DestroyWindow(window_); }

    // Dispatches this thread's messages until a notice came or the time is up, then what is
    // still waiting.
    void Serve(std::chrono::milliseconds patience) {
        auto deadline = std::chrono::steady_clock::now() + patience;
        MSG message;
        for (;;) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            // With a patience of 0 the deadline has passed at the first look, so Serve dispatches
            // only what is waiting already. With 10 seconds it returns as soon as a notice comes,
            // and the full time is spent only when none does.
            if (!notices.empty() || std::chrono::steady_clock::now() >= deadline)
                break;
            platform::EventLoop().Pump(50);
        }
        // A second notice may be queued behind the first; without this round a double notice would
        // pass as a single one.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    std::filesystem::path File() const { return device_.Folder() / "calendar.ics"; }

    TempDevice device_;
    HWND window_ = nullptr;
};

TEST_F(CalendarWatchTest, EveryWayOfChangingTheFilePostsOneNotice) {
    const std::string text =
        mxbtest::IcsCalendar("BEGIN:VEVENT\nUID:a\nDTSTART:20250310T090000\nEND:VEVENT\n");
    struct Case {
        const char* how;
        std::function<void(const std::filesystem::path&)> change;
    };
    // The order matters, since each case starts from the file the one before left: "removed" needs
    // a file to be there, and "made anew" needs it gone.
    const Case cases[] = {
        {"written in place", [&](const auto& file) { mxbtest::WriteHostFile(file, text); }},
        {"another file renamed over it",
         [&](const auto& file) {
             // Written inside the device folder, so the rename stays on one file system and
             // replaces the calendar in one step. The extra file must not add a notice of its own.
             mxbtest::WriteHostFile(device_.Folder() / "incoming.ics", text);
             std::filesystem::rename(device_.Folder() / "incoming.ics", file);
         }},
        {"truncated", [](const auto& file) { ASSERT_EQ(truncate(file.c_str(), 0), 0); }},
        {"removed", [](const auto& file) { std::filesystem::remove(file); }},
        {"made anew", [&](const auto& file) { mxbtest::WriteHostFile(file, text); }},
        {"imported",
         [](const auto&) {
             ASSERT_TRUE(
                 platform::ImportCalendar(mxbtest::TestData("ics/evolution-override.ics")).ok());
         }},
        {"cleared", [](const auto&) { ASSERT_TRUE(platform::ClearCalendar().ok()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        notices.clear();
        c.change(File());
        Serve(std::chrono::seconds(10));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].wParam, 0u);
        EXPECT_EQ(notices[0].lParam, platform::kCalendarFolderNumber);
    }
}

// Both names are near misses: one begins with the calendar's full name, the other has only its
// extension.
TEST_F(CalendarWatchTest, OtherFilesOfTheDeviceFolderPostNothing) {
    mxbtest::WriteHostFile(device_.Folder() / "calendar.ics.txt", "not the calendar");
    mxbtest::WriteHostFile(device_.Folder() / "notes.ics", "nor this");
    Serve(std::chrono::milliseconds(0));
    EXPECT_TRUE(notices.empty());
}

TEST_F(CalendarWatchTest, WatchingNeedsAWindow) {
    EXPECT_FALSE(platform::WatchCalendarChanges(nullptr));
    // A destroyed window leaves a handle that is not null, so the watch has to look the window up
    // and not merely compare with null.
    HWND gone = CreateWindowExW(0, L"CalendarRecorder", L"Gone", 0, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_FALSE(platform::WatchCalendarChanges(gone));
}

}  // namespace
