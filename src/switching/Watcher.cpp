#include "switching/Watcher.h"

#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/WindowTitles.h"
#include "platform/calendar/Calendar.h"
#include "platform/process/Process.h"
#include "switching/PhoneMonitor.h"
#include "switching/ScheduledRun.h"

namespace switching {

using namespace core;

namespace {

struct WatcherRecord {
    HWND window = nullptr;
    int phoneMonitor = 0;   // 1 while the phone monitor runs
    int calendarWatch = 0;  // 1 while calendar change notices lead to a new registration
};

// Where the window procedure finds the record of this process's one watcher.
WatcherRecord* watcherSlot = nullptr;

// Template 103, without a title of its own: the window carries "MXBWnd" only once it has won
// the claim, so no other run ever takes a window that is about to give up for a watcher.
const DLGTEMPLATE kWatcherTemplate{
    WS_POPUP | WS_CAPTION | DS_SETFONT | DS_FIXEDSYS, 0, 0, 0, 0, 77, 37, L""};

INT_PTR WatcherProcedure(HWND window, UINT message, WPARAM, LPARAM) {
    WatcherRecord* record = watcherSlot;
    if (!record)
        return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            record->window = window;
            // Two runs that end at the same moment both get here; the claim is atomic on the
            // device, so exactly one of them becomes the watcher.
            if (!platform::SetWindowTextUniqueW(window, kWatcherTitle)) {
                record->window = nullptr;
                DestroyWindow(window);
            }
            return FALSE;
        case WM_CLOSE:
            StopPhoneMonitor();
            DestroyWindow(window);
            PostQuitMessage(0);
            return FALSE;
        case WatchPhoneOnMessage:
            if (record->phoneMonitor == 0) {
                record->phoneMonitor = 1;
                StartPhoneMonitor();
            }
            return FALSE;
        case WatchCalendarOnMessage:
            record->calendarWatch = 1;
            return FALSE;
        case WatchPhoneOffMessage:
            record->phoneMonitor = 0;
            StopPhoneMonitor();
            return FALSE;
        case WatchCalendarOffMessage:
            record->calendarWatch = 0;
            return FALSE;
    }
    if (IsCalendarChangeNotice(message) && record->calendarWatch == 1)
        ScheduleNextSwitch();
    return FALSE;
}

// Set-up after creation: the watch options as the global settings give them now.
void StartWatching(WatcherRecord& record) {
    ShowWindow(record.window, SW_HIDE);
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    if (global.Lookup(kWatchCalendarKey) == kOptionOn) {
        record.calendarWatch = 1;
        // Notices come only to a watcher that registered when it was made.
        platform::WatchCalendarChanges(record.window);
    }
    if (global.Lookup(kWatchPhoneKey) == kOptionOn) {
        record.phoneMonitor = 1;
        StartPhoneMonitor();
    }
    global.Release();
}

}  // namespace

bool IsCalendarChangeNotice(UINT message) {
    return (message >= 0x8100 && message <= 0x8102) || (message >= 0x8105 && message <= 0x8107);
}

void RunWatcherWindow() {
    WatcherRecord record;
    watcherSlot = &record;
    if (!FindWindowByTitle(kWatcherTitle) &&
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &kWatcherTemplate, nullptr,
                                   WatcherProcedure, 0) &&
        record.window) {
        StartWatching(record);
        MSG message;
        // Every message of the thread, its timers included: a scheduled run's KeepAwakeTimer
        // goes on firing for as long as the watcher lives.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    watcherSlot = nullptr;
}

}  // namespace switching
