// How long a window takes to come up, whole process against whole process and action against
// action, in the same run, rounds taken in turns. A window counts as up when it is in the
// device's list, which it enters once its first frame is finished (the floors signal the same
// way, FloorDialog.h).
// - From the start of `MXBTools Menu` (and of `MXBTools Tools`) until its window is up, against a
//   minimal Qt Widgets program that shows one empty dialog (EmptyDialog.cpp); and, to tell what
//   of the difference is the text system's first use, against the same dialog showing one line
//   of text.
// - The manage dialog and the mode editor: from the tools window's "Manage" or "Configure"
//   command (a WM_COMMAND posted by this process, as a tap's comes) until the dialog is up,
//   against an empty dialog opened the same way by a command to a running Qt Widgets program
//   (DialogHost.cpp). The mode editor once more with the scheduled-run benchmark's calendar of
//   5,000 appointments (mxb_bench_calendar --write) in place, against that floor plus the
//   calendar module's parse of that file measured alone in this process.
// - A window-less run (`MXBTools SetMode 2`), which must not pay for the window toolkit: the
//   program binary links nothing of Qt.
//
//   mxb_bench_window_start [ROUNDS]
//
// Runs on a device of its own in a temporary folder; prints the medians and the ratios.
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

// A window of a running program that opens a dialog on a command, and the buttons that do.
struct CommandedWindow {
    pid_t pid = 0;
    HWND window = nullptr;
    HWND manage = nullptr;
    HWND configure = nullptr;
};

HWND WaitForTopLevel(const std::wstring& title) {
    while (ListedTopLevel(title).empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ListedTopLevel(title).front().handle;
}

// The tools window of a run of `MXBTools Tools`, and its "Manage" and "Configure" buttons.
CommandedWindow OpenTools(const fs::path& program) {
    CommandedWindow tools;
    tools.pid = SpawnProgram(program, {"Tools"});
    if (!tools.pid)
        return tools;
    tools.window = WaitForTopLevel(L"MXBTools");
    for (const platform::WindowInfo& control : platform::ListWindows()) {
        if (control.parent == tools.window && control.title == L"Manage")
            tools.manage = control.handle;
        if (control.parent == tools.window && control.title == L"Configure")
            tools.configure = control.handle;
    }
    return tools;
}

// The floor's running program, whose window opens its empty dialog on any command.
CommandedWindow OpenDialogHost(const fs::path& bin) {
    CommandedWindow host;
    host.pid = SpawnProgram(bin / "mxb_bench_dialog_host", {});
    if (host.pid)
        host.window = WaitForTopLevel(L"MXBBenchHost");
    return host;
}

// Milliseconds from a command to the window (naming button, or none) until the dialog it opens,
// titled title, is listed drawn; it is closed again afterwards, and the program has done with
// the close (it answers a message again) before the next round starts.
double TimeToDialog(HWND window, HWND button, const std::wstring& title) {
    constexpr WORD kClicked = 0;  // BN_CLICKED
    const std::size_t before = ListedTopLevel(title).size();
    Clock::time_point start = Clock::now();
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(0, kClicked), reinterpret_cast<LPARAM>(button));
    std::vector<platform::WindowInfo> open;
    while ((open = ListedTopLevel(title)).size() <= before)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (const platform::WindowInfo& listed : open)
        if (listed.handle != window)
            SendMessageW(listed.handle, WM_CLOSE, 0, 0);
    while (ListedTopLevel(title).size() > before)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    SendMessageW(window, WM_NULL, 0, 0);
    return ms;
}

