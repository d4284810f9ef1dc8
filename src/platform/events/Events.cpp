/*
 * Keeps events in two ways: an unnamed event holds its signalled flag in its handle object, while
 * a named one is a row of the events table and its handle carries just the name. SetEvent,
 * ResetEvent and PulseEvent all go through EventModify, which tells the kinds apart by whether the
 * object's name is empty. Changes to named events run inside DeviceEffect, which reports failure
 * when its function returns false. The functions at the end read the rows back for the status
 * lines, and the service descriptor supplies the table's schema.
 */
#include "platform/events/Events.h"

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"

using namespace platform;

namespace {

// The kernel's limit for object names.
constexpr std::size_t kMaxEventName = MAX_PATH;

// For a named event both flags are false whatever its real state, which is in the table; they mean
// something only while name is empty.
class EventObject : public HandleObject {
  public:
    EventObject(std::wstring eventName, bool manual, bool initiallySignalled)
        : name(std::move(eventName)), manualReset(manual), signalled(initiallySignalled) {}
    std::wstring name;  // empty: the process's own event, kept here
    bool manualReset;
    bool signalled;
};

const char* OperationName(DWORD function) {
    switch (function) {
        case EVENT_SET:
            return "SetEvent";
        case EVENT_RESET:
            return "ResetEvent";
        // Stands for EVENT_PULSE: EventModify has turned away every other value before it asks for
        // a name.
        default:
            return "PulseEvent";
    }
}

}  // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (!name || !*name) {
        // Callers learn from the last error whether the event is new, so success has to clear an
        // older code.
        SetLastError(ERROR_SUCCESS);
        return NewHandle(
            std::make_shared<EventObject>(L"", manualReset != FALSE, initialState != FALSE));
    }
    std::wstring eventName = name;
    if (eventName.size() > kMaxEventName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    bool ok = DeviceEffect([&](Device& d) {
        Database& db = d.Db();
        auto& find = db.Prepare("SELECT 1 FROM events WHERE name = ?");
        existed = find.Bind(1, eventName).Step();
        find.Reset();
        // An existing name counts as success without a write; existed, captured by reference,
        // later selects ERROR_ALREADY_EXISTS.
        if (existed)
            return true;
        // signals starts at 0 even for an event created set: the initial state is not a signal.
        return db.Prepare("INSERT INTO events(name, manual, signalled, signals) VALUES(?, ?, ?, 0)")
            .Bind(1, eventName)
            .Bind(2, std::int64_t{manualReset != FALSE})
            .Bind(3, std::int64_t{initialState != FALSE})
            .Run();
    });
    if (!ok) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return NewHandle(std::make_shared<EventObject>(eventName, false, false));
}

BOOL EventModify(HANDLE event, DWORD function) {
    auto object = HandleAs<EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (function != EVENT_SET && function != EVENT_RESET && function != EVENT_PULSE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (object->name.empty()) {
        // Nothing waits on a process's own event in this single-threaded platform, so a pulse
        // leaves it as it was.
        if (function != EVENT_PULSE)
            object->signalled = function == EVENT_SET;
        return TRUE;
    }
    // A set writes signalled 1 and adds 1 to signals, a reset writes 0 and adds 0, a pulse writes
    // 0 and adds 1.
    bool ok = DeviceEffect([&](Device& d) {
        // A pulse releases the waiters and leaves the event reset. A set one stays set until a
        // waiter takes it, and the driver and power manager that wait on these names are not
        // part of this device, so nothing takes it.
        bool changed = d.Db()
                           .Prepare(
                               "UPDATE events SET signalled = ?2, signals = signals + ?3 "
                               "WHERE name = ?1")
                           .Bind(1, object->name)
                           .Bind(2, std::int64_t{function == EVENT_SET})
                           .Bind(3, std::int64_t{function != EVENT_RESET})
                           .Run();
        // An UPDATE that matches no row still succeeds, so the change count is what reveals a name
        // missing from the table.
        if (!changed || d.Db().Changes() != 1)
            return false;
        Journal(OperationName(function), ToUtf8(object->name));
        return true;
    });
    if (!ok) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL SetEvent(HANDLE event) {
    return EventModify(event, EVENT_SET);
}
BOOL ResetEvent(HANDLE event) {
    return EventModify(event, EVENT_RESET);
}
BOOL PulseEvent(HANDLE event) {
    return EventModify(event, EVENT_PULSE);
}

namespace platform {

std::vector<NamedEventInfo> NamedEvents() {
    std::vector<NamedEventInfo> events;
    Device* d = Device::Current();
    if (!d)
        return events;
    auto& st = d->Db().Prepare("SELECT name, manual, signalled, signals FROM events ORDER BY name");
    while (st.Step())
        events.push_back({st.WText(0), st.Int(1) != 0, st.Int(2) != 0, st.Int(3)});
    // The statement is held by reference and does not end with this function, so it is reset here
    // to finish its read.
    st.Reset();
    return events;
}

long long NamedEventSignals(const std::wstring& name) {
    Device* d = Device::Current();
    if (!d)
        return 0;
    auto& st = d->Db().Prepare("SELECT signals FROM events WHERE name = ?");
    // The count is copied out before the reset, after which the row can no longer be read.
    long long signals = st.Bind(1, name).Step() ? st.Int(0) : 0;
    st.Reset();
    return signals;
}

std::vector<StatusLine> EventsStatus() {
    std::vector<StatusLine> lines;
    // An event pulsed three times reads "signalled 3 times, now reset".
    for (const auto& e : NamedEvents())
        lines.push_back({"Event " + ToUtf8(e.name), "signalled " + std::to_string(e.signals) +
                                                        " times, now " +
                                                        (e.signalled ? "set" : "reset")});
    return lines;
}

namespace {

// The service's tables in the device database.
const char* const kEventsSchema = R"sql(
-- Named events: every process that creates a name reaches the same event; signals counts its
-- sets and pulses.
CREATE TABLE IF NOT EXISTS events(
    name TEXT PRIMARY KEY, manual INTEGER NOT NULL, signalled INTEGER NOT NULL, signals INTEGER NOT NULL);
)sql";

}  // namespace

const ServiceDescriptor kEventsService{.status = EventsStatus, .schema = kEventsSchema};

}  // namespace platform
