#include "program/Entry.h"

#include <optional>

#include "apply/CurrentMode.h"
#include "apply/WakeUp.h"
#include "core/Decimal.h"
#include "core/FailureReport.h"
#include "core/FirstRun.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/WindowTitles.h"
#include "platform/sound/Sound.h"
#include "program/CommandWindows.h"
#include "switching/ScheduledRun.h"
#include "switching/SwitchSchedule.h"
#include "switching/Watcher.h"

using namespace core;
using namespace apply;
using namespace switching;

namespace {

// The user closed the Tools window, where any mode may have been edited: the current one is
// applied again, and switch times may have changed. As for "SetMode", the today item and the
// tray are told before the mode is applied.
void AfterToolsWindow() {
    ApplyCurrentModeAgain(Refresh::Tell);
    ScheduleNextSwitch();
}

// What fell due since the last run is acted on up to now, and the next registration counts from
// there. Nothing writes a mode file meanwhile: the switches and the schedule share one reading.
void ScheduledRun() {
    WakeUpStep();
    std::vector<ModeSwitchTimes> switchTimes = ReadSwitchTimes();
    ULONGLONG actedUpTo = RunScheduledSwitches(switchTimes);
    RegisterRun(NextSwitchTime(switchTimes, actedUpTo, actedUpTo));
}

// Unlike a switch in a window, the command records the mode and shows it as current before it
// is applied, which can take a while (radio, Bluetooth): whoever started it sees the new mode at
// once. A number that names no mode file changes nothing. Choosing a mode by hand leaves the
// schedule as it is.
void SetMode(const std::wstring& number) {
    std::optional<int> mode = ParseDecimal(number);
    if (!mode)
        return;
    SettingsFile modeFile;
    int loaded = modeFile.Load(ModeFilePath(*mode));
    modeFile.Release();
    if (!loaded)
        return;
    // A mode that did not reach the phone has been reported; the run ends with the failure.
    (void)MakeModeCurrent(
        {.mode = *mode, .chosenBy = UserChoice::SetMode, .switchOption = kSwitchOptionOther},
        SwitchOrder::RecordThenApply);
}

// The commands of the command line.
enum class Command { None, Graph, Menu, Tools, AppRunAtTime, ReSchedule, SetMode };

Command CommandOf(const std::vector<std::wstring>& words) {
    if (words.size() <= 1)
        return Command::Graph;
    if (words.size() == 2) {
        const std::wstring& command = words[1];
        if (command == L"Menu")
            return Command::Menu;
        if (command == L"Tools")
            return Command::Tools;
        if (command == L"AppRunAtTime")
            return Command::AppRunAtTime;
        if (command == L"ReSchedule")
            return Command::ReSchedule;
    } else if (words.size() == 3 && words[1] == L"SetMode") {
        return Command::SetMode;
    }
    return Command::None;
}

bool OpensWindow(Command command) {
    return command == Command::Graph || command == Command::Menu || command == Command::Tools;
}

void Dispatch(Command command, const std::vector<std::wstring>& words) {
    switch (command) {
        case Command::Graph:
            commandwindows::OpenGraphWindow();
            break;
        case Command::Menu:
            commandwindows::OpenMenuWindow();
            break;
        case Command::Tools:
            commandwindows::OpenToolsWindow();
            AfterToolsWindow();
            break;
        case Command::AppRunAtTime:
            ScheduledRun();
            break;
        case Command::ReSchedule:
            ScheduleNextSwitch();
            MessageBeep(MB_ICONEXCLAMATION);
            break;
        case Command::SetMode:
            SetMode(words[2]);
            break;
        case Command::None:
            break;
    }
}

}  // namespace

int RunEntry(const std::vector<std::wstring>& words) {
    const Command command = CommandOf(words);
    // The windowed image runs the whole entry again: what this image did before handing over
    // would be done twice, and the window comes up that much later.
    if (OpensWindow(command))
        commandwindows::EnterWindowedImage();
    EnsureFirstRunFiles();
    Dispatch(command, words);
    EnsureWatcher();
    return ReportDeviceFaults() ? 1 : 0;
}

void EnsureWatcher() {
    if (FindWindowByTitle(L"MXBWnd"))
        return;
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    bool wanted =
        global.Lookup(kWatchCalendarKey) == kOptionOn || global.Lookup(kWatchPhoneKey) == kOptionOn;
    global.Release();
    if (wanted)
        RunWatcherWindow();
}
