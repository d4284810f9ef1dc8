/*
 * Keeps a process's registrations and open phones in memory, and the phone devices themselves in
 * the device database. A caller registers with phoneInitializeEx, opens a device by number with
 * phoneOpen, and then works through the handle it got until phoneClose or phoneShutdown. Requests
 * check the handle first, then the device row and the versions named, and give a PHONEERR_ code at
 * the first thing that fails. Device rows are read afresh on each request, so volumes and names
 * aren't cached in the handle tables. ConfigurePhoneDevices replaces those rows, and the status
 * lines are built from them.
 */
#include "platform/telephony/PhoneDevices.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

#include "platform/base/Text.h"
#include "platform/events/Events.h"
#include "platform/process/Process.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"
#include "platform/telephony/CapsRecord.h"

using namespace platform;

namespace {

constexpr DWORD kLowestApi = 0x00010004;
constexpr DWORD kHighestApi = 0x00020000;

struct PhoneApp {
    HANDLE event = nullptr;  // the service's event for PHONEINITIALIZEEXOPTION_USEEVENT
};

// Holds the device's number rather than a copy of its row, so a request made through the handle
// reaches whatever row has that number at the time.
struct OpenPhone {
    std::uintptr_t app = 0;
    DWORD device = 0;
    DWORD privilege = 0;
};

// Both kinds of handle draw on the one counter, so a value is never in both maps, and a phone
// handle passed where an application handle is wanted isn't found.
struct PhoneTables {
    std::map<std::uintptr_t, PhoneApp> apps;
    std::map<std::uintptr_t, OpenPhone> phones;
    std::uintptr_t next = 0x20000;
};

PhoneTables& Tables() {
    static PhoneTables tables;
    return tables;
}

// Turns a handle into its map key without dereferencing it: the handle types are only declared,
// and their pointers are numbers in disguise. Null becomes 0, which the counter, starting at
// 0x20000, doesn't hand out, so null handles are refused like unknown ones.
std::uintptr_t Value(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

bool KnownApp(HPHONEAPP app) {
    return Tables().apps.count(Value(app)) > 0;
}

// The pointer leads into the map's own entry. It survives other phones being opened or closed, but
// not the erasing of this one by phoneClose or phoneShutdown.
OpenPhone* FindPhone(HPHONE phone) {
    auto it = Tables().phones.find(Value(phone));
    return it == Tables().phones.end() ? nullptr : &it->second;
}

// Gives nothing when no row has this id, which callers turn into PHONEERR_BADDEVICEID.
std::optional<PhoneDeviceConfig> PhoneDevice(Device& d, DWORD id) {
    auto& st =
        d.Db().Prepare("SELECT name, ext_version, handset_volume FROM phone_devices WHERE id = ?");
    std::optional<PhoneDeviceConfig> phone;
    if (st.Bind(1, std::int64_t{id}).Step())
        phone = PhoneDeviceConfig{st.WText(0), static_cast<DWORD>(st.Int(1)),
                                  static_cast<DWORD>(st.Int(2))};
    // The values are copied into the result before the statement is reset, so nothing returned
    // depends on its current row.
    st.Reset();
    return phone;
}

DWORD PhoneCount(Device& d) {
    auto& st = d.Db().Prepare("SELECT COUNT(*) FROM phone_devices");
    DWORD count = st.Step() ? static_cast<DWORD>(st.Int(0)) : 0;
    st.Reset();
    return count;
}

bool ApiVersionKnown(DWORD version) {
    return version >= kLowestApi && version <= kHighestApi;
}

// Handle values stay small, as a callback receives them as DWORDs, in a range of their own.
std::uintptr_t NewHandle() {
    auto& tables = Tables();
    // The first handle is 0x20000, the next 0x20004. A closed handle's value isn't put back, so a
    // stale handle doesn't come to mean a newer phone.
    std::uintptr_t value = tables.next;
    tables.next += 4;
    return value;
}

// Fills phone only on success. Without a current device it gives PHONEERR_NOMEM, which keeps that
// case apart from a wrong device number.
LONG FindPhoneDevice(DWORD deviceId, PhoneDeviceConfig& phone) {
    Device* d = Device::Current();
    if (!d)
        return PHONEERR_NOMEM;
    auto found = PhoneDevice(*d, deviceId);
    if (!found)
        return PHONEERR_BADDEVICEID;
    phone = std::move(*found);
    return 0;
}

// A call that works on a device at a version checks both versions it names; an extension
// version of 0 asks for none.
LONG CheckVersions(const PhoneDeviceConfig& phone, DWORD apiVersion, DWORD extVersion) {
    if (!ApiVersionKnown(apiVersion))
        return PHONEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0 && extVersion != phone.extVersion)
        return PHONEERR_INCOMPATIBLEEXTVERSION;
    return 0;
}

}  // namespace

