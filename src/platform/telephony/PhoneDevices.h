// The telephony phone devices (TAPI 2.0): the handsets the phone has, with their volumes. The
// phone devices are device data (ConfigurePhoneDevices); a standard phone has one, "Cellular
// Phone", whose handset volume the phone uses in calls and which offers extension version
// 0x00010000.
//
// Versions: TAPI 1.4 to 2.0 (0x00010004 to 0x00020000). Results are 0 or a PHONEERR_ code;
// handles belong to the process that got them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/storage/ServiceDescriptor.h"
#include "platform/telephony/Telephony.h"

struct HPHONEAPP__;
using HPHONEAPP = HPHONEAPP__*;
struct HPHONE__;
using HPHONE = HPHONE__*;

using PHONECALLBACK = void (*)(DWORD hDevice, DWORD message, DWORD_PTR callbackInstance,
                               DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3);

constexpr LONG PHONEERR_BADDEVICEID = static_cast<LONG>(0x90000002);
constexpr LONG PHONEERR_INCOMPATIBLEAPIVERSION = static_cast<LONG>(0x90000003);
constexpr LONG PHONEERR_INCOMPATIBLEEXTVERSION = static_cast<LONG>(0x90000004);
constexpr LONG PHONEERR_INVALAPPHANDLE = static_cast<LONG>(0x90000007);
constexpr LONG PHONEERR_INVALHOOKSWITCHDEV = static_cast<LONG>(0x9000000F);
constexpr LONG PHONEERR_INVALPARAM = static_cast<LONG>(0x90000012);
constexpr LONG PHONEERR_INVALPHONEHANDLE = static_cast<LONG>(0x90000013);
constexpr LONG PHONEERR_INVALPOINTER = static_cast<LONG>(0x90000015);
constexpr LONG PHONEERR_INVALPRIVILEGE = static_cast<LONG>(0x90000016);
constexpr LONG PHONEERR_NOMEM = static_cast<LONG>(0x9000001A);
constexpr LONG PHONEERR_NOTOWNER = static_cast<LONG>(0x9000001B);
constexpr LONG PHONEERR_OPERATIONFAILED = static_cast<LONG>(0x9000001C);
constexpr LONG PHONEERR_STRUCTURETOOSMALL = static_cast<LONG>(0x90000021);

constexpr DWORD PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW = 1;
constexpr DWORD PHONEINITIALIZEEXOPTION_USEEVENT = 2;
constexpr DWORD PHONEINITIALIZEEXOPTION_USECOMPLETIONPORT = 3;

constexpr DWORD PHONEPRIVILEGE_MONITOR = 1;
constexpr DWORD PHONEPRIVILEGE_OWNER = 2;

constexpr DWORD PHONEHOOKSWITCHDEV_HANDSET = 1;
constexpr DWORD PHONEHOOKSWITCHDEV_SPEAKER = 2;
constexpr DWORD PHONEHOOKSWITCHDEV_HEADSET = 4;

constexpr DWORD PHONEHOOKSWITCHMODE_ONHOOK = 1;
constexpr DWORD PHONEHOOKSWITCHMODE_MIC = 2;
constexpr DWORD PHONEHOOKSWITCHMODE_SPEAKER = 4;
constexpr DWORD PHONEHOOKSWITCHMODE_MICSPEAKER = 8;

struct PHONEINITIALIZEEXPARAMS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwOptions;
    union {
        HANDLE hEvent;
        HANDLE hCompletionPort;
    } Handles;
    DWORD dwCompletionKey;
};
// The record's size on the phone, whose handles take four bytes; dwTotalSize may give it or this
// build's sizeof(PHONEINITIALIZEEXPARAMS).
constexpr DWORD kPhoneInitializeExParamsSize = 24;

struct PHONEEXTENSIONID {
    DWORD dwExtensionID0;
    DWORD dwExtensionID1;
    DWORD dwExtensionID2;
    DWORD dwExtensionID3;
};

