// Calls on the phone's voice lines and the events they give the processes that monitor a line.
//
// The network side is driven by the device (mxbdevice call incoming|dial|hangup, tests) and by
// the phone application (PhoneMakeCall). A call is on every voice line of the device (line
// devices with LINEMEDIAMODE_INTERACTIVEVOICE); every live process that opened such a line with
// monitor rights gets each event through its endpoint, without the raiser waiting for it, and
// its event loop calls the line's callback:
//   a new incoming call  LINE_APPNEWCALL: hDevice the line, param1 address 0, param2 the call,
//                        param3 LINECALLPRIVILEGE_MONITOR
//   a dialing call       LINE_CALLSTATE: hDevice the call, param1 LINECALLSTATE_DIALING,
//                        param3 LINECALLPRIVILEGE_MONITOR (the call is new to the monitor)
//   a hang-up            LINE_CALLSTATE: hDevice the call, param1 LINECALLSTATE_DISCONNECTED,
//                        param2 LINEDISCONNECTMODE_NORMAL
#pragma once

#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/storage/StatusLine.h"
#include "platform/telephony/Telephony.h"

constexpr DWORD PMCF_DEFAULT = 0x00000001;
constexpr DWORD PMCF_PROMPTBEFORECALLING = 0x00000002;

struct PHONEMAKECALLINFO {
    DWORD cbSize;
    DWORD dwFlags;
    LPCWSTR pszDestAddress;
    LPCWSTR pszAppName;
    LPCWSTR pszCalledParty;
    LPCWSTR pszComment;
};
// The record's size on the phone, whose pointers take four bytes; cbSize may give it or this
// build's sizeof(PHONEMAKECALLINFO).
constexpr DWORD kPhoneMakeCallInfoSize = 24;

// Hands a call to the phone application, which dials it: the device records it as the last call
// placed and raises a dialing call. Gives 0, or ERROR_INVALID_PARAMETER for a bad record or an
// empty number, without placing a call.
LONG PhoneMakeCall(PHONEMAKECALLINFO* info);

// Where the phone keeps the number of calls under way, for programs that need to know whether a
// call goes on: a REG_DWORD below HKEY_LOCAL_MACHINE.
constexpr wchar_t kPhoneStatePath[] = L"System\\State\\Phone";
constexpr wchar_t kActiveCallCountValue[] = L"Active Call Count";

namespace platform {

struct CallInfo {
    long long id = 0;
    std::wstring number;
    bool incoming = false;
    DWORD state = 0;      // LINECALLSTATE_
    std::string started;  // device time
};

// Each gives the number of monitors the event was sent to. A number must be given; hanging up
// ends every call under way and fails when there is none.
Result<int> RaiseIncomingCall(const std::wstring& number);
Result<int> RaiseDialingCall(const std::wstring& number);
Result<int> HangUpCalls();

std::vector<CallInfo> ActiveCalls();

struct LineMonitor {
    long pid = 0;
    DWORD device = 0;  // the line device
};
// The live processes that monitor a line, oldest first.
std::vector<LineMonitor> LineMonitors();

// Monitors, calls under way, the last call ended and the last call placed.
std::vector<StatusLine> CallsStatus();

}  // namespace platform
