#include "platform/telephony/Calls.h"

#include <cwctype>

#include "platform/base/ProcessIdentity.h"
#include "platform/base/Text.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/registry/RegistryData.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"
#include "platform/telephony/LineEvents.h"
#include "platform/windows/Endpoint.h"

using namespace platform;

namespace {

// A receiver that does not take a frame within this time is taken for gone.
constexpr int kDeliveryTimeoutMs = 2000;

struct Monitor {
    long pid;
    std::uint64_t pidStart;
    std::uint64_t line;
    DWORD device;
    std::uint64_t instance;
};

std::vector<Monitor> VoiceLineMonitors(Device& d) {
    std::vector<Monitor> monitors;
    // The bit test lets a line with several media modes match: 20 & 4 is 4, so the seeded cellular
    // line counts as a voice line. Dead processes are still in this list; SendToMonitors sorts
    // them out.
    auto& st = d.Db().Prepare(
        "SELECT m.pid, m.pid_start, m.line, m.device, m.instance FROM line_monitors m JOIN "
        "line_devices l ON l.id = m.device "
        "WHERE (l.media_modes & ?) != 0 ORDER BY m.rowid");
    st.Bind(1, std::int64_t{LINEMEDIAMODE_INTERACTIVEVOICE});
    while (st.Step())
        monitors.push_back({static_cast<long>(st.Int(0)), static_cast<std::uint64_t>(st.Int(1)),
                            static_cast<std::uint64_t>(st.Int(2)), static_cast<DWORD>(st.Int(3)),
                            static_cast<std::uint64_t>(st.Int(4))});
    st.Reset();
    return monitors;
}

// A monitor that can no longer be reached is forgotten; one that stays listed because the write
// failed is tried, and forgotten, at the next call.
void ForgetMonitor(Device& d, const Monitor& m) {
    (void)d.Db().Write([&] {
        // The pid and line together are the table's key, so other lines opened by the same process
        // stay registered.
        return d.Db()
            .Prepare("DELETE FROM line_monitors WHERE pid = ? AND line = ?")
            .Bind(1, static_cast<std::int64_t>(m.pid))
            .Bind(2, static_cast<std::int64_t>(m.line))
            .Run();
    });
}

// What one call event gives each monitor; the monitor's own line and instance are added per
// monitor.
struct CallEvent {
    DWORD message;
    std::int64_t callId;
    DWORD param1;
    DWORD param2;
    DWORD param3;
};

int SendToMonitors(Device& d, const std::vector<Monitor>& monitors,
                   const std::vector<CallEvent>& events) {
    // A monitor's callback writes to the device (it closes and reopens its line), so nothing of
    // this process's batch may hold the database while the events travel.
    d.Db().FlushBatch();
    int reached = 0;
    for (const auto& m : monitors) {
        // The start time guards against a reused pid: a later process with the same number gets no
        // frame, and the old row is forgotten.
        bool delivered = SameProcessAlive(m.pid, m.pidStart);
        for (const auto& e : events) {
            // After one failed frame the rest are skipped, so a stuck monitor costs one timeout of
            // 2000 ms and not one for each event.
            if (!delivered)
                break;
            LineEventFrame frame;
            frame.line = m.line;
            // LINE_APPNEWCALL carries the line's handle here and the new call's handle in param2;
            // the other call messages carry the call's handle here.
            frame.device = e.message == LINE_APPNEWCALL ? static_cast<DWORD>(m.line)
                                                        : CallHandleValue(e.callId);
            frame.message = e.message;
            frame.instance = m.instance;
            frame.param1 = e.param1;
            frame.param2 = e.param2;
            frame.param3 = e.param3;
            delivered = SendFrame(m.pid, FrameKind::LineEvent, EncodeLineEvent(frame), false,
                                  kDeliveryTimeoutMs)
                            .ok();
        }
        // A monitor counts as reached only when it took all the events; one that took the first
        // and missed the second is forgotten.
        if (delivered)
            ++reached;
        else
            ForgetMonitor(d, m);
    }
    return reached;
}

// The phone keeps the number of calls under way where programs read it, as its state:
// HKEY_LOCAL_MACHINE\System\State\Phone, "Active Call Count" (the device's own write, not a
// program's, so it is no journal line).
Status PublishActiveCallCount(Device& d) {
    auto key = ParseRegistryPath(std::wstring(L"HKEY_LOCAL_MACHINE\\") + kPhoneStatePath);
    // Counted afresh from the calls table instead of adjusted by one, so a count that was not
    // written once is put right by the next change.
    DWORD count = static_cast<DWORD>(ActiveCalls().size());
    return PutRegistryValue(d, key.value(),
                            {kActiveCallCountValue, REG_DWORD, RegDwordData(count)});
}

Status CheckNumber(const std::wstring& number) {
    if (number.empty())
        return Status::Error("a call needs a number");
    // Only control characters are refused. Letters, blanks and signs such as + pass, so this does
    // not tell whether a number can be dialed.
    for (wchar_t c : number)
        if (std::iswcntrl(static_cast<wint_t>(c)))
            return Status::Error("a number holds no control characters");
    return {};
}

Result<int> RaiseCall(const std::wstring& number, bool incoming) {
    if (Status valid = CheckNumber(number); !valid)
        return valid;
    Device* d = Device::Current();
    if (!d)
        return Status::Error(Device::OpenError());
    DWORD state = incoming ? LINECALLSTATE_OFFERING : LINECALLSTATE_DIALING;
    std::int64_t callId = 0;
    std::vector<Monitor> monitors;
    bool ok = DeviceEffect([&](Device& dev) {
        if (!dev.Db()
                 .Prepare("INSERT INTO calls(number, incoming, state, started) VALUES(?, ?, ?, ?)")
                 .Bind(1, number)
                 .Bind(2, std::int64_t{incoming})
                 .Bind(3, std::int64_t{state})
                 .Bind(4, DeviceTimeText())
                 .Run())
            return false;
        // Must be read before Journal() is called, which inserts a row of its own and would change
        // the last insert id.
        callId = dev.Db().LastInsertId();
        monitors = VoiceLineMonitors(dev);
        if (incoming)
            Journal("LINE_APPNEWCALL", JournalText(number));
        else
            Journal("LINE_CALLSTATE", "DIALING " + JournalText(number));
        return true;
    });
    if (!ok)
        return Status::Error("cannot write the call to the device");
    // Published before the events go out, so a monitor that reads the count in its callback finds
    // this call already in it.
    if (Status published = PublishActiveCallCount(*d); !published)
        return published;
    CallEvent event = incoming ? CallEvent{LINE_APPNEWCALL, callId, 0, CallHandleValue(callId),
                                           LINECALLPRIVILEGE_MONITOR}
                               : CallEvent{LINE_CALLSTATE, callId, LINECALLSTATE_DIALING, 0,
                                           LINECALLPRIVILEGE_MONITOR};
    return SendToMonitors(*d, monitors, {event});
}

// Gives for example "5550100" incoming, ringing since and the start time; a state other than
// offering or dialing reads as under way.
std::string CallText(const CallInfo& call) {
    const char* state = call.state == LINECALLSTATE_OFFERING  ? "ringing"
                        : call.state == LINECALLSTATE_DIALING ? "dialing"
                                                              : "under way";
    return JournalText(call.number) + (call.incoming ? " incoming, " : " outgoing, ") + state +
           " since " + call.started;
}

}  // namespace

