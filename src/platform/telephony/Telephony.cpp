#include "platform/telephony/Telephony.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/base/ProcessIdentity.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"
#include "platform/telephony/Calls.h"
#include "platform/telephony/CapsRecord.h"
#include "platform/telephony/LineEvents.h"
#include "platform/telephony/LineHandles.h"
#include "platform/telephony/Sim.h"
#include "platform/windows/Endpoint.h"

using namespace platform;

namespace {

constexpr DWORD kLowestApi = 0x00010004;
constexpr DWORD kHighestApi = 0x00020000;
// Bits 1 to 14. Bit 0 is outside the mask, so lineOpen refuses an owner that asks for mode 1.
constexpr DWORD kAllMediaModes = 0x00007FFE;
// Every line state and address state TAPI 2.0 knows.
constexpr DWORD kAllLineStates = 0x01FFFFFF;
constexpr DWORD kAllAddressStates = 0x000001FF;

struct LineApp {
    LINECALLBACK callback = nullptr;
};

// app is the key of the owning entry in LineTables::apps, not a pointer, so an application that is
// gone shows up as a failed lookup.
struct OpenLine {
    std::uintptr_t app = 0;
    DWORD device = 0;
    DWORD privileges = 0;
    DWORD_PTR instance = 0;
};

// The process's telephony handles. Values stay small: a callback receives them as DWORDs.
struct LineTables {
    std::map<std::uintptr_t, LineApp> apps;
    std::map<std::uintptr_t, OpenLine> lines;
    // Applications and lines draw from this one counter, so an application's handle is not found
    // among the lines, nor the other way round.
    std::uintptr_t next = 0x10000;
    // Set once the endpoint and the frame handler are in place; later monitors in the process skip
    // that step.
    bool receivingEvents = false;
};

LineTables& Tables() {
    static LineTables tables;
    return tables;
}

std::uintptr_t Value(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

LineApp* FindApp(HLINEAPP app) {
    auto it = Tables().apps.find(Value(app));
    return it == Tables().apps.end() ? nullptr : &it->second;
}

OpenLine* FindLine(HLINE line) {
    auto it = Tables().lines.find(Value(line));
    return it == Tables().lines.end() ? nullptr : &it->second;
}

// Gives nullopt for an id without a row. The row is copied into the result before Reset, because
// the statement is held by reference and is reset here for its next use.
std::optional<LineDeviceConfig> LineDevice(Device& d, DWORD id) {
    auto& st = d.Db().Prepare("SELECT name, media_modes FROM line_devices WHERE id = ?");
    std::optional<LineDeviceConfig> line;
    if (st.Bind(1, std::int64_t{id}).Step())
        line = LineDeviceConfig{st.WText(0), static_cast<DWORD>(st.Int(1))};
    st.Reset();
    return line;
}

DWORD LineCount(Device& d) {
    auto& st = d.Db().Prepare("SELECT COUNT(*) FROM line_devices");
    DWORD count = st.Step() ? static_cast<DWORD>(st.Int(0)) : 0;
    st.Reset();
    return count;
}

// Gives 0x10000, 0x10004, 0x10008 and so on. The counter does not go back when a line closes or an
// open fails, so a stale handle does not come to mean a newer line.
std::uintptr_t NewHandle() {
    auto& tables = Tables();
    std::uintptr_t value = tables.next;
    tables.next += 4;
    return value;
}

// The device a call names, at a version the service speaks; the lines have no extensions.
LONG FindLineDevice(DWORD deviceId, DWORD apiVersion, DWORD extVersion, LineDeviceConfig& line) {
    Device* d = Device::Current();
    if (!d)
        return LINEERR_NOMEM;
    // The device id is judged before the versions: an unknown id with a bad version gives
    // LINEERR_BADDEVICEID.
    auto found = LineDevice(*d, deviceId);
    if (!found)
        return LINEERR_BADDEVICEID;
    if (apiVersion < kLowestApi || apiVersion > kHighestApi)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    // The caller's record is written only after all checks pass; on an error it keeps what it
    // held.
    line = std::move(*found);
    return 0;
}

// A device time with optional milliseconds, as milliseconds since the Unix epoch.
std::optional<std::int64_t> ParseDeviceTimeMs(const std::string& text) {
    // 19 characters is the length of "YYYY-MM-DDTHH:MM:SS"; what follows is judged separately
    // below.
    std::string whole = text.substr(0, 19);
    auto time = ParseLocalTime(whole);
    if (!time)
        return std::nullopt;
    int ms = 0;
    if (text.size() > 19) {
        // A fraction must be a dot and exactly three digits, making 23 characters: ".250" adds 250
        // ms, while ".5" or ".25x" makes the whole text invalid. The digit check also keeps
        // std::stoi from throwing.
        if (text.size() != 23 || text[19] != '.' ||
            text.find_first_not_of("0123456789", 20) != std::string::npos)
            return std::nullopt;
        ms = std::stoi(text.substr(20));
    }
    return MsFromLocalTime(*time) + ms;
}

// An empty or unreadable setting counts as no restart. The end is exclusive: at the very
// millisecond it names, the service is back.
bool Restarting(Device& d) {
    std::string until = d.Setting("telephony.reinit_until");
    if (until.empty())
        return false;
    auto end = ParseDeviceTimeMs(until);
    return end && DeviceNowMs() < *end;
}

// Doubles as the validity test for lineOpen: the four cases are the accepted combinations, and
// anything else, such as 0 or NONE with MONITOR (3), gives null.
const char* PrivilegeName(DWORD privileges) {
    switch (privileges) {
        case LINECALLPRIVILEGE_NONE:
            return "NONE";
        case LINECALLPRIVILEGE_MONITOR:
            return "MONITOR";
        case LINECALLPRIVILEGE_OWNER:
            return "OWNER";
        case LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER:
            return "MONITOR|OWNER";
    }
    return nullptr;
}

// Runs the callback of the line an event is for. The line may have been closed since the event
// was raised; then the event is dropped, as it would be by the service.
std::string DeliverLineEvent(const std::string& payload) {
    auto frame = DecodeLineEvent(payload);
    if (!frame)
        return {};
    OpenLine* line = FindLine(reinterpret_cast<HLINE>(static_cast<std::uintptr_t>(frame->line)));
    // Monitor rights are checked again here, so a frame naming a line opened without them does not
    // reach the callback.
    if (!line || !(line->privileges & LINECALLPRIVILEGE_MONITOR))
        return {};
    auto app = Tables().apps.find(line->app);
    if (app == Tables().apps.end() || !app->second.callback)
        return {};
    // The callback may close the line or shut the application down: nothing of the tables is
    // held across the call.
    LINECALLBACK callback = app->second.callback;
    // The line handle in the frame serves only to find the application. The callback's first
    // argument is frame->device, which can be a call's handle, and the instance value is the one
    // carried by the frame.
    callback(frame->device, frame->message, static_cast<DWORD_PTR>(frame->instance),
             static_cast<DWORD_PTR>(frame->param1), static_cast<DWORD_PTR>(frame->param2),
             static_cast<DWORD_PTR>(frame->param3));
    return {};
}

// Prepares this process to receive events, then records the line in the device. The handler is set
// before the row is written, so that an event raised as soon as the row exists finds it. A failed
// endpoint leaves receivingEvents false, and the next monitor tries again.
bool RegisterMonitor(std::uintptr_t line, DWORD device, DWORD_PTR instance) {
    auto& tables = Tables();
    if (!tables.receivingEvents) {
        if (!EnsureEndpoint())
            return false;
        SetFrameHandler(FrameKind::LineEvent, DeliverLineEvent);
        tables.receivingEvents = true;
    }
    return DeviceEffect([&](Device& d) {
        bool ok =
            d.Db()
                .Prepare(
                    "INSERT OR REPLACE INTO line_monitors(pid, pid_start, line, device, instance) "
                    "VALUES(?, ?, ?, ?, ?)")
                .Bind(1, static_cast<std::int64_t>(getpid()))
                .Bind(2, static_cast<std::int64_t>(OwnStartTime()))
                .Bind(3, static_cast<std::int64_t>(line))
                .Bind(4, std::int64_t{device})
                .Bind(5, static_cast<std::int64_t>(instance))
                .Run();
        if (ok)
            Journal("lineOpen", std::to_string(device) + " MONITOR");
        return ok;
    });
}

// Does nothing for an unknown handle. The entry is copied before the erase, which destroys it,
// because the privileges and the device number are still needed afterwards. Only a monitor has a
// row to delete and a journal entry to write; other lines end with the table entry.
void CloseLine(std::uintptr_t value) {
    auto& lines = Tables().lines;
    auto it = lines.find(value);
    if (it == lines.end())
        return;
    OpenLine line = it->second;
    lines.erase(it);
    if (!(line.privileges & LINECALLPRIVILEGE_MONITOR))
        return;
    DeviceEffect([&](Device& d) {
        bool ok = d.Db()
                      .Prepare("DELETE FROM line_monitors WHERE pid = ? AND line = ?")
                      .Bind(1, static_cast<std::int64_t>(getpid()))
                      .Bind(2, static_cast<std::int64_t>(value))
                      .Run();
        if (ok)
            Journal("lineClose", std::to_string(line.device) + " MONITOR");
        return ok;
    });
}

}  // namespace

// The restart check comes before a handle is made, so a refused application leaves no entry
// behind. *lineApp and *numDevs are written only on success.
LONG lineInitialize(HLINEAPP* lineApp, HINSTANCE, LINECALLBACK callback, LPCWSTR, DWORD* numDevs) {
    if (!lineApp || !numDevs || !callback)
        return LINEERR_INVALPOINTER;
    Device* d = Device::Current();
    if (!d)
        return LINEERR_NOMEM;
    if (Restarting(*d))
        return LINEERR_REINIT;
    std::uintptr_t value = NewHandle();
    Tables().apps[value] = LineApp{callback};
    *lineApp = reinterpret_cast<HLINEAPP>(value);
    *numDevs = LineCount(*d);
    return 0;
}

LONG lineShutdown(HLINEAPP lineApp) {
    if (!FindApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    // The handles are collected first because CloseLine erases from the map, which would
    // invalidate the iterator of a loop running over it.
    std::vector<std::uintptr_t> open;
    for (const auto& [value, line] : Tables().lines)
        if (line.app == Value(lineApp))
            open.push_back(value);
    for (auto value : open)
        CloseLine(value);
    Tables().apps.erase(Value(lineApp));
    return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD lowVersion, DWORD highVersion,
                             DWORD* apiVersion, LINEEXTENSIONID* extensionId) {
    if (!FindApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!apiVersion)
        return LINEERR_INVALPOINTER;
    Device* d = Device::Current();
    if (!d)
        return LINEERR_NOMEM;
    // Comparing with the count works because ConfigureLineDevices numbers the lines from 0 without
    // gaps: with two lines, 0 and 1 pass and 2 is refused.
    if (deviceId >= LineCount(*d))
        return LINEERR_BADDEVICEID;
    // The caller's range must overlap the service's; the highest common version is then chosen. A
    // range of 0x00010003 to 0x00030000 gives 0x00020000, 0x00010004 to 0x00010004 gives
    // 0x00010004, and one ending at 0x00010003 is refused.
    if (lowVersion > highVersion || highVersion < kLowestApi || lowVersion > kHighestApi)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = std::min(highVersion, kHighestApi);
    if (extensionId)
        *extensionId = LINEEXTENSIONID{};  // the lines have no extensions
    return 0;
}

LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion,
                    LINEDEVCAPS* caps) {
    if (!FindApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    LineDeviceConfig line;
    if (LONG error = FindLineDevice(deviceId, apiVersion, extVersion, line))
        return error;
    if (!caps)
        return LINEERR_INVALPOINTER;
    // The fixed part ends where the fields of the next version begin, so an older caller's smaller
    // structure is not written past its end. Versions between 1.4 and 2.0 get the 1.4 size.
    const DWORD fixed = apiVersion >= 0x00020000 ? offsetof(LINEDEVCAPS, PermanentLineGuid)
                                                 : offsetof(LINEDEVCAPS, dwSettableDevStatus);
    if (!BeginCapsRecord(caps, fixed))
        return LINEERR_STRUCTURETOOSMALL;
    caps->dwPermanentLineID = 0x00010000 + deviceId;
    caps->dwStringFormat = STRINGFORMAT_UNICODE;
    caps->dwAddressModes = LINEADDRESSMODE_ADDRESSID;
    caps->dwNumAddresses = 1;
    caps->dwBearerModes = LINEBEARERMODE_VOICE;
    caps->dwMediaModes = line.mediaModes;
    caps->dwMaxNumActiveCalls = 1;
    caps->dwLineStates = LINEDEVSTATE_OTHER | LINEDEVSTATE_RINGING | LINEDEVSTATE_CONNECTED |
                         LINEDEVSTATE_DISCONNECTED | LINEDEVSTATE_MSGWAITON |
                         LINEDEVSTATE_MSGWAITOFF;
    PlaceCapsName(caps, fixed, line.name, caps->dwLineNameOffset, caps->dwLineNameSize);
    return 0;
}

// An owner's media modes must be nonzero and a subset of the line's. On a line with only
// interactive voice (0x4), asking for 0x4 passes, but 0x14 fails because data modem (0x10) is left
// over. *line is set only on success.
LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, HLINE* line, DWORD apiVersion, DWORD extVersion,
              DWORD_PTR callbackInstance, DWORD privileges, DWORD mediaModes,
              const LINECALLPARAMS*) {
    if (!FindApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!line)
        return LINEERR_INVALPOINTER;
    LineDeviceConfig device;
    if (LONG error = FindLineDevice(deviceId, apiVersion, extVersion, device))
        return error;
    if (!PrivilegeName(privileges))
        return LINEERR_INVALPRIVSELECT;
    // Only an owner takes calls of its media modes; a monitor's are not looked at.
    if ((privileges & LINECALLPRIVILEGE_OWNER) &&
        (mediaModes == 0 || (mediaModes & ~kAllMediaModes) || (mediaModes & ~device.mediaModes)))
        return LINEERR_INVALMEDIAMODE;
    // The handle is made before the registration because the monitor row stores it.
    std::uintptr_t value = NewHandle();
    if ((privileges & LINECALLPRIVILEGE_MONITOR) &&
        !RegisterMonitor(value, deviceId, callbackInstance))
        return LINEERR_RESOURCEUNAVAIL;
    // Entered only after the registration succeeded, so a failed open leaves no line in the table;
    // its handle value is simply skipped.
    Tables().lines[value] = OpenLine{Value(lineApp), deviceId, privileges, callbackInstance};
    *line = reinterpret_cast<HLINE>(value);
    return 0;
}

LONG lineClose(HLINE line) {
    if (!FindLine(line))
        return LINEERR_INVALLINEHANDLE;
    CloseLine(Value(line));
    return 0;
}

// Validates the handle and both masks but stores nothing, so accepted masks do not change which
// events a line gets.
LONG lineSetStatusMessages(HLINE line, DWORD lineStates, DWORD addressStates) {
    if (!FindLine(line))
        return LINEERR_INVALLINEHANDLE;
    if (lineStates & ~kAllLineStates)
        return LINEERR_INVALLINESTATE;
    if (addressStates & ~kAllAddressStates)
        return LINEERR_INVALADDRESSSTATE;
    // The device raises no line-state changes of its own, so there is nothing to filter.
    return 0;
}

namespace platform {

bool IsOpenLine(HLINE line) {
    return FindLine(line) != nullptr;
}

Status ConfigureLineDevices(const std::vector<LineDeviceConfig>& lines) {
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.Db().Prepare("DELETE FROM line_devices").Run())
            return false;
        // The position in the list becomes the id. lineNegotiateAPIVersion and TelephonyStatus
        // depend on these ids being gapless from 0. A failed insert ends the effect with false,
        // which the caller sees as an error Status.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!d.Db()
                     .Prepare("INSERT INTO line_devices(id, name, media_modes) VALUES(?, ?, ?)")
                     .Bind(1, static_cast<std::int64_t>(i))
                     .Bind(2, lines[i].name)
                     .Bind(3, std::int64_t{lines[i].mediaModes})
                     .Run())
                return false;
        }
        return true;
    });
    return ok ? Status() : Status::Error("cannot write the line devices");
}

