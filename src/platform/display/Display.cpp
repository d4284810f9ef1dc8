/*
 * Plays the phone's screen, its power states and injected keys as state kept on the device instead
 * of driving hardware. Calls that change something check their arguments, then write the state
 * inside DeviceEffect and journal the change once it is stored; calls that ask read the same state
 * back. Screen power is shared by two routes, the power escapes and the system power call, so each
 * sees what the other set. Screen size is not stored but worked out from the profile's dpi and the
 * current orientation. A DC carries no drawing state and only proves that the caller got it from
 * GetDC.
 */
#include "platform/display/Display.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"
#include "platform/windows/Windows.h"
#include "platform/windows/WindowsInternal.h"

using namespace platform;

namespace {

// Empty on purpose: the type itself is what tells a screen DC from other handles, since HandleAs
// looks for exactly this class.
class DcObject : public HandleObject {};

bool IsScreenDc(HDC dc) {
    return HandleAs<DcObject>(reinterpret_cast<HANDLE>(dc)) != nullptr;
}

ULONG ScreenPower(Device& d) {
    return static_cast<ULONG>(d.StateInt("screen.power", VideoPowerOn));
}
DWORD Orientation(Device& d) {
    return static_cast<DWORD>(d.StateInt("screen.orientation", DMDO_0));
}
bool Turned(DWORD orientation) {
    return orientation == DMDO_90 || orientation == DMDO_270;
}

struct ScreenSize {
    int width;
    int height;
};

// The panel is 240 x 320, doubled from 192 dpi on; values between are not scaled. So 131 dpi gives
// 240 x 320, 192 dpi gives 480 x 640, and the latter turned by 90 degrees gives 640 x 480.
ScreenSize CurrentScreenSize(Device& d) {
    int scale = d.SettingInt("profile.dpi", 96) >= 192 ? 2 : 1;
    ScreenSize size{240 * scale, 320 * scale};
    if (Turned(Orientation(d)))
        std::swap(size.width, size.height);
    return size;
}

// Null for a value that is no orientation; ChangeDisplaySettingsEx relies on this to refuse such
// modes before it journals the name.
const char* OrientationName(DWORD orientation) {
    switch (orientation) {
        case DMDO_0:
            return "DMDO_0";
        case DMDO_90:
            return "DMDO_90";
        case DMDO_180:
            return "DMDO_180";
        case DMDO_270:
            return "DMDO_270";
    }
    return nullptr;
}

// On unless the profile says otherwise; any value but "1" turns the escapes off.
bool PowerEscapes(Device& d) {
    return d.Setting("profile.powerescapes", "1") == "1";
}

int SetScreenPowerState(const char* input, int inputSize) {
    VIDEO_POWER_MANAGEMENT request;
    if (!input || inputSize < static_cast<int>(sizeof request))
        return -1;
    // Copied out because the caller's bytes need not be aligned for the structure.
    std::memcpy(&request, input, sizeof request);
    if (request.Length < sizeof request || request.PowerState < VideoPowerOn ||
        request.PowerState > VideoPowerOff)
        return -1;
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.SetState("screen.power", std::to_string(request.PowerState)))
            return false;
        Journal("ExtEscape", "SETPOWERMANAGEMENT " + std::to_string(request.PowerState));
        return true;
    });
    return ok ? 1 : -1;
}

struct PowerStateName {
    const wchar_t* name;
    DWORD flag;
};

// The power manager's states by the names its registry gives them.
constexpr PowerStateName kPowerStates[] = {
    {L"on", POWER_STATE_ON},
    {L"useridle", POWER_STATE_USERIDLE},
    {L"systemidle", POWER_STATE_IDLE},
    {L"unattended", POWER_STATE_UNATTENDED},
    {L"suspend", POWER_STATE_SUSPEND},
    {L"off", POWER_STATE_OFF},
    {L"critical", POWER_STATE_CRITICAL},
    {L"reboot", POWER_STATE_RESET},
    {L"backlighton", POWER_STATE_BACKLIGHTON},
    {L"password", POWER_STATE_PASSWORD},
};

// A name takes precedence and the flags are then ignored. Without a name the flags must equal one
// entry exactly, so two states combined match nothing and give null.
const PowerStateName* FindPowerState(LPCWSTR name, DWORD flags) {
    for (const auto& state : kPowerStates)
        if (name ? EqualsNoCase(name, state.name) : flags == state.flag)
            return &state;
    return nullptr;
}

