// The phone's telephony line service (TAPI 2.0 line devices) with the cellular extensions for
// the radio's equipment state and network registration. The line devices are device data
// (ConfigureLineDevices); a standard phone has one, "Cellular Line", with interactive voice.
// Calls, and the events that reach processes monitoring a line, are in Calls.h.
//
// Versions: the service speaks TAPI 1.4 to 2.0 (0x00010004 to 0x00020000) and has no line
// extensions (extension version 0). Results are 0 or a LINEERR_ code; handles belong to the
// process that got them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Types.h"
#include "platform/base/Unique.h"
#include "platform/storage/ServiceDescriptor.h"

using DWORD_PTR = std::uintptr_t;

struct HLINEAPP__;
using HLINEAPP = HLINEAPP__*;
struct HLINE__;
using HLINE = HLINE__*;
struct HCALL__;
using HCALL = HCALL__*;

// hDevice is the line's or the call's handle, as the message says.
using LINECALLBACK = void (*)(DWORD hDevice, DWORD message, DWORD_PTR callbackInstance,
                              DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3);

constexpr LONG LINEERR_BADDEVICEID = static_cast<LONG>(0x80000002);
constexpr LONG LINEERR_INCOMPATIBLEAPIVERSION = static_cast<LONG>(0x8000000C);
constexpr LONG LINEERR_INCOMPATIBLEEXTVERSION = static_cast<LONG>(0x8000000D);
constexpr LONG LINEERR_INVALADDRESSSTATE = static_cast<LONG>(0x80000013);
constexpr LONG LINEERR_INVALAPPHANDLE = static_cast<LONG>(0x80000014);
constexpr LONG LINEERR_INVALLINEHANDLE = static_cast<LONG>(0x8000002B);
constexpr LONG LINEERR_INVALLINESTATE = static_cast<LONG>(0x8000002C);
constexpr LONG LINEERR_INVALMEDIAMODE = static_cast<LONG>(0x8000002F);
constexpr LONG LINEERR_INVALPARAM = static_cast<LONG>(0x80000032);
constexpr LONG LINEERR_INVALPOINTER = static_cast<LONG>(0x80000035);
constexpr LONG LINEERR_INVALPRIVSELECT = static_cast<LONG>(0x80000036);
constexpr LONG LINEERR_NODEVICE = static_cast<LONG>(0x80000042);
constexpr LONG LINEERR_NOMEM = static_cast<LONG>(0x80000044);
constexpr LONG LINEERR_OPERATIONFAILED = static_cast<LONG>(0x80000048);
constexpr LONG LINEERR_RESOURCEUNAVAIL = static_cast<LONG>(0x8000004B);
constexpr LONG LINEERR_STRUCTURETOOSMALL = static_cast<LONG>(0x8000004D);
constexpr LONG LINEERR_REINIT = static_cast<LONG>(0x80000052);

constexpr DWORD LINEMEDIAMODE_UNKNOWN = 0x00000002;
constexpr DWORD LINEMEDIAMODE_INTERACTIVEVOICE = 0x00000004;
constexpr DWORD LINEMEDIAMODE_AUTOMATEDVOICE = 0x00000008;
constexpr DWORD LINEMEDIAMODE_DATAMODEM = 0x00000010;
constexpr DWORD LINEMEDIAMODE_G3FAX = 0x00000020;

constexpr DWORD LINECALLPRIVILEGE_NONE = 0x00000001;
constexpr DWORD LINECALLPRIVILEGE_MONITOR = 0x00000002;
constexpr DWORD LINECALLPRIVILEGE_OWNER = 0x00000004;

constexpr DWORD LINE_CALLSTATE = 2;
constexpr DWORD LINE_LINEDEVSTATE = 8;
constexpr DWORD LINE_APPNEWCALL = 23;

constexpr DWORD LINECALLSTATE_IDLE = 0x00000001;
constexpr DWORD LINECALLSTATE_OFFERING = 0x00000002;
constexpr DWORD LINECALLSTATE_DIALING = 0x00000010;
constexpr DWORD LINECALLSTATE_CONNECTED = 0x00000100;
constexpr DWORD LINECALLSTATE_DISCONNECTED = 0x00004000;

