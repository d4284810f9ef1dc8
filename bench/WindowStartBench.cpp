// How long a window takes to come up: from the start of `MXBTools Menu` until its window is in
// the device's list and drawn, against a minimal Qt Widgets program that shows one empty dialog
// and signals the same way (EmptyDialog.cpp), in the same run, rounds taken in turns. The same
// floor for the manage dialog and the mode editor: from the tools window's "Manage" or
// "Configure" command (a WM_COMMAND posted by this process, as a tap's comes) until the dialog
// is listed and drawn; the mode editor once more with the scheduled-run benchmark's calendar of
// 5,000 appointments (mxb_bench_calendar --write), which its Calendar page reads for its
// category list, against the floor plus the calendar module's parse of that file measured
// alone in this process. Then a window-less run
// (`MXBTools SetMode 2`), which must not pay for the window toolkit: the program binary links
// nothing of Qt.
//
//   mxb_bench_window_start [ROUNDS]
//
// Runs on a device of its own in a temporary folder; prints the medians and the ratio.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchDevice.h"
#include "BenchProcess.h"
#include "platform/calendar/Calendar.h"
#include "platform/clock/Clock.h"
#include "platform/files/ProgramLinks.h"
#include "platform/storage/Device.h"
#include "platform/windows/Windows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool Listed(const std::wstring& title) {
    for (const platform::WindowInfo& window : platform::ListWindows())
        if (window.title == title && window.visible)
            return true;
    return false;
}