LONG phoneInitializeEx(HPHONEAPP* phoneApp, HINSTANCE, PHONECALLBACK callback, LPCWSTR,
                       DWORD* numDevs, DWORD* apiVersion, PHONEINITIALIZEEXPARAMS* params) {
    if (!phoneApp || !numDevs || !apiVersion)
        return PHONEERR_INVALPOINTER;
    if (*apiVersion < 0x00020000)
        return PHONEERR_INCOMPATIBLEAPIVERSION;
    // Without params the caller gets the hidden window option, which in turn makes the callback
    // compulsory below.
    DWORD options = PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW;
    if (params) {
        // The size is checked before dwOptions is read. A record that is too small is left
        // untouched, including its dwNeededSize.
        if (params->dwTotalSize < kPhoneInitializeExParamsSize)
            return PHONEERR_STRUCTURETOOSMALL;
        options = params->dwOptions;
    }
    // Without a window to post to or an event to signal, the service can only call back.
    if (options == PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW && !callback)
        return PHONEERR_INVALPOINTER;
    // Completion ports are refused here, along with unknown option values.
    if (options != PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW &&
        options != PHONEINITIALIZEEXOPTION_USEEVENT)
        return PHONEERR_INVALPARAM;
    Device* d = Device::Current();
    if (!d)
        return PHONEERR_NOMEM;
    PhoneApp app;
    if (options == PHONEINITIALIZEEXOPTION_USEEVENT) {
        // A manual-reset event, not signalled at first. params can't be null here, since this
        // option can only have come from it.
        app.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!app.event)
            return PHONEERR_NOMEM;
        params->Handles.hEvent = app.event;
        params->dwNeededSize = params->dwUsedSize = kPhoneInitializeExParamsSize;
    }
    // The handle is made only after the last step that can fail with an error code, so a refused
    // call leaves no registration behind.
    std::uintptr_t value = NewHandle();
    Tables().apps[value] = app;
    *phoneApp = reinterpret_cast<HPHONEAPP>(value);
    *numDevs = PhoneCount(*d);
    *apiVersion = kHighestApi;
    return 0;
}

LONG phoneShutdown(HPHONEAPP phoneApp) {
    auto& tables = Tables();
    auto it = tables.apps.find(Value(phoneApp));
    if (it == tables.apps.end())
        return PHONEERR_INVALAPPHANDLE;
    // Closes the application's phones along with it, as their handles would otherwise go on
    // working after their owner is gone. This erases from the other map, so the iterator to the
    // application stays valid for the steps below.
    std::erase_if(tables.phones,
                  [&](const auto& entry) { return entry.second.app == Value(phoneApp); });
    if (it->second.event)
        CloseHandle(it->second.event);
    tables.apps.erase(it);
    return 0;
}

LONG phoneNegotiateAPIVersion(HPHONEAPP phoneApp, DWORD deviceId, DWORD lowVersion,
                              DWORD highVersion, DWORD* apiVersion, PHONEEXTENSIONID* extensionId) {
    if (!KnownApp(phoneApp))
        return PHONEERR_INVALAPPHANDLE;
    if (!apiVersion)
        return PHONEERR_INVALPOINTER;
    PhoneDeviceConfig phone;
    if (LONG error = FindPhoneDevice(deviceId, phone))
        return error;
    // The caller's range must overlap 0x00010004 to 0x00020000, and the answer is the top of the
    // overlap. For example, 0x00010004 to 0x00030000 gives 0x00020000, while 0x00010004 to
    // 0x00010004 gives 0x00010004.
    if (lowVersion > highVersion || highVersion < kLowestApi || lowVersion > kHighestApi)
        return PHONEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = std::min(highVersion, kHighestApi);
    if (extensionId)
        *extensionId = PHONEEXTENSIONID{};
    return 0;
}

