#include "platform/windows/WindowList.h"

#include <unistd.h>

#include <algorithm>

#include "platform/base/ProcessIdentity.h"
#include "platform/windows/WindowsInternal.h"
#include "platform/windows/WindowsService.h"

namespace platform::detail {

namespace {

// Literals all of them, not strings built at run time: statements are cached by their text's
// address, and windows are still removed while the process ends, when built strings may be gone.
#define MXB_WINDOW_COLUMNS \
    "id, pid, pid_start, class, title, parent, visible, claimed, left, top, right, bottom, z"

WindowRow ReadRow(const Statement& st) {
    WindowRow row;
    row.id = st.Int(0);
    row.pid = static_cast<long>(st.Int(1));
    row.start = static_cast<std::uint64_t>(st.Int(2));
    row.className = st.WText(3);
    row.title = st.WText(4);
    row.parent = st.Int(5);
    row.visible = st.Int(6) != 0;
    row.claimed = st.Int(7) != 0;
    row.rect = {static_cast<LONG>(st.Int(8)), static_cast<LONG>(st.Int(9)),
                static_cast<LONG>(st.Int(10)), static_cast<LONG>(st.Int(11))};
    row.z = st.Int(12);
    return row;
}

Database* Db() {
    Device* device = WindowDevice();
    return device ? &device->Db() : nullptr;
}

// Windows whose parent is gone go with it, whichever process they belong to.
void DeleteOrphans(Database& db) {
    for (;;) {
        if (!db.Prepare("DELETE FROM windows WHERE parent <> 0 AND parent NOT IN (SELECT id FROM "
                        "windows)")
                 .Run())
            return;
        if (db.Changes() == 0)
            return;
    }
}

// Only windows that no process serves any more are taken out: a write that fails leaves them
// for the next reader of the list, which drops them in the same way.
void DeleteOwner(Database& db, long pid, std::uint64_t start) {
    (void)db.Write([&] {
        bool ok = db.Prepare("DELETE FROM windows WHERE pid = ? AND pid_start = ?")
                      .Bind(1, static_cast<std::int64_t>(pid))
                      .Bind(2, static_cast<std::int64_t>(start))
                      .Run();
        if (ok)
            DeleteOrphans(db);
        return ok;
    });
}

// Takes the windows of owners that have ended out of rows read from the list, and out of the
// list itself (with whatever hangs below them); true when there were any.
bool DropDeadOwners(Database& db, std::vector<WindowRow>& rows) {
    std::vector<std::pair<long, std::uint64_t>> dead;
    for (const WindowRow& row : rows) {
        std::pair<long, std::uint64_t> owner{row.pid, row.start};
        if (std::find(dead.begin(), dead.end(), owner) == dead.end() &&
            !SameProcessAlive(row.pid, row.start))
            dead.push_back(owner);
    }
    if (dead.empty())
        return false;
    for (const auto& [pid, start] : dead)
        DeleteOwner(db, pid, start);
    std::erase_if(rows, [&](const WindowRow& row) {
        return std::find(dead.begin(), dead.end(), std::make_pair(row.pid, row.start)) !=
               dead.end();
    });
    return true;
}

std::vector<WindowRow> Query(Statement& st) {
    std::vector<WindowRow> rows;
    while (st.Step())
        rows.push_back(ReadRow(st));
    st.Reset();
    return rows;
}

}  // namespace

std::int64_t InsertWindow(const std::wstring& className, const std::wstring& title,
                          std::int64_t parent, bool visible, const RECT& rect) {
    Database* db = Db();
    if (!db)
        return 0;
    std::int64_t id = 0;
    // The id of a row whose transaction did not commit names no window.
    bool inserted = db->Write([&] {
        bool ok = db->Prepare(
                        "INSERT INTO windows(pid, pid_start, class, title, parent, visible, "
                        "claimed, left, top, "
                        "right, bottom, z) VALUES(?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, "
                        "(SELECT COALESCE(MAX(z), 0) + 1 FROM windows))")
                      .Bind(1, static_cast<std::int64_t>(getpid()))
                      .Bind(2, static_cast<std::int64_t>(OwnStartTime()))
                      .Bind(3, className)
                      .Bind(4, title)
                      .Bind(5, parent)
                      .Bind(6, visible ? 1 : 0)
                      .Bind(7, rect.left)
                      .Bind(8, rect.top)
                      .Bind(9, rect.right)
                      .Bind(10, rect.bottom)
                      .Run();
        if (ok)
            id = db->LastInsertId();
        return ok;
    });
    return inserted ? id : 0;
}

std::optional<WindowRow> FindRow(std::int64_t id) {
    Database* db = Db();
    if (!db || id <= 0)
        return std::nullopt;
    auto& st = db->Prepare("SELECT " MXB_WINDOW_COLUMNS " FROM windows WHERE id = ?");
    st.Bind(1, id);
    std::optional<WindowRow> row;
    if (st.Step())
        row = ReadRow(st);
    st.Reset();
    if (row && !SameProcessAlive(row->pid, row->start)) {
        DeleteOwner(*db, row->pid, row->start);
        return std::nullopt;
    }
    return row;
}

std::vector<WindowRow> LiveRows() {
    Database* db = Db();
    if (!db)
        return {};
    auto read = [&] { return Query(db->Prepare("SELECT " MXB_WINDOW_COLUMNS " FROM windows")); };
    std::vector<WindowRow> rows = read();
    // Windows of other processes below an ended one went with it: read again.
    if (DropDeadOwners(*db, rows))
        rows = read();
    return rows;
}

std::vector<WindowRow> ChildRows(std::int64_t parent) {
    Database* db = Db();
    if (!db)
        return {};
    auto& st =
        db->Prepare("SELECT " MXB_WINDOW_COLUMNS " FROM windows WHERE parent = ? ORDER BY z DESC");
    st.Bind(1, parent);
    std::vector<WindowRow> rows = Query(st);
    DropDeadOwners(*db, rows);
    return rows;
}

std::int64_t SiblingId(const WindowRow& of, UINT command) {
    Database* db = Db();
    if (!db)
        return 0;
    const char* sql = nullptr;
    switch (command) {
        case GW_HWNDFIRST:
            sql = "SELECT " MXB_WINDOW_COLUMNS " FROM windows WHERE parent = ?1 ORDER BY z DESC";
            break;
        case GW_HWNDLAST:
            sql = "SELECT " MXB_WINDOW_COLUMNS " FROM windows WHERE parent = ?1 ORDER BY z ASC";
            break;
        case GW_HWNDNEXT:
            sql = "SELECT " MXB_WINDOW_COLUMNS
                  " FROM windows WHERE parent = ?1 AND z < ?2 ORDER BY z DESC";
            break;
        case GW_HWNDPREV:
            sql = "SELECT " MXB_WINDOW_COLUMNS
                  " FROM windows WHERE parent = ?1 AND z > ?2 ORDER BY z ASC";
            break;
        default:
            return 0;
    }
    auto& st = db->Prepare(sql);
    st.Bind(1, of.parent);
    if (command == GW_HWNDNEXT || command == GW_HWNDPREV)
        st.Bind(2, of.z);
    // The nearest sibling whose owner lives; the ones passed over on the way are removed.
    std::vector<WindowRow> passed;
    std::int64_t id = 0;
    while (!id && st.Step()) {
        WindowRow row = ReadRow(st);
        if (SameProcessAlive(row.pid, row.start))
            id = row.id;
        else
            passed.push_back(row);
    }
    st.Reset();
    DropDeadOwners(*db, passed);
    return id;
}

std::vector<WindowRow> Subtree(std::int64_t id) {
    std::vector<WindowRow> rows;
    Database* db = Db();
    if (!db)
        return rows;
    auto& st = db->Prepare(
        "WITH RECURSIVE below(id, depth) AS (SELECT ?, 0 UNION ALL SELECT w.id, below.depth + 1 "
        "FROM windows w JOIN below ON w.parent = below.id) SELECT w.id, w.pid, w.pid_start, "
        "w.class, w.title, w.parent, w.visible, w.claimed, w.left, w.top, w.right, w.bottom, w.z "
        "FROM windows w JOIN below USING(id) ORDER BY below.depth, w.z DESC");
    st.Bind(1, id);
    while (st.Step())
        rows.push_back(ReadRow(st));
    st.Reset();
    return rows;
}

bool DeleteSubtree(std::int64_t id) {
    Database* db = Db();
    return db && db->Write([&] {
        for (const WindowRow& row : Subtree(id))
            if (!db->Prepare("DELETE FROM windows WHERE id = ?").Bind(1, row.id).Run())
                return false;
        return true;
    });
}

bool SetTitle(std::int64_t id, const std::wstring& title) {
    Database* db = Db();
    return db && db->Write([&] {
        return db->Prepare("UPDATE windows SET title = ?, claimed = 0 WHERE id = ?")
            .Bind(1, title)
            .Bind(2, id)
            .Run();
    });
}

bool ClaimTitle(std::int64_t id, const std::wstring& title) {
    Database* db = Db();
    if (!db)
        return false;
    bool won = false;
    // One IMMEDIATE transaction from the look to the change: of two processes that claim at
    // once, the second sees the first's claim. A window that carried the title before this one
    // existed, or that claimed it, holds it; the owners of what is found are checked for life
    // inside the transaction, so a watcher that was killed does not keep its title.
    bool committed = db->Write([&] {
        struct Holder {
            std::int64_t id;
            long pid;
            std::uint64_t start;
        };
        std::vector<Holder> holders;
        auto& st = db->Prepare(
            "SELECT id, pid, pid_start FROM windows WHERE parent = 0 AND title = ?1 AND id <> ?2 "
            "AND (claimed <> 0 OR id < ?2)");
        st.Bind(1, title).Bind(2, id);
        while (st.Step())
            holders.push_back(
                {st.Int(0), static_cast<long>(st.Int(1)), static_cast<std::uint64_t>(st.Int(2))});
        bool failed = st.Failed();
        st.Reset();
        if (failed)
            return false;
        bool held = false;
        for (const Holder& h : holders) {
            if (SameProcessAlive(h.pid, h.start)) {
                held = true;
                continue;
            }
            if (!db->Prepare("DELETE FROM windows WHERE pid = ? AND pid_start = ?")
                     .Bind(1, static_cast<std::int64_t>(h.pid))
                     .Bind(2, static_cast<std::int64_t>(h.start))
                     .Run())
                return false;
        }
        DeleteOrphans(*db);
        if (held)
            return true;
        if (!db->Prepare("UPDATE windows SET title = ?, claimed = 1 WHERE id = ?")
                 .Bind(1, title)
                 .Bind(2, id)
                 .Run())
            return false;
        won = db->Changes() > 0;
        return true;
    });
    return committed && won;
}

bool SetVisible(std::int64_t id, bool visible) {
    Database* db = Db();
    return db && db->Write([&] {
        return db->Prepare("UPDATE windows SET visible = ? WHERE id = ?")
            .Bind(1, visible ? 1 : 0)
            .Bind(2, id)
            .Run();
    });
}

bool SetRect(std::int64_t id, const RECT& rect) {
    Database* db = Db();
    return db && db->Write([&] {
        return db
            ->Prepare("UPDATE windows SET left = ?, top = ?, right = ?, bottom = ? WHERE id = ?")
            .Bind(1, rect.left)
            .Bind(2, rect.top)
            .Bind(3, rect.right)
            .Bind(4, rect.bottom)
            .Bind(5, id)
            .Run();
    });
}

bool Raise(std::int64_t id) {
    Database* db = Db();
    return db && db->Write([&] {
        return db->Prepare("UPDATE windows SET z = (SELECT MAX(z) + 1 FROM windows) WHERE id = ?")
            .Bind(1, id)
            .Run();
    });
}

void DeleteOwnRows() {
    Database* db = Db();
    if (db)
        DeleteOwner(*db, getpid(), OwnStartTime());
}

}  // namespace platform::detail