// A timer that injects a key every second for as long as its process lives (a program keeping
// the phone awake) would push everything else out of the journal within a day: a key that a
// timer repeats is journaled once a minute per process and key, and counted every time.
bool RepeatJournaled(Device& d, const std::string& key) {
    // Keys injected outside a timer are always journaled, and do not start or extend the minute of
    // a repeated one.
    if (!detail::InTimerProcedure())
        return true;
    static std::map<std::string, DWORD> lastLine;  // by device and key: tick count
    std::string which = d.Folder().string() + " " + key;
    DWORD now = GetTickCount();
    auto last = lastLine.find(which);
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // is 0x200, or 512 ms.
    if (last != lastLine.end() && now - last->second < 60000)
        return false;
    // Set only when a line is written. Were it set for every key, one repeated each second would
    // keep pushing the minute ahead and never be journaled again.
    lastLine[which] = now;
    return true;
}

}  // namespace

// A null window is accepted and stands for the screen. Every call makes a new handle, which the
// caller gives back through ReleaseDC.
HDC GetDC(HWND window) {
    if (window && !IsWindow(window))
        return nullptr;
    return reinterpret_cast<HDC>(NewHandle(std::make_shared<DcObject>()));
}

int ReleaseDC(HWND, HDC dc) {
    // Checked first so that a handle of another kind passed here by mistake is not closed.
    if (!IsScreenDc(dc))
        return 0;
    return ReleaseHandle(reinterpret_cast<HANDLE>(dc)) ? 1 : 0;
}

// Returns 1 when done, 0 for an escape that this screen does not offer, and -1 for a bad DC, a
// missing device or a buffer that is null or too small.
int ExtEscape(HDC dc, int escape, int inputSize, const char* input, int outputSize, char* output) {
    Device* d = Device::Current();
    if (!d || !IsScreenDc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    bool power = PowerEscapes(*d);
    switch (escape) {
        case QUERYESCSUPPORT: {
            DWORD asked = 0;
            if (!input || inputSize < static_cast<int>(sizeof asked))
                return -1;
            std::memcpy(&asked, input, sizeof asked);
            // Must agree with the cases below: with the power escapes off, both the query and the
            // escapes themselves answer 0.
            bool supported =
                asked == QUERYESCSUPPORT ||
                (power && (asked == SETPOWERMANAGEMENT || asked == GETPOWERMANAGEMENT));
            return supported ? 1 : 0;
        }
        case SETPOWERMANAGEMENT:
            return power ? SetScreenPowerState(input, inputSize) : 0;
        case GETPOWERMANAGEMENT: {
            if (!power)
                return 0;
            VIDEO_POWER_MANAGEMENT state{sizeof(VIDEO_POWER_MANAGEMENT), 1, ScreenPower(*d)};
            if (!output || outputSize < static_cast<int>(sizeof state))
                return -1;
            std::memcpy(output, &state, sizeof state);
            return 1;
        }
    }
    return 0;
}

// Turns the screen. A null mode goes back to the default orientation, which changes only through
// CDS_UPDATEREGISTRY: after a turn to DMDO_90 with flags 0, a null mode restores DMDO_0 if no
// default was ever stored.
LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODEW* mode, HWND window, DWORD flags,
                             LPVOID param) {
    Device* d = Device::Current();
    if (!d)
        return DISP_CHANGE_FAILED;
    if (deviceName || window || param)
        return DISP_CHANGE_BADPARAM;
    if (flags & ~(CDS_UPDATEREGISTRY | CDS_TEST))
        return DISP_CHANGE_BADFLAGS;
    DWORD orientation;
    if (mode) {
        if (mode->dmSize < kPhoneDevModeSize)
            return DISP_CHANGE_BADPARAM;
        // The panel's size and depth are fixed; only turning it is a mode this screen has.
        if (mode->dmFields != DM_DISPLAYORIENTATION)
            return DISP_CHANGE_BADMODE;
        orientation = mode->dmDisplayOrientation;
        if (!OrientationName(orientation))
            return DISP_CHANGE_BADMODE;
    } else {
        if (flags)
            return DISP_CHANGE_BADFLAGS;
        orientation = static_cast<DWORD>(d->StateInt("screen.orientation.default", DMDO_0));
    }
    // Placed after the checks, so a test is refused for the same arguments as a real change but
    // writes and journals nothing.
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    bool ok = DeviceEffect([&](Device& dev) {
        std::string value = std::to_string(orientation);
        if (!dev.SetState("screen.orientation", value))
            return false;
        if ((flags & CDS_UPDATEREGISTRY) && !dev.SetState("screen.orientation.default", value))
            return false;
        Journal("ChangeDisplaySettingsEx",
                std::string(OrientationName(orientation)) + " " + JournalHex(flags));
        return true;
    });
    return ok ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}