// A fixed part and the variable part after it, as LINEDEVCAPS (Telephony.h): the fixed part is
// 144 bytes for TAPI 1.4 and 180 for 2.0; PermanentPhoneGuid belongs to a later version (the
// whole record is 196 bytes) and is never filled.
struct PHONECAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwProviderInfoSize;
    DWORD dwProviderInfoOffset;
    DWORD dwPhoneInfoSize;
    DWORD dwPhoneInfoOffset;
    DWORD dwPermanentPhoneID;
    DWORD dwPhoneNameSize;
    DWORD dwPhoneNameOffset;
    DWORD dwStringFormat;
    DWORD dwPhoneStates;
    DWORD dwHookSwitchDevs;
    DWORD dwHandsetHookSwitchModes;
    DWORD dwSpeakerHookSwitchModes;
    DWORD dwHeadsetHookSwitchModes;
    DWORD dwVolumeFlags;
    DWORD dwGainFlags;
    DWORD dwDisplayNumRows;
    DWORD dwDisplayNumColumns;
    DWORD dwNumRingModes;
    DWORD dwNumButtonLamps;
    DWORD dwButtonModesSize;
    DWORD dwButtonModesOffset;
    DWORD dwButtonFunctionsSize;
    DWORD dwButtonFunctionsOffset;
    DWORD dwLampModesSize;
    DWORD dwLampModesOffset;
    DWORD dwNumSetData;
    DWORD dwSetDataSize;
    DWORD dwSetDataOffset;
    DWORD dwNumGetData;
    DWORD dwGetDataSize;
    DWORD dwGetDataOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwDeviceClassesSize;
    DWORD dwDeviceClassesOffset;
    DWORD dwPhoneFeatures;
    DWORD dwSettableHandsetHookSwitchModes;
    DWORD dwSettableSpeakerHookSwitchModes;
    DWORD dwSettableHeadsetHookSwitchModes;
    DWORD dwMonitoredHandsetHookSwitchModes;
    DWORD dwMonitoredSpeakerHookSwitchModes;
    DWORD dwMonitoredHeadsetHookSwitchModes;
    BYTE PermanentPhoneGuid[16];
};

// *apiVersion gives the highest version the caller speaks (at least 2.0) and receives the
// highest the service speaks. With PHONEINITIALIZEEXOPTION_USEEVENT no callback is needed and
// params->Handles.hEvent receives the event the service signals; it belongs to the service and
// goes with phoneShutdown.
LONG phoneInitializeEx(HPHONEAPP* phoneApp, HINSTANCE instance, PHONECALLBACK callback,
                       LPCWSTR appName, DWORD* numDevs, DWORD* apiVersion,
                       PHONEINITIALIZEEXPARAMS* params);
LONG phoneShutdown(HPHONEAPP phoneApp);
LONG phoneNegotiateAPIVersion(HPHONEAPP phoneApp, DWORD deviceId, DWORD lowVersion,
                              DWORD highVersion, DWORD* apiVersion, PHONEEXTENSIONID* extensionId);
LONG phoneGetDevCaps(HPHONEAPP phoneApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion,
                     PHONECAPS* caps);
// extVersion: 0, or the device's extension version.
LONG phoneOpen(HPHONEAPP phoneApp, DWORD deviceId, HPHONE* phone, DWORD apiVersion,
               DWORD extVersion, DWORD_PTR callbackInstance, DWORD privilege);
LONG phoneNegotiateExtVersion(HPHONEAPP phoneApp, DWORD deviceId, DWORD apiVersion,
                              DWORD lowExtVersion, DWORD highExtVersion, DWORD* extVersion);
// Needs owner rights. The phones have a handset only; volumes run from 0 to 0xFFFF, and larger
// values are taken as 0xFFFF.
LONG phoneSetVolume(HPHONE phone, DWORD hookSwitchDev, DWORD volume);
LONG phoneClose(HPHONE phone);

namespace platform {

// A phone application's registration and an open phone device, as UniqueLineApp and UniqueLine.
using UniquePhoneApp = Unique<HPHONEAPP, phoneShutdown>;
using UniquePhone = Unique<HPHONE, phoneClose>;

struct PhoneDeviceConfig {
    std::wstring name;
    DWORD extVersion = 0x00010000;  // 0: no extensions
    DWORD handsetVolume = 0xCCCC;
};
// Replaces the device's phone devices (numbered from 0 in this order).
Status ConfigurePhoneDevices(const std::vector<PhoneDeviceConfig>& phones);
std::vector<PhoneDeviceConfig> PhoneDevices();

// Each phone device with its handset volume.
std::vector<StatusLine> PhoneDevicesStatus();
extern const ServiceDescriptor kPhoneDevicesService;

}  // namespace platform
