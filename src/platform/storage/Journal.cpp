#include "platform/storage/Journal.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>

#include "platform/base/Text.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceTime.h"

namespace platform {

namespace {

// getpid is a system call each time, and every line asks; a forked child asks anew.
std::int64_t OwnPid() {
    static std::int64_t pid = [] {
        pthread_atfork(nullptr, nullptr, [] { pid = 0; });
        return 0;
    }();
    if (pid == 0)
        pid = getpid();
    return pid;
}

}  // namespace

void Journal(std::string_view operation, std::string_view arguments) {
    Device* device = Device::Current();
    if (!device)
        return;
    Database& db = device->Db();
    // A line the device refuses fails the write it tells of, which it joins (see
    // Database::Write); a line that cannot be written for another reason is lost, never the
    // effect it tells of.
    (void)db.Write(
        [&] {
            // Read inside the transaction, where the clock's offset is known without a query.
            bool ok = db.Prepare("INSERT INTO journal(time, pid, op, args) VALUES(?, ?, ?, ?)")
                          .Bind(1, DeviceTimeText())
                          .Bind(2, OwnPid())
                          .Bind(3, operation)
                          .Bind(4, arguments)
                          .Run();
            std::int64_t seq = db.LastInsertId();
            // Trimming in steps keeps the cost of a line constant; a trim that fails leaves the old
            // lines to the next one.
            if (ok && seq % 1000 == 0)
                (void)db.Prepare("DELETE FROM journal WHERE seq <= ?")
                    .Bind(1, seq - kJournalKeep)
                    .Run();
            return ok;
        },
        FailedWrite::LeavesNothing);
}

std::string JournalLine::Format() const {
    std::string line =
        std::to_string(seq) + " " + time + " " + std::to_string(pid) + " " + operation;
    if (!arguments.empty())
        line += " " + arguments;
    return line;
}

std::vector<JournalLine> ReadJournal(std::int64_t sinceSeq, std::size_t limit) {
    std::vector<JournalLine> lines;
    Device* device = Device::Current();
    if (!device)
        return lines;
    auto& st = device->Db().Prepare(
        "SELECT seq, time, pid, op, args FROM journal WHERE seq > ? ORDER BY seq LIMIT ?");
    st.Bind(1, sinceSeq).Bind(2, limit ? static_cast<std::int64_t>(limit) : -1);
    while (st.Step())
        lines.push_back(
            {st.Int(0), st.Text(1), static_cast<long>(st.Int(2)), st.Text(3), st.Text(4)});
    st.Reset();
    return lines;
}

std::int64_t LastJournalSeq() {
    Device* device = Device::Current();
    if (!device)
        return 0;
    auto& st = device->Db().Prepare("SELECT coalesce(max(seq), 0) FROM journal");
    std::int64_t seq = st.Step() ? st.Int(0) : 0;
    st.Reset();
    return seq;
}

std::string JournalHex(DWORD value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

std::string JournalText(std::wstring_view text) {
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::optional<std::string> ReadJournalText(std::string_view arguments, std::string_view* rest) {
    if (arguments.empty() || arguments[0] != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        char c = arguments[i];
        if (c == '"') {
            std::string_view after = arguments.substr(i + 1);
            if (!after.empty() && after[0] == ' ')
                after.remove_prefix(1);
            if (rest)
                *rest = after;
            return text;
        }
        if (c == '\\' && i + 1 < arguments.size()) {
            char next = arguments[++i];
            text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
            continue;
        }
        text += c;
    }
    return std::nullopt;  // no closing quote
}

}  // namespace platform
