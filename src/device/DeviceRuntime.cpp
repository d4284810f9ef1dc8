#include "device/DeviceRuntime.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device/Launch.h"
#include "device/MessageLoop.h"
#include "device/WindowJournal.h"
#include "platform/base/Text.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/schedule/Schedule.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"

namespace mxbdevice {

namespace {

constexpr UINT kRefreshMessage = 0x628;
constexpr wchar_t kTodayScreenTitle[] = L"Desktop";
constexpr UINT_PTR kStackOnTimer = 1;
constexpr UINT_PTR kSchedulerTimer = 2;
// The platform looks at its registrations this often; the device clock may also be set
// forward from outside at any moment, so the check is a short poll rather than one long wait.
constexpr UINT kSchedulerPeriodMs = 200;

LRESULT PassiveProcedure(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// The today item and the tray program only show the current mode; what this build needs of
// them is the proof that each refresh reached them.
LRESULT CompanionProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRefreshMessage) {
        wchar_t title[260];
        GetWindowTextW(window, title, 260);
        JournalReceived(window, title, message, wParam, lParam);
    }
    return 0;
}

void SetWidcommStackMode(DWORD mode) {
    platform::UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Widcomm\\BtConfig\\General", 0, KEY_SET_VALUE,
                      key.Put()) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key.Get(), L"StackMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode),
                   sizeof mode);
}

// The Widcomm stack's tray window: it switches the stack off at once and on only after a
// while, as the real stack takes its time to come up (the program polls for it).
LRESULT WidcommTrayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (wParam & 0xFFFF) == platform::kWidcommStackOn) {
        platform::Device* device = platform::Device::Current();
        long long delay = device ? device->SettingInt("widcomm.delay_ms", 500) : 500;
        if (delay <= 0) {
            SetWidcommStackMode(1);
        } else {
            SetTimer(window, kStackOnTimer, static_cast<UINT>(delay), nullptr);
        }
    } else if (message == WM_COMMAND && (wParam & 0xFFFF) == platform::kWidcommStackOff) {
        KillTimer(window, kStackOnTimer);
        SetWidcommStackMode(0);
    } else if (message == WM_TIMER && wParam == kStackOnTimer) {
        KillTimer(window, kStackOnTimer);
        SetWidcommStackMode(1);
    }
    return 0;
}

void StartDueRegistrations(HWND, UINT, UINT_PTR, DWORD) {
    // The runtime goes on with the other registrations; the person who runs it learns of the
    // start that failed and why.
    for (const platform::StartRegistration& start :
         platform::TakeDueStarts(platform::DeviceNowMs()))
        if (auto started = StartRegisteredProgram(start.application); !started)
            std::fprintf(stderr, "mxbdevice: cannot start %s: %s\n",
                         platform::ToUtf8(start.application).c_str(), started.message().c_str());
}

}  // namespace

platform::Result<long> StartRegisteredProgram(const std::wstring& devicePath) {
    return StartProgram(devicePath, {L"AppRunAtTime"});
}

platform::Result<std::unique_ptr<RuntimeWindows>> RuntimeWindows::Make() {
    platform::Device* device = platform::Device::Current();
    if (!device)
        return platform::Status::Error(platform::Device::OpenError());
    std::string stacks = device->Setting("profile.bluetooth", "ms");

    // A phone is switched on once: the today screen's title is claimed the way a program
    // claims a title that must be unique, so a second runtime does not start everything twice.
    HWND today = MakeToolWindow(L"DesktopExplorerWindow", L"", PassiveProcedure, nullptr);
    if (!today)
        return platform::Status::Error("cannot make the runtime's windows");
    if (!platform::SetWindowTextUniqueW(today, kTodayScreenTitle)) {
        DestroyWindow(today);
        std::string owner;
        for (const platform::WindowInfo& window : platform::ListWindows())
            if (window.title == kTodayScreenTitle && window.parent == nullptr)
                owner = " (process " + std::to_string(window.pid) + ")";
        return platform::Status::Error("the device runtime runs already" + owner);
    }
    std::unique_ptr<RuntimeWindows> made(new RuntimeWindows);
    // The program's today item is a child of the today screen, as on the phone.
    std::vector<HWND>& windows = made->windows_;
    windows.push_back(today);
    windows.push_back(MakeToolWindow(L"MXBTodayItem", L"MXBToday", CompanionProcedure, today));
    windows.push_back(MakeToolWindow(L"MXBTrayWindow", L"MXBTray", CompanionProcedure, nullptr));
    if (stacks == "widcomm" || stacks == "both")
        windows.push_back(MakeToolWindow(platform::kWidcommTrayClass, platform::kWidcommTrayTitle,
                                         WidcommTrayProcedure, nullptr));
    for (HWND window : windows)
        if (!window)
            return platform::Status::Error("cannot make the runtime's windows");
    return made;
}

RuntimeWindows::~RuntimeWindows() {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (*it)
            DestroyWindow(*it);
}

platform::Status RunDeviceRuntime() {
    auto windows = MXB_TRY(RuntimeWindows::Make());
    StartDueRegistrations(nullptr, 0, 0, 0);
    SetTimer(nullptr, kSchedulerTimer, kSchedulerPeriodMs, StartDueRegistrations);
    ServeUntilStopped();
    KillTimer(nullptr, kSchedulerTimer);
    return {};
}

}  // namespace mxbdevice