constexpr DWORD LINEDISCONNECTMODE_NORMAL = 0x00000001;

constexpr DWORD LINEDEVSTATE_OTHER = 0x00000001;
constexpr DWORD LINEDEVSTATE_RINGING = 0x00000002;
constexpr DWORD LINEDEVSTATE_CONNECTED = 0x00000004;
constexpr DWORD LINEDEVSTATE_DISCONNECTED = 0x00000008;
constexpr DWORD LINEDEVSTATE_MSGWAITON = 0x00000010;
constexpr DWORD LINEDEVSTATE_MSGWAITOFF = 0x00000020;

constexpr DWORD STRINGFORMAT_UNICODE = 3;
constexpr DWORD LINEADDRESSMODE_ADDRESSID = 1;
constexpr DWORD LINEBEARERMODE_VOICE = 1;

// Cellular extensions: the radio.
constexpr DWORD LINEEQUIPSTATE_MINIMUM = 1;
constexpr DWORD LINEEQUIPSTATE_RXONLY = 2;
constexpr DWORD LINEEQUIPSTATE_TXONLY = 3;
constexpr DWORD LINEEQUIPSTATE_NOTXRX = 4;
constexpr DWORD LINEEQUIPSTATE_FULL = 5;

constexpr DWORD LINERADIOSUPPORT_OFF = 1;
constexpr DWORD LINERADIOSUPPORT_ON = 2;

constexpr DWORD LINEREGMODE_AUTOMATIC = 1;
constexpr DWORD LINEREGMODE_MANUAL = 2;
constexpr DWORD LINEREGMODE_MANAUTO = 3;

constexpr DWORD LINEOPFORMAT_NONE = 0;
constexpr DWORD LINEOPFORMAT_ALPHASHORT = 1;
constexpr DWORD LINEOPFORMAT_ALPHALONG = 2;
constexpr DWORD LINEOPFORMAT_NUMERIC = 4;

struct LINEEXTENSIONID {
    DWORD dwExtensionID0;
    DWORD dwExtensionID1;
    DWORD dwExtensionID2;
    DWORD dwExtensionID3;
};

struct LINEDIALPARAMS {
    DWORD dwDialPause;
    DWORD dwDialSpeed;
    DWORD dwDigitDuration;
    DWORD dwWaitForDialtone;
};

struct LINECALLPARAMS;

// A record of a fixed part and a variable part that follows it in the caller's buffer
// (dwTotalSize). The fixed part is 240 bytes for TAPI 1.4 and 252 for 2.0; the fields after
// dwDeviceClassesOffset belong to later versions and are never filled. When the buffer is too
// small for the variable part, the call succeeds with only the fixed part and dwNeededSize says
// how large a buffer must be.
struct LINEDEVCAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwProviderInfoSize;
    DWORD dwProviderInfoOffset;
    DWORD dwSwitchInfoSize;
    DWORD dwSwitchInfoOffset;
    DWORD dwPermanentLineID;
    DWORD dwLineNameSize;
    DWORD dwLineNameOffset;
    DWORD dwStringFormat;
    DWORD dwAddressModes;
    DWORD dwNumAddresses;
    DWORD dwBearerModes;
    DWORD dwMaxRate;
    DWORD dwMediaModes;
    DWORD dwGenerateToneModes;
    DWORD dwGenerateToneMaxNumFreq;
    DWORD dwGenerateDigitModes;
    DWORD dwMonitorToneMaxNumFreq;
    DWORD dwMonitorToneMaxNumEntries;
    DWORD dwMonitorDigitModes;
    DWORD dwGatherDigitsMinTimeout;
    DWORD dwGatherDigitsMaxTimeout;
    DWORD dwMedCtlDigitMaxListSize;
    DWORD dwMedCtlMediaMaxListSize;
    DWORD dwMedCtlToneMaxListSize;
    DWORD dwMedCtlCallStateMaxListSize;
    DWORD dwDevCapFlags;
    DWORD dwMaxNumActiveCalls;
    DWORD dwAnswerMode;
    DWORD dwRingModes;
    DWORD dwLineStates;
    DWORD dwUUIAcceptSize;
    DWORD dwUUIAnswerSize;
    DWORD dwUUIMakeCallSize;
    DWORD dwUUIDropSize;
    DWORD dwUUISendUserUserInfoSize;
    DWORD dwUUICallInfoSize;
    LINEDIALPARAMS MinDialParams;
    LINEDIALPARAMS MaxDialParams;
    LINEDIALPARAMS DefaultDialParams;
    DWORD dwNumTerminals;
    DWORD dwTerminalCapsSize;
    DWORD dwTerminalCapsOffset;
    DWORD dwTerminalTextEntrySize;
    DWORD dwTerminalTextSize;
    DWORD dwTerminalTextOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwLineFeatures;
    DWORD dwSettableDevStatus;
    DWORD dwDeviceClassesSize;
    DWORD dwDeviceClassesOffset;
    BYTE PermanentLineGuid[16];
    DWORD dwAddressTypes;
    BYTE ProtocolGuid[16];
    DWORD dwAvailableTracking;
};