// Milliseconds from the start until the window is listed visible; the process is then ended.
double TimeToWindow(const fs::path& program, const std::vector<std::string>& args,
                    const std::wstring& title) {
    Clock::time_point start = Clock::now();
    pid_t pid = SpawnProgram(program, args);
    if (!pid)
        return -1;
    while (!Listed(title))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

std::vector<platform::WindowInfo> ListedTopLevel(const std::wstring& title) {
    std::vector<platform::WindowInfo> found;
    for (const platform::WindowInfo& window : platform::ListWindows())
        if (!window.parent && window.title == title && window.visible)
            found.push_back(window);
    return found;
}

// The tools window of a run of `MXBTools Tools`, and its "Manage" and "Configure" buttons.
struct ToolsWindow {
    pid_t pid = 0;
    HWND window = nullptr;
    HWND manage = nullptr;
    HWND configure = nullptr;
};

ToolsWindow OpenTools(const fs::path& program) {
    ToolsWindow tools;
    tools.pid = SpawnProgram(program, {"Tools"});
    if (!tools.pid)
        return tools;
    while (ListedTopLevel(L"MXBTools").empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tools.window = ListedTopLevel(L"MXBTools").front().handle;
    for (const platform::WindowInfo& control : platform::ListWindows()) {
        if (control.parent == tools.window && control.title == L"Manage")
            tools.manage = control.handle;
        if (control.parent == tools.window && control.title == L"Configure")
            tools.configure = control.handle;
    }
    return tools;
}

// Milliseconds from a button's command until the dialog it opens is listed drawn; it is closed
// again afterwards.
double TimeToDialog(const ToolsWindow& tools, HWND button) {
    constexpr WORD kClicked = 0;  // BN_CLICKED
    Clock::time_point start = Clock::now();
    PostMessageW(tools.window, WM_COMMAND, MAKEWPARAM(0, kClicked),
                 reinterpret_cast<LPARAM>(button));
    std::vector<platform::WindowInfo> open;
    while ((open = ListedTopLevel(L"MXBTools")).size() < 2)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (const platform::WindowInfo& window : open)
        if (window.handle != tools.window)
            SendMessageW(window.handle, WM_CLOSE, 0, 0);
    while (ListedTopLevel(L"MXBTools").size() > 1)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return ms;
}

// The calendar file put in place anew, as another file renamed over it: the next reader parses
// it again instead of taking what it parsed before.
bool ReplaceCalendar(const fs::path& calendar) {
    const fs::path target = platform::Device::Current()->CalendarFile();
    const fs::path fresh = target.string() + ".new";
    std::error_code error;
    fs::copy_file(calendar, fresh, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(fresh, target, error);
    return !error;
}

// Milliseconds the calendar module takes to read and parse the file, in this process.
double TimeToParse(const fs::path& calendar) {
    Clock::time_point start = Clock::now();
    auto parsed = platform::Calendar::Read(calendar);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return parsed && parsed.value().AppointmentCount() > 0 ? ms : -1;
}

bool LinksQt(const fs::path& binary) {
    std::string command = "readelf -d '" + binary.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[512];
    bool qt = false;
    while (fgets(line, sizeof line, pipe))
        if (std::string(line).find("libQt") != std::string::npos)
            qt = true;
    pclose(pipe);
    return qt;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    BenchDevice device;
    setenv("XDG_RUNTIME_DIR", device.folder.parent_path().c_str(), 1);

    const fs::path bin = platform::HostBinaryFolder();
    const fs::path program = device.folder / "root" / "Program Files" / "MXBTools" / "MXBTools.exe";
    std::vector<double> menu, floor, setMode, manage, configure;
    for (int i = 0; i < rounds; ++i) {
        menu.push_back(TimeToWindow(program, {"Menu"}, L"MXBMenu"));
        floor.push_back(TimeToWindow(bin / "mxb_bench_empty_dialog", {}, L"MXBBenchFloor"));
        setMode.push_back(TimeRun(program, {"SetMode", "2"}));
    }
    const ToolsWindow tools = OpenTools(program);
    if (!tools.manage || !tools.configure) {
        std::fprintf(stderr, "the tools window did not come up with its two buttons\n");
        return 1;
    }
    for (int i = 0; i < rounds; ++i) {
        manage.push_back(TimeToDialog(tools, tools.manage));
        floor.push_back(TimeToWindow(bin / "mxb_bench_empty_dialog", {}, L"MXBBenchFloor"));
        configure.push_back(TimeToDialog(tools, tools.configure));
    }
    // The generated calendar's appointments lie in 2025 and 2026; the category list takes those
    // of the current year on.
    const fs::path calendar = device.folder / "bench-calendar.ics";
    std::vector<double> configureLarge, parse, floorLarge;
    if (TimeRun(bin / "mxb_bench_calendar", {"--write", calendar.string()}, {}, true) < 0 ||
        !platform::SetDeviceLocalTime(*platform::ParseLocalTime("2025-12-15T10:07:05"))) {
        std::fprintf(stderr, "the calendar of 5,000 appointments could not be put in place\n");
        return 1;
    }
    for (int i = 0; i < rounds; ++i) {
        if (!ReplaceCalendar(calendar)) {
            std::fprintf(stderr, "the calendar could not be replaced\n");
            return 1;
        }
        configureLarge.push_back(TimeToDialog(tools, tools.configure));
        parse.push_back(TimeToParse(calendar));
        floorLarge.push_back(TimeToWindow(bin / "mxb_bench_empty_dialog", {}, L"MXBBenchFloor"));
    }
    kill(tools.pid, SIGTERM);
    waitpid(tools.pid, nullptr, 0);
    const double m = Median(menu), f = Median(floor), g = Median(manage), c = Median(configure);
    const double cl = Median(configureLarge), p = Median(parse), fl = Median(floorLarge);
    std::printf("rounds                                  %d\n", rounds);
    std::printf("MXBTools Menu, start to window drawn    %.1f ms (median)\n", m);
    std::printf("empty Qt dialog, start to window drawn  %.1f ms (median)\n", f);
    std::printf("ratio                                   %.2f (target: at most 1.50)\n", m / f);
    std::printf("Manage from Tools, command to drawn     %.1f ms (median; the first %.1f ms)\n", g,
                manage.front());
    std::printf("ratio                                   %.2f (target: at most 1.50)\n", g / f);
    std::printf("Configure from Tools, command to drawn  %.1f ms (median; the first %.1f ms)\n", c,
                configure.front());
    std::printf("ratio                                   %.2f (target: at most 1.50)\n", c / f);
    std::printf("Configure, 5,000 appointments           %.1f ms (median; the first %.1f ms)\n", cl,
                configureLarge.front());
    std::printf("the calendar's parse alone              %.1f ms (median)\n", p);
    std::printf("empty Qt dialog, the same rounds        %.1f ms (median)\n", fl);
    std::printf("ratio to the dialog and the parse       %.2f (target: at most 1.50)\n",
                cl / (fl + p));
    std::printf("MXBTools SetMode 2, start to end        %.1f ms (median)\n", Median(setMode));
    std::printf("MXBTools links Qt                       %s\n",
                LinksQt(bin / "MXBTools") ? "yes" : "no");
    return 0;
}