void End(const CommandedWindow& run) {
    kill(run.pid, SIGTERM);
    waitpid(run.pid, nullptr, 0);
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
    std::vector<double> menu, toolsStart, floor, textFloor, setMode;
    for (int i = 0; i < rounds; ++i) {
        menu.push_back(TimeToWindow(program, {"Menu"}, L"MXBMenu"));
        toolsStart.push_back(TimeToWindow(program, {"Tools"}, L"MXBTools"));
        floor.push_back(TimeToWindow(bin / "mxb_bench_empty_dialog", {}, L"MXBBenchFloor"));
        textFloor.push_back(
            TimeToWindow(bin / "mxb_bench_empty_dialog", {"Quiet"}, L"MXBBenchFloor"));
        setMode.push_back(TimeRun(program, {"SetMode", "2"}));
    }
    const CommandedWindow tools = OpenTools(program);
    if (!tools.manage || !tools.configure) {
        std::fprintf(stderr, "the tools window did not come up with its two buttons\n");
        return 1;
    }
    const CommandedWindow host = OpenDialogHost(bin);
    if (!host.window) {
        std::fprintf(stderr, "the floor's dialog host did not start\n");
        return 1;
    }
    std::vector<double> manage, actionFloor, configure;
    for (int i = 0; i < rounds; ++i) {
        manage.push_back(TimeToDialog(tools.window, tools.manage, L"MXBTools"));
        actionFloor.push_back(TimeToDialog(host.window, nullptr, L"MXBBenchFloor"));
        configure.push_back(TimeToDialog(tools.window, tools.configure, L"MXBTools"));
    }
    // The generated calendar's appointments lie in 2025 and 2026; the category list takes those
    // of the current year on.
    const fs::path calendar = device.folder / "bench-calendar.ics";
    std::vector<double> configureLarge, parse, actionFloorLarge;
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
        configureLarge.push_back(TimeToDialog(tools.window, tools.configure, L"MXBTools"));
        parse.push_back(TimeToParse(calendar));
        actionFloorLarge.push_back(TimeToDialog(host.window, nullptr, L"MXBBenchFloor"));
    }
    End(tools);
    End(host);
    const double m = Median(menu), f = Median(floor), g = Median(manage), c = Median(configure);
    const double a = Median(actionFloor), cl = Median(configureLarge), p = Median(parse);
    const double al = Median(actionFloorLarge);
    std::printf("rounds                                  %d\n", rounds);
    std::printf("MXBTools Menu, start to window drawn    %.1f ms (median)\n", m);
    std::printf("empty Qt dialog, start to window drawn  %.1f ms (median)\n", f);
    std::printf("ratio                                   %.2f (target: at most 1.20)\n", m / f);
    std::printf("MXBTools Tools, start to window drawn   %.1f ms (median)\n", Median(toolsStart));
    std::printf("ratio                                   %.2f (target: at most 1.20)\n",
                Median(toolsStart) / f);
    std::printf(
        "the empty dialog with a line of text    %.1f ms (median; Menu %.2f, Tools %.2f "
        "times it)\n",
        Median(textFloor), m / Median(textFloor), Median(toolsStart) / Median(textFloor));
    std::printf("Manage from Tools, command to drawn     %.1f ms (median; the first %.1f ms)\n", g,
                manage.front());
    std::printf("empty dialog from a running program     %.1f ms (median; the first %.1f ms)\n", a,
                actionFloor.front());
    std::printf("ratio                                   %.2f\n", g / a);
    std::printf("Configure from Tools, command to drawn  %.1f ms (median; the first %.1f ms)\n", c,
                configure.front());
    std::printf("ratio                                   %.2f\n", c / a);
    std::printf("Configure, 5,000 appointments           %.1f ms (median; the first %.1f ms)\n", cl,
                configureLarge.front());
    std::printf("the calendar's parse alone              %.1f ms (median)\n", p);
    std::printf("empty dialog from a running program     %.1f ms (median, the same rounds)\n", al);
    std::printf("ratio to the dialog and the parse       %.2f (target: at most 1.50)\n",
                cl / (al + p));
    std::printf("MXBTools SetMode 2, start to end        %.1f ms (median)\n", Median(setMode));
    std::printf("MXBTools links Qt                       %s\n",
                LinksQt(bin / "MXBTools") ? "yes" : "no");
    return 0;
}