int GetDeviceCaps(HDC dc, int index) {
    Device* d = Device::Current();
    if (!d || !IsScreenDc(dc))
        return 0;
    switch (index) {
        case HORZRES:
            return CurrentScreenSize(*d).width;
        case VERTRES:
            return CurrentScreenSize(*d).height;
        case BITSPIXEL:
            return 16;
        case PLANES:
            return 1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            // The profile's value as it stands, not the 1 or 2 steps that the screen size uses.
            return static_cast<int>(d->SettingInt("profile.dpi", 96));
    }
    return 0;
}

int GetSystemMetrics(int index) {
    Device* d = Device::Current();
    if (!d)
        return 0;
    switch (index) {
        case SM_CXSCREEN:
            return CurrentScreenSize(*d).width;
        case SM_CYSCREEN:
            return CurrentScreenSize(*d).height;
    }
    return 0;
}

DWORD SetSystemPowerState(LPCWSTR stateName, DWORD stateFlags, DWORD options) {
    const PowerStateName* state = FindPowerState(stateName, stateFlags);
    if (!state)
        return ERROR_INVALID_PARAMETER;
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.SetState("system.power", ToUtf8(state->name)))
            return false;
        // Stays null for states that leave the screen's power as it was, such as "useridle". The
        // strings are the stored numbers that DisplayStatus shows as "on" (1) and "off" (4).
        const char* screen = nullptr;
        if (state->flag == POWER_STATE_ON)
            screen = "1";
        if (state->flag == POWER_STATE_SUSPEND || state->flag == POWER_STATE_OFF ||
            state->flag == POWER_STATE_UNATTENDED)
            screen = "4";
        if (screen && !d.SetState("screen.power", screen))
            return false;
        Journal("SetSystemPowerState", (stateName ? JournalText(stateName) : std::string("NULL")) +
                                           " " + JournalHex(stateFlags) + " " +
                                           JournalHex(options));
        return true;
    });
    return ok ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// Each call counts, so a press and its release sent separately add 2. The flags are part of the
// key text, which makes the two different keys for the journal's once-a-minute limit.
void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, std::uintptr_t) {
    DeviceEffect([&](Device& d) {
        std::string key =
            JournalHex(virtualKey, 2) + " " + JournalHex(scanCode, 2) + " " + JournalHex(flags);
        // Any key event counts as the user's activity: the idle timer starts again from now.
        if (!AddToState(d, "keys.count", 1) || !d.SetState("keys.last", key) ||
            !d.SetState("keys.last.time", DeviceTimeText()))
            return false;
        // Comes after the state is written, so a repeat left out of the journal still counts and
        // renews the last key's time.
        if (RepeatJournaled(d, key))
            Journal("keybd_event", key);
        return true;
    });
}

namespace platform {

std::vector<StatusLine> DisplayStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    // Indexed by the stored power value; a number beyond the last entry is shown as it is.
    static const char* const kPower[] = {"?", "on", "standby", "suspended", "off"};
    ULONG power = ScreenPower(*d);
    ScreenSize size = CurrentScreenSize(*d);
    const char* orientation = OrientationName(Orientation(*d));
    std::vector<StatusLine> lines = {
        {"Screen power", power <= VideoPowerOff ? kPower[power] : std::to_string(power)},
        {"Screen orientation", std::string(orientation ? orientation : "?") + " (" +
                                   std::to_string(size.width) + " x " +
                                   std::to_string(size.height) + ")"},
        {"Screen power escapes", PowerEscapes(*d) ? "yes" : "no"},
        {"System power", d->State("system.power", "on")},
    };
    long long keys = d->StateInt("keys.count", 0);
    lines.push_back({"Injected keys", keys == 0 ? "none"
                                                : std::to_string(keys) + " (last " +
                                                      d->State("keys.last") + " at " +
                                                      d->State("keys.last.time") + ")"});
    return lines;
}

const ServiceDescriptor kDisplayService{DisplayStatus};

}  // namespace platform
