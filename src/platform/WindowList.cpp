/*
 * Keeps the windows of the processes that share a device as rows of one table and answers lookups,
 * stacking order and title claims from it. A row carries its owner's pid and start time, by which
 * FindRow, LiveRows, ChildRows and SiblingId drop rows of ended processes before they answer.
 * Parent 0 marks a top-level window, and a larger z lies nearer the front. Without a device, Db()
 * is null and the calls return false, 0 or nothing.
 */
#include "platform/WindowList.h"

#include <unistd.h>

#include "platform/ProcessIdentity.h"
#include "platform/WindowsInternal.h"

namespace platform::detail {

namespace {

// ReadRow reads these columns by position, and Subtree repeats them with a table prefix, so all
// three must change together.
constexpr const char* kColumns =
    "id, pid, pid_start, class, title, parent, visible, claimed, left, top, right, bottom, z";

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
    // Deleting a row can orphan its own children, so the statement repeats until it changes
    // nothing. If window 1 is gone, 3 has parent 1 and 5 has parent 3, then 3 goes first and 5
    // after it.
    for (;;) {
        if (!db.Prepare("DELETE FROM windows WHERE parent <> 0 AND parent NOT IN (SELECT id FROM "
                        "windows)")
                 .Run())
            return;
        if (db.Changes() == 0)
            return;
    }
}

// Matches the start time as well as the pid, since the system reuses pids and a new process may
// own rows under the same number. Orphans go in the same write.
void DeleteOwner(Database& db, long pid, std::uint64_t start) {
    db.Write([&] {
        bool ok = db.Prepare("DELETE FROM windows WHERE pid = ? AND pid_start = ?")
                      .Bind(1, static_cast<std::int64_t>(pid))
                      .Bind(2, static_cast<std::int64_t>(start))
                      .Run();
        if (ok)
            DeleteOrphans(db);
        return ok;
    });
}

// Collects the dead owners first and deletes after Reset, so the table is not changed while the
// query still reads it.
void PurgeDeadOwners(Database& db) {
    struct Owner {
        long pid;
        std::uint64_t start;
    };
    std::vector<Owner> dead;
    auto& st = db.Prepare("SELECT DISTINCT pid, pid_start FROM windows");
    while (st.Step()) {
        Owner o{static_cast<long>(st.Int(0)), static_cast<std::uint64_t>(st.Int(1))};
        if (!SameProcessAlive(o.pid, o.start))
            dead.push_back(o);
    }
    st.Reset();
    for (const Owner& o : dead)
        DeleteOwner(db, o.pid, o.start);
}

}  // namespace