// An empty result means either a phone without lines or that no device could be opened; the two
// are not told apart.
std::vector<LineDeviceConfig> LineDevices() {
    std::vector<LineDeviceConfig> lines;
    Device* d = Device::Current();
    if (!d)
        return lines;
    auto& st = d->Db().Prepare("SELECT name, media_modes FROM line_devices ORDER BY id");
    while (st.Step())
        lines.push_back({st.WText(0), static_cast<DWORD>(st.Int(1))});
    st.Reset();
    return lines;
}

Status SetLineReinitFor(DWORD milliseconds) {
    Device* d = Device::Current();
    if (!d)
        return Status::Error(Device::OpenError());
    // The sum is taken in 64 bits, so even the largest DWORD does not wrap.
    std::int64_t until = DeviceNowMs() + milliseconds;
    char ms[8];
    // Three digits with leading zeros, the form ParseDeviceTimeMs requires: an end 5 ms past the
    // second is written ".005". For 0 milliseconds the text is empty, which Restarting reads as no
    // restart.
    std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(until % 1000));
    std::string text = milliseconds ? FormatLocalTime(LocalTimeFromMs(until)) + ms : "";
    if (!d->SetSetting("telephony.reinit_until", text))
        return Status::Error("cannot write the device settings");
    return {};
}

