// What the window list, the message queue and the endpoint share inside the platform.
#pragma once

#include <cstdint>
#include <string>

#include "platform/storage/Device.h"
#include "platform/windows/Windows.h"

namespace platform::detail {

// A window's handle is (id + 1) * 4 of its row in the list; 4 is the desktop.
constexpr std::uintptr_t kDesktopHandle = 4;
inline const HWND kDesktop = reinterpret_cast<HWND>(kDesktopHandle);
inline HWND WindowHandle(std::int64_t id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>((id + 1) * 4));
}
// The row id of a handle, or 0 for anything that is not a window's handle.
inline std::int64_t WindowId(HWND window) {
    auto value = reinterpret_cast<std::uintptr_t>(window);
    if (value < 8 || value % 4 != 0)
        return 0;
    return static_cast<std::int64_t>(value / 4 - 1);
}

// The device the windows, the queue and the endpoint of this process belong to. A process that
// moves to another device (tests do, one device per test) starts afresh there, as on a phone
// that was just switched on: its windows, queue, timers, classes and endpoint of the old device
// are dropped. nullptr without a device.
Device* WindowDevice();

// The thread's queue (MessageQueue.cpp).
// A message as the queue gives it out, stamped with the time it was made.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void QueuePosted(const MSG& message);
void DropQueuedFor(HWND window);  // a destroyed window's messages and timers
void ResetQueue();
TIMERPROC TimerProcedure(HWND window, UINT_PTR id);
// True while DispatchMessageW runs a timer's procedure: what it does is a timer's repeat.
bool InTimerProcedure();

// This process's windows (Windows.cpp).
bool IsOwnWindow(HWND window);
// Calls the window's procedure; 0 for a window that is not this process's or has none.
LRESULT CallOwnWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Messages to other processes (WindowMessages.cpp).
// Makes this process's endpoint take window messages and automation requests.
void ListenForWindowFrames();
std::string JournalHandle(HWND window);  // 0x00000020

// The endpoint (EndpointServer.cpp and EndpointClient.cpp).
void ResetEndpoint();

}  // namespace platform::detail
