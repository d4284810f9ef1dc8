// The watcher: its messages and calendar notices inside its own loop, and the real program
// becoming the watcher, hearing calls, re-registering after calendar edits, and staying the
// only one however many runs end at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SwitchingSupport.h"
#include "core/WindowTitles.h"
#include "platform/base/ProcessIdentity.h"
#include "platform/process/Process.h"
#include "platform/storage/Journal.h"
#include "platform/telephony/Calls.h"
#include "platform/windows/Windows.h"
#include "support/DeviceTool.h"
#include "support/JournalLines.h"
#include "support/PeerProcess.h"
#include "support/WaitFor.h"
#include "switching/PhoneMonitor.h"
#include "switching/Watcher.h"

using namespace core;
using namespace switching;

namespace {

using namespace mxbtest;

// Steps run one after another from a thread timer inside the watcher's own loop: each returns
// true when it is done, and the script gives up (closing the watcher) after too many ticks.
struct Script {
    std::vector<std::function<bool()>> steps;
    std::size_t next = 0;
    int ticks = 0;
    bool finished = false;
};
Script* runningScript = nullptr;

void Tick(HWND, UINT, UINT_PTR, DWORD) {
    Script& s = *runningScript;
    if (++s.ticks > 2000 || s.next == s.steps.size()) {
        s.finished = s.next == s.steps.size();
        SendMessageW(FindWindowByTitle(kWatcherTitle), WM_CLOSE, 0, 0);
        PostQuitMessage(0);  // when the watcher never came up
        return;
    }
    if (s.steps[s.next]())
        ++s.next;
}

void RunScriptInWatcher(Script& script) {
    runningScript = &script;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, Tick);
    RunWatcherWindow();
    KillTimer(nullptr, timer);
    runningScript = nullptr;
    MSG rest;  // a quit posted for a watcher that never came up
    while (PeekMessageW(&rest, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::vector<long> OwnMonitors() {
    std::vector<long> pids;
    for (const auto& monitor : platform::LineMonitors())
        if (monitor.pid == getpid())
            pids.push_back(monitor.pid);
    return pids;
}

TEST(WatcherWindow, OptionsMessagesAndCalendarNoticesInItsLoop) {
    SwitchingDevice device;
    SetGlobalValue(L"WatchCalendar", L"1");
    SetGlobalValue(L"WatchPhone", L"1");
    HWND watcher = nullptr;
    std::int64_t since = 0;
    auto send = [&](UINT message) { return SendMessageW(watcher, message, 0, 0) == 0; };
    auto registrations = [&] { return JournalArguments("CeRunAppAtTime", since).size(); };
    auto mark = [&] {
        since = JournalEnd();
        return true;
    };
    // The change notice of an edit, seen queued within the same tick: the loop dispatches it
    // before the next one.
    auto noticeQueued = [&] {
        for (int look = 0; look < 1000; ++look) {
            MSG m;
            if (PeekMessageW(&m, watcher, 0x8100, 0x8100, PM_NOREMOVE))
                return true;
            usleep(1000);
        }
        return false;
    };
    auto edit = [](const char* start) {
        return [start] {
            WriteDeviceCalendar(IcsCalendar("BEGIN:VEVENT\nUID:e\nDTSTART:" + std::string(start) +
                                            "\nDTEND:20261216T235900\nEND:VEVENT\n"));
            return true;
        };
    };
    Script script;
    script.steps = {
        [&] {
            watcher = FindWindowByTitle(kWatcherTitle);
            EXPECT_FALSE(IsWindowVisible(watcher)) << "the watcher is never shown";
            EXPECT_EQ(OwnMonitors().size(), 1u) << "WatchPhone 1 starts the monitor";
            return watcher != nullptr;
        },
        [&] {
            EXPECT_TRUE(send(WatchPhoneOnMessage));
            EXPECT_EQ(OwnMonitors().size(), 1u) << "one line monitor only";
            EXPECT_TRUE(send(WatchPhoneOffMessage));
            EXPECT_EQ(OwnMonitors().size(), 0u);
            EXPECT_TRUE(send(WatchPhoneOnMessage));
            EXPECT_EQ(OwnMonitors().size(), 1u);
            return true;
        },
        // A real edit of the calendar file while notices count.
        mark,
        edit("20261216T190000"),
        [&] { return registrations() == 1; },
        [&] {
            EXPECT_EQ(PendingStart(), "2026-12-16T19:00:05");
            return send(WatchCalendarOffMessage) && mark();
        },
        [&] { return edit("20261216T183000")() && noticeQueued(); },
        [&] {
            EXPECT_EQ(registrations(), 0u) << "notices are ignored while the watch is off";
            return send(WatchCalendarOnMessage);
        },
        // Every notice of the store counts alike; the two others are not about items.
        [&] {
            for (UINT notice :
                 {0x8100u, 0x8101u, 0x8102u, 0x8105u, 0x8106u, 0x8107u, 0x8103u, 0x8104u})
                PostMessageW(watcher, notice, 0, 0);
            return mark();
        },
        [&] {
            EXPECT_EQ(registrations(), 6u);
            EXPECT_EQ(PendingStart(), "2026-12-16T18:30:05");
            return true;
        },
    };
    RunScriptInWatcher(script);
    EXPECT_TRUE(script.finished) << "stopped at step " << script.next;
    EXPECT_FALSE(FindWindowByTitle(kWatcherTitle)) << "WM_CLOSE ends the watcher";
    EXPECT_EQ(OwnMonitors().size(), 0u) << "and closes the line first";
    EXPECT_FALSE(PhoneMonitorRunning());
}

TEST(WatcherWindow, ASecondWatcherInTheSameDeviceReturnsAtOnce) {
    SwitchingDevice device;
    SetGlobalValue(L"WatchPhone", L"1");
    PeerProcess other({"window", "MXBWnd", "loop"});  // the title is taken
    other.WaitFor("ready");
    RunWatcherWindow();
    EXPECT_EQ(OwnMonitors().size(), 0u) << "it returned before its set-up";
}

// The program as the device starts it, becoming the watcher.
long StartProgram(const std::vector<std::string>& words) {
    RunResult started = Tool([&] {
        std::vector<std::string> args{"start", "--wait", "MXBTools"};
        args.insert(args.end(), words.begin(), words.end());
        return args;
    }());
    EXPECT_EQ(started.exitCode, 0) << started.err;
    return started.out.find("is the watcher now") != std::string::npos ? WindowOwner(L"MXBWnd") : 0;
}

TEST(Watcher, HearsCallsAndStaysTheOnlyOneUntilClosed) {
    SwitchingDevice device;
    SetGlobalValue(L"WatchPhone", L"1");
    SetModeValue(3, L"BT State", L"5");
    StopOnExit watcher(StartProgram({"Hello"}));
    ASSERT_NE(watcher.pid, 0);
    EXPECT_EQ(StatusValue(Tool({"status"}).out, "Watcher"),
              "process " + std::to_string(watcher.pid) + ", phone monitor on line 0");

    ASSERT_EQ(Tool({"call", "incoming", "5550100"}).out, "incoming call; told 1 line monitor\n");
    EXPECT_TRUE(WaitFor([] {
        return StatusValue(Tool({"status"}).out, "Bluetooth (platform stack)") == "connectable";
    }));
    ASSERT_EQ(Tool({"call", "hangup"}).exitCode, 0);
    EXPECT_TRUE(WaitFor(
        [] { return StatusValue(Tool({"status"}).out, "Bluetooth (platform stack)") == "off"; }));

    RunResult second = Tool({"start", "--wait", "MXBTools", "Hello"});
    EXPECT_NE(second.out.find("ended"), std::string::npos) << "a second watcher never starts";
    EXPECT_EQ(WindowOwner(L"MXBWnd"), watcher.pid);

    ASSERT_EQ(Tool({"send", "MXBWnd", "WM_CLOSE"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([&] { return !platform::ProcessAlive(watcher.pid); }));
    EXPECT_TRUE(platform::LineMonitors().empty());
    EXPECT_TRUE(JournalHas("lineClose", "0 MONITOR", watcher.pid)) << "the line closed";
}

// Runs that end at the same moment race for the title; the claim lets exactly one win.
TEST(Watcher, RunsThatEndTogetherMakeOneWatcher) {
    SwitchingDevice device;
    SetGlobalValue(L"WatchCalendar", L"1");
    struct Runs : std::vector<long> {
        ~Runs() {
            for (long pid : *this)
                kill(static_cast<pid_t>(pid), SIGTERM);  // whatever became of them
        }
    } runs;
    // The device's storage is held while the runs start: each finds no watcher, then waits to
    // enter its window, and all go on together when it is let go.
    platform::Device& phone = device.Device().Device();
    bool held = phone.Db().Write([&] {
        for (int i = 0; i < 6; ++i) {
            wchar_t words[] = L"Hello";
            PROCESS_INFORMATION started{};
            EXPECT_TRUE(CreateProcessW(L"\\Program Files\\MXBTools\\MXBTools.exe", words, nullptr,
                                       nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started));
            CloseHandle(started.hProcess);
            CloseHandle(started.hThread);
            runs.push_back(started.dwProcessId);
        }
        // A run makes its endpoint just before its window goes into the list, which waits for
        // the storage: once all six endpoints are there, each run has looked for a watcher.
        EXPECT_TRUE(WaitFor([&] {
            for (long pid : runs)
                if (!std::filesystem::exists(phone.RunFolder() / (std::to_string(pid) + ".sock")))
                    return false;
            return true;
        })) << "not every run came to its window while the storage was held";
        return true;
    });
    EXPECT_TRUE(held);
    auto alive = [&] {
        std::vector<long> live;
        for (long pid : runs)
            if (platform::ProcessAlive(pid))
                live.push_back(pid);
        return live;
    };
    ASSERT_TRUE(WaitFor([&] { return alive().size() == 1; }));
    long survivor = alive().front();
    ASSERT_TRUE(WaitFor([&] { return WindowOwner(L"MXBWnd") == survivor; }));
    int watchers = 0;
    for (const auto& window : platform::ListWindows())
        watchers += window.title == L"MXBWnd" ? 1 : 0;
    EXPECT_EQ(watchers, 1);
}

// Whether a process has loaded the calendar reader and libical with it.
bool LoadedCalendarReader(long pid) {
    std::string maps = ReadHostFile("/proc/" + std::to_string(pid) + "/maps");
    return maps.find("libmxbcalendar.so") != std::string::npos &&
           maps.find("libical") != std::string::npos;
}

TEST(Watcher, EditingTheCalendarReRegistersTheNextStart) {
    SwitchingDevice device;
    SetGlobalValue(L"WatchCalendar", L"1");
    StopOnExit watcher(StartProgram({"ReSchedule"}));
    ASSERT_NE(watcher.pid, 0);
    EXPECT_EQ(PendingStart(), "2026-12-17T18:00:05");
    EXPECT_TRUE(platform::LineMonitors().empty()) << "WatchPhone 0: no line is open";
    EXPECT_FALSE(LoadedCalendarReader(watcher.pid)) << "without a calendar file, no libical";
    EXPECT_EQ(StatusValue(Tool({"status"}).out, "Watcher"),
              "process " + std::to_string(watcher.pid) + ", no phone monitor");

    // A calendar program saves beside the file and renames over it; an import does the same.
    WriteDeviceCalendar(IcsCalendar(
        "BEGIN:VEVENT\nUID:m\nDTSTART:20261216T183000\nDTEND:20261216T190000\nEND:VEVENT\n"));
    EXPECT_TRUE(WaitFor([] { return PendingStart() == "2026-12-16T18:30:05"; }));
    EXPECT_TRUE(JournalHas("CeRunAppAtTime", "2026-12-16T18:30:05", watcher.pid));
    EXPECT_TRUE(LoadedCalendarReader(watcher.pid)) << "loaded for the first appointments";
    ASSERT_EQ(Tool({"calendar", "clear"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([] { return PendingStart() == "2026-12-17T18:00:05"; }));
}

// A 300-byte calendar whose zone changes its offset every minute since 1970: the watcher reads it
// after the change notice within its bound, registers the appointment and still answers
// WM_CLOSE; the scheduled run reads it and ends.
TEST(Watcher, AZoneOfEndlessChangesHoldsNoReaderUp) {
    SwitchingDevice device("2025-03-10T08:00:00");
    SetGlobalValue(L"WatchCalendar", L"1");
    StopOnExit watcher(StartProgram({"ReSchedule"}));
    ASSERT_NE(watcher.pid, 0);
    WriteDeviceCalendar(
        "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:X\r\nBEGIN:STANDARD\r\n"
        "DTSTART:19700101T000000\r\nRRULE:FREQ=MINUTELY\r\nTZOFFSETFROM:+0100\r\n"
        "TZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:a\r\n"
        "DTSTART;TZID=X:20250310T090000\r\nDTEND;TZID=X:20250310T100000\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");
    // 09:00 at +02:00, the zone's last known offset, is 08:00 in Berlin.
    EXPECT_TRUE(WaitFor([] { return PendingStart() == "2025-03-10T08:00:05"; })) << PendingStart();
    EXPECT_EQ(Tool({"send", "MXBWnd", "WM_CLOSE"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([] { return WindowOwner(L"MXBWnd") == 0; }));
    SetGlobalValue(L"WatchCalendar", L"0");  // the run ends rather than watching
    SetDeviceClock("2025-03-10T08:00:05");
    EXPECT_EQ(RunProgram({"AppRunAtTime"}).exitCode, 0);
    EXPECT_EQ(PendingStart(), "2025-03-10T09:00:05");
}

// A scheduled run that becomes the watcher keeps its KeepAwakeTimer: the key event every
// second, journaled once a minute.
TEST(Watcher, AScheduledRunThatStaysKeepsThePhoneAwake) {
    SwitchingDevice device;
    SetGlobalValue(L"WatchPhone", L"1");
    SYSTEMTIME at = *platform::ParseLocalTime("2026-12-16T18:05:05");
    ASSERT_TRUE(CeRunAppAtTime(L"\\Program Files\\MXBTools\\MXBTools.exe", &at));
    RunResult fired = Tool({"fire"});
    ASSERT_EQ(fired.exitCode, 0) << fired.err;
    ASSERT_NE(fired.out.find("is the watcher now"), std::string::npos) << fired.out;
    StopOnExit watcher(WindowOwner(L"MXBWnd"));
    ASSERT_TRUE(WaitFor([&] { return device.Device().Device().StateInt("keys.count", 0) >= 5; }));
    int lines = 0;
    for (const auto& line : platform::ReadJournal(0))
        if (line.operation == "keybd_event" && line.pid == watcher.pid) {
            EXPECT_EQ(line.arguments, "0x87 0x00 0x00000006");
            ++lines;
        }
    EXPECT_EQ(lines, 3) << "the wake-up step's two events and the first repeat of the minute";
}

}  // namespace
