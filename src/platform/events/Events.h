// Event objects. A named event is the device's: every process that creates or opens the name
// reaches the same event, and the device counts how often each name was signalled (the
// backlight driver and the power manager wait on "BackLightChangeEvent" and
// "PowerManager/ReloadActivityTimeouts"). Names are compared exactly, as kernel object names
// are. An unnamed event belongs to the process. Handles are closed with CloseHandle.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/storage/ServiceDescriptor.h"

constexpr DWORD EVENT_PULSE = 1;
constexpr DWORD EVENT_RESET = 2;
constexpr DWORD EVENT_SET = 3;

// A second create of a name opens the existing event (its reset mode and state stay) and sets
// ERROR_ALREADY_EXISTS. Gives null on failure.
HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL EventModify(HANDLE event, DWORD function);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);

namespace platform {

struct NamedEventInfo {
    std::wstring name;
    bool manualReset = false;
    bool signalled = false;
    long long signals = 0;  // sets and pulses since the device was made
};
std::vector<NamedEventInfo> NamedEvents();
// How often the named event was set or pulsed; 0 for a name never created.
long long NamedEventSignals(const std::wstring& name);

std::vector<StatusLine> EventsStatus();
extern const ServiceDescriptor kEventsService;

}  // namespace platform