// While the device setting "telephony.reinit_until" names a device time later than now
// ("YYYY-MM-DDTHH:MM:SS", optionally with ".mmm"), the service is restarting and answers
// LINEERR_REINIT. Otherwise *lineApp is the new application and *numDevs the line count (0 on
// a phone without lines).
LONG lineInitialize(HLINEAPP* lineApp, HINSTANCE instance, LINECALLBACK callback, LPCWSTR appName,
                    DWORD* numDevs);
LONG lineShutdown(HLINEAPP lineApp);
LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD lowVersion, DWORD highVersion,
                             DWORD* apiVersion, LINEEXTENSIONID* extensionId);
LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion,
                    LINEDEVCAPS* caps);
// privileges: LINECALLPRIVILEGE_NONE, _MONITOR, _OWNER or MONITOR | OWNER; an owner names the
// media modes it takes (some of the line's). A process that opens with monitor rights is
// registered in the device and gets the line's call events (Calls.h) from its event loop.
LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, HLINE* line, DWORD apiVersion, DWORD extVersion,
              DWORD_PTR callbackInstance, DWORD privileges, DWORD mediaModes,
              const LINECALLPARAMS* callParams);
LONG lineClose(HLINE line);
LONG lineSetStatusMessages(HLINE line, DWORD lineStates, DWORD addressStates);

// The radio: its equipment state (LINEEQUIPSTATE_), and whether it is on.
LONG lineGetEquipmentState(HLINE line, DWORD* equipState, DWORD* radioSupport);
LONG lineSetEquipmentState(HLINE line, DWORD equipState);
// Registers on the network; needs the radio in the full state. Manual modes name the operator.
LONG lineRegister(HLINE line, DWORD registerMode, LPCWSTR operatorName, DWORD operatorFormat);

namespace platform {

// A telephony application's registration and an open line, each closed when its scope ends (see
// base/Unique.h). Of the two, the line goes first: declare the registration before it.
using UniqueLineApp = Unique<HLINEAPP, lineShutdown>;
using UniqueLine = Unique<HLINE, lineClose>;

struct LineDeviceConfig {
    std::wstring name;
    DWORD mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE;
};
// Replaces the device's line devices (numbered from 0 in this order); an empty list leaves a
// phone without lines. Processes that have lines open keep them until they close them.
Status ConfigureLineDevices(const std::vector<LineDeviceConfig>& lines);
std::vector<LineDeviceConfig> LineDevices();

// Makes lineInitialize answer LINEERR_REINIT for the next milliseconds of device time (writes
// "telephony.reinit_until"); 0 ends a restart at once.
Status SetLineReinitFor(DWORD milliseconds);

// The radio's equipment state and registration, the line devices and their monitors, the
// calls (see Calls.h) and the SIM (see Sim.h).
std::vector<StatusLine> TelephonyStatus();
extern const ServiceDescriptor kTelephonyService;
// The radio's part of it.
std::vector<StatusLine> RadioStatus();

}  // namespace platform
