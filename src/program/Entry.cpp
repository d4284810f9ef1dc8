#include "program/Entry.h"

#include <optional>

#include "apply/ApplyMode.h"
#include "apply/NotificationsApply.h"
#include "apply/WakeUp.h"
#include "core/Decimal.h"
#include "core/FirstRun.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/WindowLookup.h"
#include "platform/sound/Sound.h"
#include "platform/storage/Database.h"
#include "program/CommandWindows.h"
#include "switching/ScheduledRun.h"
#include "switching/SwitchSchedule.h"
#include "switching/Watcher.h"

namespace {

// The mode and its notifications go into the device as one transaction (each apply's own batch
// joins this one), committed early only where the apply waits for another process.
void ApplyModeFile(const std::wstring& path) {
    platform::WriteBatch batch;
    ApplyMode(path);
    ApplyNotifications(path);
}

// The user closed the Tools window, where any mode may have been edited: the current one is
// applied again, and switch times may have changed.
void AfterToolsWindow() {
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    std::wstring current = global.Lookup(L"DefaultMode");
    global.Release();
    BroadcastRefresh();
    ApplyModeFile(ModeFilePathFromText(current));
    ScheduleNextSwitch();
}

void ScheduledRun() {
    WakeUpStep();
    RunCalendarSwitch();
    // Neither step writes a mode file: the time step and the schedule share one reading.
    std::vector<ModeSwitchTimes> switchTimes = ReadSwitchTimes();
    RunTimeSwitch(switchTimes);
    ScheduleNextSwitch(switchTimes);
}

// The mode is recorded and shown as current before it is applied, which can take a while (radio,
// Bluetooth). Choosing a mode by hand leaves the schedule as it is.
void SetMode(const std::wstring& number) {
    std::optional<int> mode = ParseDecimal(number);
    if (!mode)
        return;
    std::wstring path = ModeFilePath(*mode);
    SettingsFile modeFile;
    int loaded = modeFile.Load(path);
    modeFile.Release();
    if (!loaded)
        return;
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    global.Update(L"DefaultMode", std::to_wstring(*mode));
    global.Update(L"SwitchOption", L"1");
    global.Save();
    global.Release();
    BroadcastRefresh();
    ApplyModeFile(path);
}

void Dispatch(const std::vector<std::wstring>& words) {
    if (words.size() <= 1) {
        commandwindows::OpenGraphWindow();
    } else if (words.size() == 2) {
        const std::wstring& command = words[1];
        if (command == L"Menu") {
            commandwindows::OpenMenuWindow();
        } else if (command == L"Tools") {
            commandwindows::OpenToolsWindow();
            AfterToolsWindow();
        } else if (command == L"AppRunAtTime") {
            ScheduledRun();
        } else if (command == L"ReSchedule") {
            ScheduleNextSwitch();
            MessageBeep(MB_ICONEXCLAMATION);
        }
    } else if (words.size() == 3 && words[1] == L"SetMode") {
        SetMode(words[2]);
    }
}

}  // namespace

void RunEntry(const std::vector<std::wstring>& words) {
    EnsureFirstRunFiles();
    Dispatch(words);
    EnsureWatcher();
}

void EnsureWatcher() {
    if (FindWindowByTitle(L"MXBWnd"))
        return;
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    bool wanted = global.Lookup(L"WatchCalendar") == L"1" || global.Lookup(L"WatchPhone") == L"1";
    global.Release();
    if (wanted)
        RunWatcherWindow();
}
