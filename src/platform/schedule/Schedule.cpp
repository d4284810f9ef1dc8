/*
 * Keeps pending program starts in the schedule table, one row per case-folded path. Both
 * registration calls check their arguments, reduce the time to a moment on a whole second and pass
 * it to Register, which writes the row as UTC text and adds a journal line. Reading goes through
 * ReadStarts, which turns the text back into moments and sorts them. TakeDueStarts deletes each
 * row it hands out, inside the same device effect that read it.
 */
#include "platform/schedule/Schedule.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"

using namespace platform;

namespace {

// A registration's time is stored as its moment in UTC ("...Z"); a device made by an older
// build may still hold one as a local time.
std::optional<std::int64_t> StoredMoment(const std::string& text) {
    // The trailing Z decides the reading. ParseLocalTime only splits the text into fields here,
    // and SystemTimeToFileTime takes those fields as UTC, so no zone offset is applied.
    if (!text.empty() && text.back() == 'Z') {
        auto utc = ParseLocalTime(std::string_view(text).substr(0, text.size() - 1));
        if (!utc)
            return std::nullopt;
        FILETIME ft;
        SystemTimeToFileTime(&*utc, &ft);
        return MsFromFileTime(FileTimeValue(ft));
    }
    auto local = ParseLocalTime(text);
    if (!local)
        return std::nullopt;
    return FirstMsAtOrAfterLocalTime(*local);
}

// Without the Z, StoredMoment would read the text back as local time.
std::string StoredText(std::int64_t ms) {
    return FormatLocalTime(UtcTimeFromMs(ms)) + "Z";
}

// The statement must select the path first and the time second. Rows whose time does not parse are
// skipped but stay in the table. All rows are copied out before the reset, so a caller may delete
// from the table while it walks the result.
std::vector<StartRegistration> ReadStarts(Statement& st) {
    std::vector<StartRegistration> starts;
    while (st.Step()) {
        if (auto ms = StoredMoment(st.Text(1)))
            starts.push_back({st.WText(0), *ms, LocalTimeFromMs(*ms)});
    }
    st.Reset();
    // Stable, so starts due at the same moment keep the order of the query, which is by folded
    // path.
    std::stable_sort(
        starts.begin(), starts.end(),
        [](const StartRegistration& a, const StartRegistration& b) { return a.ms < b.ms; });
    return starts;
}

// Stores (or with no moment, removes) the program's registration.
BOOL Register(LPCWSTR application, std::optional<std::int64_t> ms) {
    std::wstring path = application;
    std::wstring folded = FoldCase(path);
    bool ok = DeviceEffect([&](Device& d) {
        Database& db = d.Db();
        bool stored;
        std::string when = "NULL";
        if (ms) {
            // The journal gets the local time, the table the UTC text.
            when = FormatLocalMoment(*ms);
            stored =
                db.Prepare("INSERT OR REPLACE INTO schedule(folded, path, time) VALUES(?, ?, ?)")
                    .Bind(1, folded)
                    .Bind(2, path)
                    .Bind(3, StoredText(*ms))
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

}  // namespace

BOOL CeRunAppAtTime(LPCWSTR application, const SYSTEMTIME* time) {
    FILETIME check;
    // The conversion serves only to test that the fields form a real time. A null time passes,
    // since it asks for removal.
    if (!application || !*application || (time && !SystemTimeToFileTime(time, &check))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!time)
        return Register(application, std::nullopt);
    SYSTEMTIME wall = *time;
    wall.wMilliseconds = 0;
    return Register(application, FirstMsAtOrAfterLocalTime(wall));
}

BOOL CeRunAppAtUtcTime(LPCWSTR application, const FILETIME* utcTime) {
    if (!application || !*application || !utcTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // To the second, never before the moment asked for.
    std::int64_t ms = MsFromFileTime(FileTimeValue(*utcTime) + 9999999);
    // Cuts to the whole second: 5999 becomes 5000. The second modulo keeps the remainder positive
    // before 1970, so -1500 goes down to -2000, not up to -1000.
    return Register(application, ms - ((ms % 1000) + 1000) % 1000);
}

namespace platform {

std::string StartRegistration::TimeText() const {
    return FormatLocalMoment(ms);
}

std::vector<StartRegistration> PendingStarts() {
    Device* d = Device::Current();
    if (!d)
        return {};
    return ReadStarts(d->Db().Prepare("SELECT path, time FROM schedule ORDER BY folded"));
}

std::vector<StartRegistration> TakeDueStarts(std::int64_t nowMs) {
    std::vector<StartRegistration> due;
    bool taken = DeviceEffect([&](Device& d) {
        Database& db = d.Db();
        for (StartRegistration& start :
             ReadStarts(db.Prepare("SELECT path, time FROM schedule ORDER BY folded"))) {
            if (start.ms > nowMs)
                continue;
            // The folded key is computed again as Register did it, and before the move below takes
            // the path out of start.
            if (!db.Prepare("DELETE FROM schedule WHERE folded = ?")
                     .Bind(1, FoldCase(start.application))
                     .Run())
                return false;
            due.push_back(std::move(start));
        }
        return true;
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
    // Also reached without a current device, as PendingStarts is then empty.
    if (lines.empty())
        lines.push_back({"Pending start", "none"});
    return lines;
}

namespace {

// The service's tables in the device database.
const char* const kScheduleSchema = R"sql(
-- Pending start registrations: at most one per program path.
CREATE TABLE IF NOT EXISTS schedule(folded TEXT PRIMARY KEY, path TEXT NOT NULL, time TEXT NOT NULL);
)sql";

}  // namespace

const ServiceDescriptor kScheduleService{.status = ScheduleStatus, .schema = kScheduleSchema};

}  // namespace platform