// Returns the new id, or 0 without a device or when the insert fails. The row belongs to the
// calling process and starts unclaimed, one above the highest z in the table; in an empty table it
// gets 1.
std::int64_t InsertWindow(const std::wstring& className, const std::wstring& title,
                          std::int64_t parent, bool visible, const RECT& rect) {
    Database* db = Db();
    if (!db)
        return 0;
    std::int64_t id = 0;
    db->Write([&] {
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
    return id;
}

std::optional<WindowRow> FindRow(std::int64_t id) {
    Database* db = Db();
    if (!db || id <= 0)
        return std::nullopt;
    static const std::string sql = std::string("SELECT ") + kColumns + " FROM windows WHERE id = ?";
    auto& st = db->Prepare(sql.c_str());
    st.Bind(1, id);
    std::optional<WindowRow> row;
    if (st.Step())
        row = ReadRow(st);
    st.Reset();
    // A dead owner loses all its rows here, not just the one asked for.
    if (row && !SameProcessAlive(row->pid, row->start)) {
        DeleteOwner(*db, row->pid, row->start);
        return std::nullopt;
    }
    return row;
}

// The query sets no order, so callers must not rely on one.
std::vector<WindowRow> LiveRows() {
    std::vector<WindowRow> rows;
    Database* db = Db();
    if (!db)
        return rows;
    PurgeDeadOwners(*db);
    static const std::string sql = std::string("SELECT ") + kColumns + " FROM windows";
    auto& st = db->Prepare(sql.c_str());
    while (st.Step())
        rows.push_back(ReadRow(st));
    st.Reset();
    return rows;
}

// Front window first. Parent 0 lists the top-level windows.
std::vector<WindowRow> ChildRows(std::int64_t parent) {
    std::vector<WindowRow> rows;
    Database* db = Db();
    if (!db)
        return rows;
    PurgeDeadOwners(*db);
    static const std::string sql =
        std::string("SELECT ") + kColumns + " FROM windows WHERE parent = ? ORDER BY z DESC";
    auto& st = db->Prepare(sql.c_str());
    st.Bind(1, parent);
    while (st.Step())
        rows.push_back(ReadRow(st));
    st.Reset();
    return rows;
}

// Next means further back, so it looks for a smaller z. Among siblings with z 7, 5 and 2, seen
// from 5, first and previous are 7, next and last are 2; next from 2 gives 0. The position comes
// from the row passed in, not from a fresh read.
std::int64_t SiblingId(const WindowRow& of, UINT command) {
    Database* db = Db();
    if (!db)
        return 0;
    PurgeDeadOwners(*db);
    const char* sql = nullptr;
    switch (command) {
        case GW_HWNDFIRST:
            sql = "SELECT id FROM windows WHERE parent = ?1 ORDER BY z DESC LIMIT 1";
            break;
        case GW_HWNDLAST:
            sql = "SELECT id FROM windows WHERE parent = ?1 ORDER BY z ASC LIMIT 1";
            break;
        case GW_HWNDNEXT:
            sql = "SELECT id FROM windows WHERE parent = ?1 AND z < ?2 ORDER BY z DESC LIMIT 1";
            break;
        case GW_HWNDPREV:
            sql = "SELECT id FROM windows WHERE parent = ?1 AND z > ?2 ORDER BY z ASC LIMIT 1";
            break;
        default:
            return 0;
    }
    auto& st = db->Prepare(sql);
    st.Bind(1, of.parent);
    // The other two statements have no second parameter to bind.
    if (command == GW_HWNDNEXT || command == GW_HWNDPREV)
        st.Bind(2, of.z);
    std::int64_t id = st.Step() ? st.Int(0) : 0;
    st.Reset();
    return id;
}

// Lists the window itself at depth 0, then its descendants level by level, front first within a
// level. An unknown id gives an empty list. Owners are not checked for life here.
std::vector<WindowRow> Subtree(std::int64_t id) {
    std::vector<WindowRow> rows;
    Database* db = Db();
    if (!db)
        return rows;
    static const std::string sql =
        std::string(
            "WITH RECURSIVE below(id, depth) AS (SELECT ?, 0 UNION ALL SELECT w.id, below.depth + "
            "1 "
            "FROM windows w JOIN below ON w.parent = below.id) SELECT ") +
        "w.id, w.pid, w.pid_start, w.class, w.title, w.parent, w.visible, w.claimed, w.left, "
        "w.top, w.right, "
        "w.bottom, w.z FROM windows w JOIN below USING(id) ORDER BY below.depth, w.z DESC";
    auto& st = db->Prepare(sql.c_str());
    st.Bind(1, id);
    while (st.Step())
        rows.push_back(ReadRow(st));
    st.Reset();
    return rows;
}

// The rows are gathered before the first delete, so removing parents does not cut off the walk to
// their children. An id without a row deletes nothing and still succeeds.
bool DeleteSubtree(std::int64_t id) {
    Database* db = Db();
    return db && db->Write([&] {
        for (const WindowRow& row : Subtree(id))
            if (!db->Prepare("DELETE FROM windows WHERE id = ?").Bind(1, row.id).Run())
                return false;
        return true;
    });
}

// Clears claimed, so a claim made through ClaimTitle ends when the title is set this way.
bool SetTitle(std::int64_t id, const std::wstring& title) {
    Database* db = Db();
    return db && db->Write([&] {
        return db->Prepare("UPDATE windows SET title = ?, claimed = 0 WHERE id = ?")
            .Bind(1, title)
            .Bind(2, id)
            .Run();
    });
}

// True only if this call gave the window the title. False covers a live holder, a missing device,
// a failed statement and an id without a row alike.
bool ClaimTitle(std::int64_t id, const std::wstring& title) {
    Database* db = Db();
    if (!db)
        return false;
    bool won = false;
    // One IMMEDIATE transaction from the look to the change: of two processes that claim at
    // once, the second sees the first's claim. A window that carried the title before this one
    // existed, or that claimed it, holds it; the owners of what is found are checked for life
    // inside the transaction, so a watcher that was killed does not keep its title.
    db->Write([&] {
        struct Holder {
            std::int64_t id;
            long pid;
            std::uint64_t start;
        };
        std::vector<Holder> holders;
        // When window 9 asks, a top-level window 4 with the title counts, claimed or not, while
        // window 12 counts only if it claimed the title.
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
                // Goes on after a live holder, so dead ones later in the list are still removed.
                continue;
            }
            if (!db->Prepare("DELETE FROM windows WHERE pid = ? AND pid_start = ?")
                     .Bind(1, static_cast<std::int64_t>(h.pid))
                     .Bind(2, static_cast<std::int64_t>(h.start))
                     .Run())
                return false;
        }
        DeleteOrphans(*db);
        // The write ends as a success, so the removal of dead owners stands, while won remains
        // false.
        if (held)
            return true;
        if (!db->Prepare("UPDATE windows SET title = ?, claimed = 1 WHERE id = ?")
                 .Bind(1, title)
                 .Bind(2, id)
                 .Run())
            return false;
        // An update that matched no row claims nothing.
        won = db->Changes() > 0;
        return true;
    });
    return won;
}

// Reports whether the statement ran, not whether a row matched; SetTitle, SetRect and Raise do the
// same.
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

// With z values 1, 2 and 3, raising the window at 1 moves it to 4. The gap left behind does no
// harm, as z is only compared. The window's children keep their own z.
bool Raise(std::int64_t id) {
    Database* db = Db();
    return db && db->Write([&] {
        return db->Prepare("UPDATE windows SET z = (SELECT MAX(z) + 1 FROM windows) WHERE id = ?")
            .Bind(1, id)
            .Run();
    });
}

// Children that other processes placed under these windows go as well.
void DeleteOwnRows() {
    Database* db = Db();
    if (db)
        DeleteOwner(*db, getpid(), OwnStartTime());
}

}  // namespace platform::detail
