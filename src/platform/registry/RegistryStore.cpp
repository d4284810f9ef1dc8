#include "platform/registry/RegistryStore.h"

#include "platform/base/Text.h"
#include "platform/registry/KeyCache.h"
#include "platform/storage/Database.h"

namespace platform::registry {

namespace {

const wchar_t* RootName(int root) {
    return root == kCurrentUser ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

// The roots have no row of their own: their id is the negative root number, so their values and
// top-level subkeys hang off an id like those of any other key.
std::int64_t RootId(int root) {
    return -root;
}

// Hits alone are cached. A missing name is asked of the database again each time, so a key that
// another process makes later can still be found.
std::optional<Child> FindChild(Database& db, const KeyRef& parent, std::wstring_view name) {
    std::wstring folded = FoldCase(name);
    KeyCache* cache = KeyCache::For(db);
    if (cache) {
        if (const Child* known = cache->Find(parent, folded))
            return *known;
    }
    auto& st =
        db.Prepare("SELECT id, name FROM reg_keys WHERE root = ? AND parent = ? AND folded = ?");
    st.Bind(1, static_cast<std::int64_t>(parent.root)).Bind(2, parent.id).Bind(3, folded);
    std::optional<Child> child;
    if (st.Step())
        child = Child{st.Int(0), st.WText(1)};
    st.Reset();
    if (child && cache)
        cache->Add(parent, std::move(folded), *child);
    return child;
}

// The path grows by the stored name, not the one asked for: opening controlpanel gives
// HKEY_CURRENT_USER\ControlPanel if the key was first written that way.
KeyRef Below(const KeyRef& parent, const Child& child) {
    KeyRef ref{parent.root, child.id, parent.path};
    ref.path += L'\\';
    ref.path += child.name;
    return ref;
}

}  // namespace

// HKEY_CLASSES_ROOT gives 0 as well. Callers test for 0 before RootRef, because RootName calls any
// number but kCurrentUser HKEY_LOCAL_MACHINE.
int RootNumber(HKEY key) {
    if (key == HKEY_CURRENT_USER)
        return kCurrentUser;
    if (key == HKEY_LOCAL_MACHINE)
        return kLocalMachine;
    return 0;
}

KeyRef RootRef(int root) {
    return KeyRef{root, RootId(root), RootName(root)};
}

// The parts are views into the caller's text, which must outlive them. "\A\B\" gives A and B,
// while two backslashes between A and B give nullopt. An empty path gives an empty list, which the
// walks read as the base key itself.
std::optional<std::vector<std::wstring_view>> SplitKeyPath(std::wstring_view path) {
    std::vector<std::wstring_view> parts;
    if (!path.empty() && path.front() == L'\\')
        path.remove_prefix(1);
    if (!path.empty() && path.back() == L'\\')
        path.remove_suffix(1);
    if (path.empty())
        return parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find(L'\\', start);
        std::wstring_view part =
            path.substr(start, end == std::wstring_view::npos ? end : end - start);
        if (part.empty())
            return std::nullopt;
        parts.push_back(part);
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

bool KeyAlive(Database& db, const KeyRef& key) {
    // Without this test the query below would find no row for a root and call it deleted.
    if (key.id < 0)
        return true;
    KeyCache* cache = KeyCache::For(db);
    if (cache && cache->KnownAlive(key.id))
        return true;
    auto& st = db.Prepare("SELECT 1 FROM reg_keys WHERE id = ?");
    bool alive = st.Bind(1, key.id).Step();
    st.Reset();
    if (alive && cache)
        cache->AddAlive(key.id);
    return alive;
}

LONG Walk(Database& db, const KeyRef& base, const std::vector<std::wstring_view>& parts,
          KeyRef& out) {
    KeyRef at = base;
    for (auto part : parts) {
        auto child = FindChild(db, at, part);
        // A missing name has two causes: the name was never there, or base itself has gone and
        // took its subkeys along. Asking after base tells them apart.
        if (!child)
            return KeyAlive(db, base) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        at = Below(at, *child);
    }
    // With no parts the loop looked nothing up, so base has to be tested here.
    if (parts.empty() && !KeyAlive(db, base))
        return ERROR_KEY_DELETED;
    out = std::move(at);
    return ERROR_SUCCESS;
}

LONG CreateWalk(Database& db, const KeyRef& base, const std::vector<std::wstring_view>& parts,
                KeyRef& out, bool& created) {
    created = false;
    // Without this test the first insert would name a parent id that no longer exists.
    if (!KeyAlive(db, base))
        return ERROR_KEY_DELETED;
    KeyRef at = base;
    for (auto part : parts) {
        auto child = FindChild(db, at, part);
        if (!child) {
            std::wstring name(part);
            bool ok =
                db.Prepare("INSERT INTO reg_keys(root, parent, name, folded) VALUES(?, ?, ?, ?)")
                    .Bind(1, static_cast<std::int64_t>(at.root))
                    .Bind(2, at.id)
                    .Bind(3, name)
                    .Bind(4, FoldCase(name))
                    .Run();
            if (!ok)
                return ERROR_REGISTRY_IO_FAILED;
            // The new id is read right after its insert and becomes the parent for the next name.
            // For A\B\C with only A present, B and C are inserted and created ends up true.
            child = Child{db.LastInsertId(), name};
            created = true;
            if (KeyCache* cache = KeyCache::For(db))
                cache->AddMade(at, FoldCase(name), *child);
        }
        at = Below(at, *child);
    }
    out = std::move(at);
    return ERROR_SUCCESS;
}

LONG WriteTx(Database& db, const std::function<LONG()>& fn, FailedWrite failed) {
    LONG result = ERROR_SUCCESS;
    bool ok = db.Write(
        [&] {
            result = fn();
            return result == ERROR_SUCCESS;
        },
        failed);
    if (result != ERROR_SUCCESS)
        return result;
    return ok ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG SetValueIn(Database& db, const KeyRef& key, std::wstring_view name, DWORD type,
                const BYTE* data, std::size_t size) {
    if (!KeyAlive(db, key))
        return ERROR_KEY_DELETED;
    std::wstring folded = FoldCase(name);
    // A changed value keeps its place and its name. Most writes change a value that is there,
    // so that is tried first: placing a new one looks through all of the key's values.
    bool ok = db.Prepare("UPDATE reg_values SET type = ?, data = ? WHERE key = ? AND folded = ?")
                  .Bind(1, static_cast<std::int64_t>(type))
                  .BindBlob(2, data, size)
                  .Bind(3, key.id)
                  .Bind(4, folded)
                  .Run();
    // No row matched, so the value is new. Its seq is one above the highest in the key: after 1, 2
    // and 5 comes 6, and the first value of a key gets 1 through COALESCE.
    if (ok && db.Changes() == 0) {
        // A new value goes after the key's others.
        ok = db.Prepare(
                   "INSERT INTO reg_values(key, name, folded, type, data, seq) VALUES(?1, ?2, ?3, "
                   "?4, ?5, (SELECT COALESCE(MAX(seq), 0) + 1 FROM reg_values WHERE key = ?1))")
                 .Bind(1, key.id)
                 .Bind(2, std::wstring(name))
                 .Bind(3, folded)
                 .Bind(4, static_cast<std::int64_t>(type))
                 .BindBlob(5, data, size)
                 .Run();
    }
    return ok ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG DeleteValueIn(Database& db, const KeyRef& key, std::wstring_view name) {
    if (!KeyAlive(db, key))
        return ERROR_KEY_DELETED;
    auto& st = db.Prepare("DELETE FROM reg_values WHERE key = ? AND folded = ?");
    if (!st.Bind(1, key.id).Bind(2, FoldCase(name)).Run())
        return ERROR_REGISTRY_IO_FAILED;
    return db.Changes() > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG DeleteTreeIn(Database& db, const KeyRef& key) {
    // Refused before any SQL runs: starting from a root's id, the statements below would empty
    // everything under that root.
    if (key.id < 0)
        return ERROR_ACCESS_DENIED;
    if (!KeyAlive(db, key))
        return ERROR_KEY_DELETED;
    // The values first: they hang off the ids the tree still lists.
    bool ok = true;
    // Each statement builds the list of ids anew from the parent links: key 5 with child 8 and
    // grandchild 9 gives 5, 8 and 9. Were the key rows deleted first, the second list would hold
    // just 5, and the values of 8 and 9 would stay behind.
    for (const char* sql : {"WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM "
                            "reg_keys k JOIN tree ON k.root = ?2 AND k.parent = tree.id) "
                            "DELETE FROM reg_values WHERE key IN tree",
                            "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM "
                            "reg_keys k JOIN tree ON k.root = ?2 AND k.parent = tree.id) "
                            "DELETE FROM reg_keys WHERE id IN tree"})
        ok = ok &&
             db.Prepare(sql).Bind(1, key.id).Bind(2, static_cast<std::int64_t>(key.root)).Run();
    db.Invalidate();  // the kept keys may lie in the tree that went
    return ok ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

// nullopt does not tell a missing value from a key that has gone; a caller that needs the
// difference has to ask KeyAlive.
std::optional<RegValue> ReadValue(Database& db, const KeyRef& key, std::wstring_view name) {
    auto& st = db.Prepare("SELECT name, type, data FROM reg_values WHERE key = ? AND folded = ?");
    st.Bind(1, key.id).Bind(2, FoldCase(name));
    std::optional<RegValue> value;
    if (st.Step())
        value = RegValue{st.WText(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
    st.Reset();
    return value;
}

// The index is a position in seq order, not a seq: with seqs 1, 2 and 5, index 2 gives the value
// with seq 5. Deleting a value moves the later ones down by one, which matters to a loop that
// deletes as it goes.
std::optional<RegValue> ValueAt(Database& db, const KeyRef& key, DWORD index) {
    auto& st = db.Prepare(
        "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY seq LIMIT 1 OFFSET ?");
    st.Bind(1, key.id).Bind(2, static_cast<std::int64_t>(index));
    std::optional<RegValue> value;
    if (st.Step())
        value = RegValue{st.WText(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
    st.Reset();
    return value;
}

std::vector<RegValue> AllValues(Database& db, const KeyRef& key) {
    auto& st = db.Prepare("SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY seq");
    st.Bind(1, key.id);
    std::vector<RegValue> values;
    while (st.Step())
        values.push_back({st.WText(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)});
    st.Reset();
    return values;
}

// Row ids stand for creation order. SubkeyAt depends on this order for its cached list and sorts
// its own query alike, so an index means the same key with or without a cache.
std::vector<std::wstring> AllSubkeys(Database& db, const KeyRef& key) {
    auto& st = db.Prepare("SELECT name FROM reg_keys WHERE root = ? AND parent = ? ORDER BY id");
    st.Bind(1, static_cast<std::int64_t>(key.root)).Bind(2, key.id);
    std::vector<std::wstring> names;
    while (st.Step())
        names.push_back(st.WText(0));
    st.Reset();
    return names;
}

std::optional<std::wstring> SubkeyAt(Database& db, const KeyRef& key, DWORD index) {
    if (KeyCache* cache = KeyCache::For(db)) {
        // A loop over the subkeys asks for each in turn: they are listed once.
        const std::vector<std::wstring>* names = cache->Subkeys(key.id);
        if (!names)
            names = &cache->SetSubkeys(key.id, AllSubkeys(db, key));
        if (index < names->size())
            return (*names)[index];
        return std::nullopt;
    }
    auto& st = db.Prepare(
        "SELECT name FROM reg_keys WHERE root = ? AND parent = ? ORDER BY id LIMIT 1 OFFSET ?");
    st.Bind(1, static_cast<std::int64_t>(key.root))
        .Bind(2, key.id)
        .Bind(3, static_cast<std::int64_t>(index));
    std::optional<std::wstring> found;
    if (st.Step())
        found = st.WText(0);
    st.Reset();
    return found;
}

// An aggregate query gives one row even when nothing matches, and COALESCE turns its NULL maximum
// into 0. An empty or deleted key therefore counts as all zeros, and a Step without a row means
// that the read failed.
std::optional<KeyCounts> CountKey(Database& db, const KeyRef& key) {
    KeyCounts counts;
    auto& keys = db.Prepare(
        "SELECT COUNT(*), COALESCE(MAX(length(name)), 0) FROM reg_keys WHERE root = ? AND parent = "
        "?");
    keys.Bind(1, static_cast<std::int64_t>(key.root)).Bind(2, key.id);
    bool keysOk = keys.Step();
    if (keysOk) {
        counts.subkeys = static_cast<DWORD>(keys.Int(0));
        counts.longestSubkeyName = static_cast<DWORD>(keys.Int(1));
    }
    keys.Reset();
    auto& vals = db.Prepare(
        "SELECT COUNT(*), COALESCE(MAX(length(name)), 0), COALESCE(MAX(length(data)), 0) FROM "
        "reg_values "
        "WHERE key = ?");
    vals.Bind(1, key.id);
    bool valsOk = vals.Step();
    if (valsOk) {
        counts.values = static_cast<DWORD>(vals.Int(0));
        counts.longestValueName = static_cast<DWORD>(vals.Int(1));
        counts.longestData = static_cast<DWORD>(vals.Int(2));
    }
    vals.Reset();
    if (!keysOk || !valsOk)
        return std::nullopt;
    return counts;
}

}  // namespace platform::registry