// Gathers the sections in a fixed order: radio, a restart if one is running, line devices, calls,
// SIM. Without a device the whole status is empty.
std::vector<StatusLine> TelephonyStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    std::vector<StatusLine> lines = RadioStatus();
    if (Restarting(*d))
        lines.push_back({"Telephony", "restarting until " + d->Setting("telephony.reinit_until")});
    auto devices = LineDevices();
    std::string names;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // The index printed is also the device id that lineOpen takes, since LineDevices returns
        // the rows in id order.
        names += (i ? ", " : "") + std::to_string(i) + " " + JournalText(devices[i].name);
        if (devices[i].mediaModes & LINEMEDIAMODE_INTERACTIVEVOICE)
            names += " (voice)";
    }
    lines.push_back({"Line devices", names.empty() ? "none" : names});
    for (auto& line : CallsStatus())
        lines.push_back(std::move(line));
    for (auto& line : SimStatus())
        lines.push_back(std::move(line));
    return lines;
}

namespace {

// The service's tables in the device database.
const char* const kTelephonySchema = R"sql(
-- Telephony: the line devices, numbered from 0; the processes that opened a line with
-- monitor rights (line is their HLINE, instance their callback instance, pid_start tells the
-- process from a later one with its pid); the calls under way.
CREATE TABLE IF NOT EXISTS line_devices(id INTEGER PRIMARY KEY, name TEXT NOT NULL, media_modes INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS line_monitors(
    pid INTEGER NOT NULL, pid_start INTEGER NOT NULL, line INTEGER NOT NULL, device INTEGER NOT NULL,
    instance INTEGER NOT NULL, PRIMARY KEY(pid, line));
CREATE TABLE IF NOT EXISTS calls(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT NOT NULL, incoming INTEGER NOT NULL, state INTEGER NOT NULL, started TEXT NOT NULL);
-- A phone of this generation: one cellular line for voice and data.
INSERT OR IGNORE INTO line_devices(id, name, media_modes) VALUES(0, 'Cellular Line', 20);
)sql";

}  // namespace

const ServiceDescriptor kTelephonyService{
    .status = TelephonyStatus, .schema = kTelephonySchema, .onCopy = "DELETE FROM line_monitors;"};

}  // namespace platform