LONG PhoneMakeCall(PHONEMAKECALLINFO* info) {
    // A larger cbSize is accepted; only a structure too short for the fields read here is refused.
    if (!info || info->cbSize < kPhoneMakeCallInfoSize)
        return ERROR_INVALID_PARAMETER;
    if (info->dwFlags & ~(PMCF_DEFAULT | PMCF_PROMPTBEFORECALLING))
        return ERROR_INVALID_PARAMETER;
    // The null test has to come first, because CheckNumber builds a wstring from the pointer.
    if (!info->pszDestAddress || !CheckNumber(info->pszDestAddress))
        return ERROR_INVALID_PARAMETER;
    std::wstring number = info->pszDestAddress;
    // This write stands apart from the call's own: the request stays recorded and the caller gets
    // 0 even if RaiseCall fails afterwards.
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.SetState("call.placed", ToUtf8(number)) ||
            !d.SetState("call.placed.time", DeviceTimeText()))
            return false;
        Journal("PhoneMakeCall", JournalText(number));
        return true;
    });
    if (!ok)
        return ERROR_WRITE_FAULT;
    // The phone application dials at once; whether a monitor heard it is not the caller's concern.
    (void)RaiseCall(number, false);
    return 0;
}

namespace platform {

Result<int> RaiseIncomingCall(const std::wstring& number) {
    return RaiseCall(number, true);
}

Result<int> RaiseDialingCall(const std::wstring& number) {
    // Unlike PhoneMakeCall, this leaves the call.placed state alone and writes no PhoneMakeCall
    // journal line.
    return RaiseCall(number, false);
}

Result<int> HangUpCalls() {
    Device* d = Device::Current();
    if (!d)
        return Status::Error(Device::OpenError());
    std::vector<CallInfo> calls;
    std::vector<Monitor> monitors;
    bool ok = DeviceEffect([&](Device& dev) {
        // Read inside the write that deletes the rows, so the calls journaled and announced as
        // ended are those removed.
        calls = ActiveCalls();
        // Having nothing to end is no write failure: true leaves ok set, and the empty list gives
        // its own error below.
        if (calls.empty())
            return true;
        if (!dev.Db().Prepare("DELETE FROM calls").Run())
            return false;
        // ActiveCalls sorts by id, so the last entry is the newest call: of ids 3 and 5, call 5 is
        // remembered.
        const CallInfo& last = calls.back();
        if (!dev.SetState("call.last", ToUtf8(last.number) +
                                           (last.incoming ? ", incoming" : ", outgoing") +
                                           ", ended " + DeviceTimeText()))
            return false;
        for (const auto& call : calls)
            Journal("LINE_CALLSTATE", "DISCONNECTED " + JournalText(call.number));
        monitors = VoiceLineMonitors(dev);
        return true;
    });
    if (!ok)
        return Status::Error("cannot write the calls to the device");
    if (calls.empty())
        return Status::Error("no call is under way");
    if (Status published = PublishActiveCallCount(*d); !published)
        return published;
    std::vector<CallEvent> events;
    // Each monitor gets one event per ended call, oldest call first.
    for (const auto& call : calls)
        events.push_back(
            {LINE_CALLSTATE, call.id, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL, 0});
    return SendToMonitors(*d, monitors, events);
}

std::vector<CallInfo> ActiveCalls() {
    std::vector<CallInfo> calls;
    Device* d = Device::Current();
    if (!d)
        return calls;
    auto& st =
        d->Db().Prepare("SELECT id, number, incoming, state, started FROM calls ORDER BY id");
    while (st.Step())
        calls.push_back(
            {st.Int(0), st.WText(1), st.Int(2) != 0, static_cast<DWORD>(st.Int(3)), st.Text(4)});
    st.Reset();
    return calls;
}

std::vector<LineMonitor> LineMonitors() {
    std::vector<LineMonitor> monitors;
    Device* d = Device::Current();
    if (!d)
        return monitors;
    auto& st = d->Db().Prepare("SELECT pid, pid_start, device FROM line_monitors ORDER BY rowid");
    // Dead processes are only left out of the result; their rows stay until a call event is sent
    // to them.
    while (st.Step())
        if (SameProcessAlive(static_cast<long>(st.Int(0)), static_cast<std::uint64_t>(st.Int(1))))
            monitors.push_back({static_cast<long>(st.Int(0)), static_cast<DWORD>(st.Int(2))});
    st.Reset();
    return monitors;
}

std::vector<StatusLine> CallsStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    std::vector<StatusLine> lines;
    std::string monitors;
    for (const auto& m : LineMonitors())
        monitors += (monitors.empty() ? "" : ", ") + std::string("process ") +
                    std::to_string(m.pid) + " on line " + std::to_string(m.device);
    lines.push_back({"Line monitors", monitors.empty() ? "none" : monitors});
    auto calls = ActiveCalls();
    if (calls.empty())
        lines.push_back({"Calls", "none"});
    for (const auto& call : calls)
        lines.push_back({"Call", CallText(call)});
    // Left out until a call has been hung up, while the placed line below is shown even when it
    // says none.
    if (std::string last = d->State("call.last"); !last.empty())
        lines.push_back({"Last call", last});
    std::string placed = d->State("call.placed");
    lines.push_back({"Last call placed",
                     placed.empty() ? "none" : placed + " at " + d->State("call.placed.time")});
    return lines;
}

}  // namespace platform