LONG phoneGetDevCaps(HPHONEAPP phoneApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion,
                     PHONECAPS* caps) {
    if (!KnownApp(phoneApp))
        return PHONEERR_INVALAPPHANDLE;
    PhoneDeviceConfig phone;
    if (LONG error = FindPhoneDevice(deviceId, phone))
        return error;
    if (LONG error = CheckVersions(phone, apiVersion, extVersion))
        return error;
    if (!caps)
        return PHONEERR_INVALPOINTER;
    // The fixed part ends where the fields of the next version begin: 180 bytes from version 2.0
    // on, 144 below it. Writing more would overrun the record of a caller built for the older
    // layout.
    const DWORD fixed = apiVersion >= 0x00020000 ? offsetof(PHONECAPS, PermanentPhoneGuid)
                                                 : offsetof(PHONECAPS, dwDeviceClassesSize);
    // This clears the fixed part, so the fields must be filled after it; those not set below stay
    // 0.
    if (!BeginCapsRecord(caps, fixed))
        return PHONEERR_STRUCTURETOOSMALL;
    // Device 0 gets 0x00020000 and device 1 gets 0x00020001, so the ids differ between devices and
    // stay the same from call to call.
    caps->dwPermanentPhoneID = 0x00020000 + deviceId;
    caps->dwStringFormat = STRINGFORMAT_UNICODE;
    caps->dwHookSwitchDevs = PHONEHOOKSWITCHDEV_HANDSET;
    caps->dwHandsetHookSwitchModes = PHONEHOOKSWITCHMODE_ONHOOK | PHONEHOOKSWITCHMODE_MIC |
                                     PHONEHOOKSWITCHMODE_SPEAKER | PHONEHOOKSWITCHMODE_MICSPEAKER;
    caps->dwVolumeFlags = PHONEHOOKSWITCHDEV_HANDSET;
    // When the name doesn't fit, the call still succeeds: its offset and size stay 0, and
    // dwNeededSize tells the caller how much room to ask with next time.
    PlaceCapsName(caps, fixed, phone.name, caps->dwPhoneNameOffset, caps->dwPhoneNameSize);
    return 0;
}

// Each open makes a handle of its own, even for a device already open. The privilege must be
// exactly one of the two values; both combined are refused.
LONG phoneOpen(HPHONEAPP phoneApp, DWORD deviceId, HPHONE* phone, DWORD apiVersion,
               DWORD extVersion, DWORD_PTR, DWORD privilege) {
    if (!KnownApp(phoneApp))
        return PHONEERR_INVALAPPHANDLE;
    if (!phone)
        return PHONEERR_INVALPOINTER;
    PhoneDeviceConfig device;
    if (LONG error = FindPhoneDevice(deviceId, device))
        return error;
    if (LONG error = CheckVersions(device, apiVersion, extVersion))
        return error;
    if (privilege != PHONEPRIVILEGE_MONITOR && privilege != PHONEPRIVILEGE_OWNER)
        return PHONEERR_INVALPRIVILEGE;
    std::uintptr_t value = NewHandle();
    Tables().phones[value] = OpenPhone{Value(phoneApp), deviceId, privilege};
    *phone = reinterpret_cast<HPHONE>(value);
    return 0;
}

LONG phoneNegotiateExtVersion(HPHONEAPP phoneApp, DWORD deviceId, DWORD apiVersion,
                              DWORD lowExtVersion, DWORD highExtVersion, DWORD* extVersion) {
    if (!KnownApp(phoneApp))
        return PHONEERR_INVALAPPHANDLE;
    if (!extVersion)
        return PHONEERR_INVALPOINTER;
    PhoneDeviceConfig phone;
    if (LONG error = FindPhoneDevice(deviceId, phone))
        return error;
    if (!ApiVersionKnown(apiVersion))
        return PHONEERR_INCOMPATIBLEAPIVERSION;
    // The result is the device's one extension version, provided the caller's range includes it.
    // With 0x00010000, a range of 0x00010000 to 0x00020000 is accepted and one starting at
    // 0x00010001 is refused. A device at 0 has no extensions, so any range fails.
    if (phone.extVersion == 0 || lowExtVersion > phone.extVersion ||
        highExtVersion < phone.extVersion)
        return PHONEERR_INCOMPATIBLEEXTVERSION;
    *extVersion = phone.extVersion;
    return 0;
}

