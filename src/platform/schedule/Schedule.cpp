#include "platform/schedule/Schedule.h"

#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"

using namespace platform;

namespace {

std::vector<StartRegistration> ReadStarts(Statement& st) {
    std::vector<StartRegistration> starts;
    while (st.Step()) {
        auto time = ParseLocalTime(st.Text(1));
        if (time)
            starts.push_back({st.WText(0), *time});
    }
    st.Reset();
    return starts;
}

}  // namespace

BOOL CeRunAppAtTime(LPCWSTR application, const SYSTEMTIME* time) {
    FILETIME check;
    if (!application || !*application || (time && !SystemTimeToFileTime(time, &check))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring path = application;
    std::wstring folded = FoldCase(path);
    bool ok = DeviceEffect([&](Device& d) {
        Database& db = d.Db();
        bool stored;
        std::string when = "NULL";
        if (time) {
            SYSTEMTIME wall = *time;
            wall.wMilliseconds = 0;
            when = FormatLocalTime(wall);
            stored =
                db.Prepare("INSERT OR REPLACE INTO schedule(folded, path, time) VALUES(?, ?, ?)")
                    .Bind(1, folded)
                    .Bind(2, path)
                    .Bind(3, when)
                    .Run();
        } else {
            stored = db.Prepare("DELETE FROM schedule WHERE folded = ?").Bind(1, folded).Run();
        }
        if (stored)
            Journal("CeRunAppAtTime", ToUtf8(path) + " " + when);
        return stored;
    });
    if (!ok) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

namespace platform {

std::string StartRegistration::TimeText() const {
    return FormatLocalTime(time);
}

std::vector<StartRegistration> PendingStarts() {
    Device* d = Device::Current();
    if (!d)
        return {};
    return ReadStarts(d->Db().Prepare("SELECT path, time FROM schedule ORDER BY time, folded"));
}

std::vector<StartRegistration> TakeDueStarts(const SYSTEMTIME& now) {
    std::vector<StartRegistration> due;
    std::string limit = FormatLocalTime(now);
    bool taken = DeviceEffect([&](Device& d) {
        Database& db = d.Db();
        due = ReadStarts(
            db.Prepare("SELECT path, time FROM schedule WHERE time <= ? ORDER BY time, folded")
                .Bind(1, limit));
        return db.Prepare("DELETE FROM schedule WHERE time <= ?").Bind(1, limit).Run();
    });
    // A start that could not be removed stays pending rather than being started twice.
    if (!taken)
        due.clear();
    return due;
}

std::vector<StatusLine> ScheduleStatus() {
    std::vector<StatusLine> lines;
    for (const auto& start : PendingStarts())
        lines.push_back({"Pending start", ToUtf8(start.application) + " at " + start.TimeText()});
    if (lines.empty())
        lines.push_back({"Pending start", "none"});
    return lines;
}

}  // namespace platform