namespace platform {

namespace {

// The service's tables in the device database.
const char* const kWindowsSchema = R"sql(
-- Windows of the device's live processes. A window's handle is (id + 1) * 4, so handles are
-- multiples of 4, never reused, and 4 itself stays free for the desktop. parent is the parent's
-- id, 0 for a top-level window (a child of the desktop). z only grows: creation and
-- SetForegroundWindow give a window the next value, and the highest z among siblings is on top.
-- pid_start is the owner's start time, so a window is never taken for one of a later process
-- that got the same pid. claimed marks a title taken with SetWindowTextUniqueW.
CREATE TABLE IF NOT EXISTS windows(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pid INTEGER NOT NULL, pid_start INTEGER NOT NULL,
    class TEXT NOT NULL, title TEXT NOT NULL, parent INTEGER NOT NULL,
    visible INTEGER NOT NULL, claimed INTEGER NOT NULL DEFAULT 0,
    left INTEGER NOT NULL, top INTEGER NOT NULL, right INTEGER NOT NULL, bottom INTEGER NOT NULL,
    z INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS windows_siblings ON windows(parent, z);
CREATE INDEX IF NOT EXISTS windows_owner ON windows(pid, pid_start);
)sql";

}  // namespace

const ServiceDescriptor kWindowsService{.schema = kWindowsSchema, .onCopy = "DELETE FROM windows;"};

}  // namespace platform