LONG phoneSetVolume(HPHONE phone, DWORD hookSwitchDev, DWORD volume) {
    OpenPhone* open = FindPhone(phone);
    if (!open)
        return PHONEERR_INVALPHONEHANDLE;
    if (open->privilege != PHONEPRIVILEGE_OWNER)
        return PHONEERR_NOTOWNER;
    if (hookSwitchDev != PHONEHOOKSWITCHDEV_HANDSET)
        return PHONEERR_INVALHOOKSWITCHDEV;
    // Clamped before it is stored and journalled, so both show the volume in effect: 0x12345
    // becomes 0xFFFF.
    volume = std::min<DWORD>(volume, 0xFFFF);
    DWORD device = open->device;
    bool ok = DeviceEffect([&](Device& d) {
        bool stored = d.Db()
                          .Prepare("UPDATE phone_devices SET handset_volume = ? WHERE id = ?")
                          .Bind(1, std::int64_t{volume})
                          .Bind(2, std::int64_t{device})
                          .Run();
        // An update that matches no row still runs without error. The count catches a device that
        // was removed by ConfigurePhoneDevices while the phone was open.
        if (!stored || d.Db().Changes() != 1)
            return false;
        // Comes after the update, so a volume that couldn't be stored isn't journalled as set.
        Journal("phoneSetVolume", "HANDSET " + JournalHex(volume, 4));
        return true;
    });
    return ok ? 0 : PHONEERR_OPERATIONFAILED;
}

LONG phoneClose(HPHONE phone) {
    // A second close of the same handle is reported as an invalid handle.
    if (!FindPhone(phone))
        return PHONEERR_INVALPHONEHANDLE;
    Tables().phones.erase(Value(phone));
    return 0;
}

namespace platform {

// Open phones keep their device number through this: they then refer to the new device at that
// position, or to none if the list got shorter.
Status ConfigurePhoneDevices(const std::vector<PhoneDeviceConfig>& phones) {
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.Db().Prepare("DELETE FROM phone_devices").Run())
            return false;
        for (std::size_t i = 0; i < phones.size(); ++i) {
            // The position in the list becomes the id callers open the device by. The volume is
            // held to the same 0xFFFF limit as in phoneSetVolume.
            if (!d.Db()
                     .Prepare("INSERT INTO phone_devices(id, name, ext_version, handset_volume) "
                              "VALUES(?, ?, ?, ?)")
                     .Bind(1, static_cast<std::int64_t>(i))
                     .Bind(2, phones[i].name)
                     .Bind(3, std::int64_t{phones[i].extVersion})
                     .Bind(4, std::int64_t{std::min<DWORD>(phones[i].handsetVolume, 0xFFFF)})
                     .Run())
                return false;
        }
        return true;
    });
    return ok ? Status() : Status::Error("cannot write the phone devices");
}

// Ordered by id, so that a device's index in the result matches its number when the rows are
// numbered from 0 without gaps, as ConfigurePhoneDevices writes them. Without a current device the
// list is empty.
std::vector<PhoneDeviceConfig> PhoneDevices() {
    std::vector<PhoneDeviceConfig> phones;
    Device* d = Device::Current();
    if (!d)
        return phones;
    auto& st =
        d->Db().Prepare("SELECT name, ext_version, handset_volume FROM phone_devices ORDER BY id");
    while (st.Step())
        phones.push_back(
            {st.WText(0), static_cast<DWORD>(st.Int(1)), static_cast<DWORD>(st.Int(2))});
    st.Reset();
    return phones;
}

std::vector<StatusLine> PhoneDevicesStatus() {
    std::vector<StatusLine> lines;
    auto phones = PhoneDevices();
    for (std::size_t i = 0; i < phones.size(); ++i)
        lines.push_back({"Phone device " + std::to_string(i),
                         JournalText(phones[i].name) + ", handset volume " +
                             JournalHex(phones[i].handsetVolume, 4)});
    // Keeps the status from being blank; this also covers the case of no current device.
    if (phones.empty())
        lines.push_back({"Phone devices", "none"});
    return lines;
}

namespace {

// The service's tables in the device database.
const char* const kPhoneDevicesSchema = R"sql(
-- The phone devices, numbered from 0: a phone of this generation has its handset, at the in-call
-- volume that the standard registry holds (0xCCCC).
CREATE TABLE IF NOT EXISTS phone_devices(
    id INTEGER PRIMARY KEY, name TEXT NOT NULL, ext_version INTEGER NOT NULL, handset_volume INTEGER NOT NULL);
INSERT OR IGNORE INTO phone_devices(id, name, ext_version, handset_volume) VALUES(0, 'Cellular Phone', 65536, 52428);
)sql";

}  // namespace

// Ties the status lines and the table's schema together for the device's storage. The schema's
// insert is skipped when device 0 already exists, so a stored volume isn't overwritten by the
// standard one.
const ServiceDescriptor kPhoneDevicesService{.status = PhoneDevicesStatus,
                                             .schema = kPhoneDevicesSchema};

}  // namespace platform
