#include "switching/PhoneMonitor.h"

#include <utility>
#include <vector>

#include "apply/BluetoothApply.h"
#include "core/Decimal.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/SettingsLock.h"
#include "platform/base/Time.h"
#include "platform/windows/Windows.h"

namespace switching {

using namespace core;
using namespace apply;

namespace {

constexpr DWORD kApiVersion = 0x20000;
constexpr DWORD kMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
constexpr DWORD kReinitRetryMs = 5000;
constexpr DWORD kFirstCapsSize = 1292;
constexpr DWORD kLineStates =
    LINEDEVSTATE_CONNECTED | LINEDEVSTATE_DISCONNECTED | LINEDEVSTATE_MSGWAITON;
// The Widcomm stack takes its time to come up, longer than switching it on waits for it at
// times, and a call may end before it is up. A stack asked on for a call that has ended is
// looked at this often, and switched off once it is up, for this long: a stack that comes up
// later than that did not come up for the call.
constexpr UINT kStackWatchPeriodMs = 200;
constexpr DWORD kStackWatchMs = 60000;

// The monitor's state, one per process. The telephony service calls the callback from this
// process's own event loop, on its one thread, so the handles need no lock.
struct Monitor {
    HLINEAPP lineApp = nullptr;
    DWORD deviceCount = 0;
    LONG device = -1;
    HLINE line = nullptr;
    bool reporting = false;
    // The call under way asked the Widcomm stack on.
    bool stackAskedForCall = false;
    // The thread timer that waits for a stack asked on for an ended call (0 when none does),
    // and since when it waits.
    UINT_PTR stackWatch = 0;
    DWORD stackWatchSince = 0;
};

Monitor& TheMonitor() {
    static Monitor monitor;
    return monitor;
}

void CloseLine() {
    Monitor& m = TheMonitor();
    lineClose(m.line);
    m.line = nullptr;
    m.reporting = false;
}

void ShutDown() {
    Monitor& m = TheMonitor();
    lineShutdown(m.lineApp);
    m.lineApp = nullptr;
}

void StopStackWatch() {
    Monitor& m = TheMonitor();
    if (m.stackWatch)
        KillTimer(nullptr, m.stackWatch);
    m.stackWatch = 0;
}

// The "BT State" of the mode current now.
std::wstring CurrentModeBluetoothState() {
    SettingsFile mode;
    mode.Load(ModeFilePathFromText(ReadGlobalValue(kDefaultModeKey)));
    std::wstring state = mode.Lookup(L"BT State");
    mode.Release();
    return state;
}

void WatchStack(HWND, UINT, UINT_PTR, DWORD) {
    Monitor& m = TheMonitor();
    if (ReadWidcommStackMode() == 1) {
        StopStackWatch();
        // A switch of mode since the call may have asked the stack on for itself: it stays on
        // when the mode current once that switch is done wants it. The lock waits for a switch
        // under way, which may be waiting for this very stack.
        SettingsLock lock;
        const std::wstring state =
            BluetoothStateToApply(CurrentModeBluetoothState(), CallUnderWay());
        if (PlanBluetoothState(DecimalValue(state)).widcomm != WidcommSwitch::On)
            SwitchWidcommStack(false);
    } else if (GetTickCount() - m.stackWatchSince > kStackWatchMs) {
        StopStackWatch();
    }
}

void StartStackWatch() {
    Monitor& m = TheMonitor();
    StopStackWatch();
    m.stackWatchSince = GetTickCount();
    m.stackWatch = SetTimer(nullptr, 0, kStackWatchPeriodMs, WatchStack);
}

void LineCallback(DWORD, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR, DWORD_PTR) {
    switch (CallEventOf(message, param1)) {
        case CallEvent::Begins:
            CallBluetoothSwitch(1);
            break;
        case CallEvent::Ends:
            CallBluetoothSwitch(0);
            // Every call leaves a freshly opened monitor behind.
            CloseLine();
            ShutDown();
            StartPhoneMonitor();
            break;
        case CallEvent::None:
            break;
    }
}

LONG InitializeTelephony() {
    Monitor& m = TheMonitor();
    DWORD started = GetTickCount();
    LONG result;
    do {
        result = lineInitialize(&m.lineApp, nullptr, LineCallback, nullptr, &m.deviceCount);
    } while (result == LINEERR_REINIT && GetTickCount() - started <= kReinitRetryMs);
    if (result == 0 && m.deviceCount == 0)
        result = LINEERR_NODEVICE;
    return result;
}

// The capabilities of a line into a buffer that grows to the size the service asks for.
bool LineHasVoice(DWORD device, DWORD apiVersion) {
    Monitor& m = TheMonitor();
    DWORD size = kFirstCapsSize;
    std::vector<DWORD> buffer;
    for (;;) {
        buffer.assign((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
        auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
        caps->dwTotalSize = size;
        if (lineGetDevCaps(m.lineApp, device, apiVersion, 0, caps) != 0)
            return false;
        if (caps->dwNeededSize <= size)
            return (caps->dwMediaModes & kMediaMode) != 0;
        size = caps->dwNeededSize;
    }
}

// The last voice line, -1 when there is none. A line whose version cannot be agreed ends the
// search with line 0.
LONG SelectDevice() {
    Monitor& m = TheMonitor();
    LONG selected = -1;
    for (DWORD device = 0; device < m.deviceCount; ++device) {
        DWORD negotiated = 0;
        LINEEXTENSIONID extension{};
        if (lineNegotiateAPIVersion(m.lineApp, device, kApiVersion, kApiVersion, &negotiated,
                                    &extension) != 0)
            return 0;
        if (LineHasVoice(device, negotiated))
            selected = static_cast<LONG>(device);
    }
    return selected;
}

}  // namespace

void StartPhoneMonitor() {
    Monitor& m = TheMonitor();
    if (InitializeTelephony() != 0) {
        if (m.lineApp)
            ShutDown();
        return;
    }
    m.device = SelectDevice();
    if (m.device == -1) {
        ShutDown();
        return;
    }
    if (lineOpen(m.lineApp, static_cast<DWORD>(m.device), &m.line, kApiVersion, 0, 1,
                 LINECALLPRIVILEGE_MONITOR, kMediaMode, nullptr) != 0) {
        m.line = nullptr;
        ShutDown();
        return;
    }
    if (lineSetStatusMessages(m.line, kLineStates, 0) != 0) {
        CloseLine();  // telephony stays started until the monitor is stopped
        return;
    }
    m.reporting = true;
}

void StopPhoneMonitor() {
    CloseLine();
    ShutDown();
}

bool PhoneMonitorRunning() {
    return TheMonitor().reporting;
}

CallEvent CallEventOf(DWORD message, DWORD_PTR param1) {
    if (message == LINE_APPNEWCALL)
        return CallEvent::Begins;
    if (message == LINE_CALLSTATE && param1 == LINECALLSTATE_DIALING)
        return CallEvent::Begins;
    if (message == LINE_CALLSTATE && param1 == LINECALLSTATE_DISCONNECTED)
        return CallEvent::Ends;
    return CallEvent::None;
}

void CallBluetoothSwitch(int callBegins) {
    if (callBegins != 0 && callBegins != 1)
        return;
    // The mode current now, not the one at the call's start: a switch during the call counts.
    std::optional<std::wstring> state = CallBluetoothState(CurrentModeBluetoothState(), callBegins);
    Monitor& m = TheMonitor();
    if (callBegins) {
        // A new call has the stack as its own mode says, whatever an earlier one asked.
        StopStackWatch();
        m.stackAskedForCall =
            state && PlanBluetoothState(DecimalValue(*state)).widcomm == WidcommSwitch::On;
        // Waiting for the stack serves this thread's events, the call's end among them.
        if (state)
            SetBluetoothState(*state);
        return;
    }
    const bool asked = std::exchange(m.stackAskedForCall, false);
    if (!state)
        return;
    const bool up = ReadWidcommStackMode() == 1;
    SetBluetoothState(*state);
    // Switching off finds nothing to switch while the stack is still coming up for this call.
    if (asked && !up)
        StartStackWatch();
}

}  // namespace switching
