#include "platform/registry/Registry.h"

#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/registry/RegistryText.h"
#include "platform/storage/Device.h"
#include "platform/storage/Journal.h"

namespace platform {

namespace {

constexpr int kCurrentUser = 1;
constexpr int kLocalMachine = 2;

int RootNumber(HKEY key) {
    if (key == HKEY_CURRENT_USER)
        return kCurrentUser;
    if (key == HKEY_LOCAL_MACHINE)
        return kLocalMachine;
    return 0;
}

const wchar_t* RootName(int root) {
    return root == kCurrentUser ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

// The roots have no row of their own: their id is the negative root number, so their values and
// top-level subkeys hang off an id like those of any other key.
std::int64_t RootId(int root) {
    return -root;
}

struct KeyRef {
    int root = 0;
    std::int64_t id = 0;
    std::wstring path;  // "HKEY_CURRENT_USER\ControlPanel\Volume", names as first written
};

class OpenKey : public HandleObject {
  public:
    explicit OpenKey(KeyRef key) : ref(std::move(key)) {}
    KeyRef ref;
};

KeyRef RootRef(int root) {
    return KeyRef{root, RootId(root), RootName(root)};
}

std::optional<KeyRef> RefOf(HKEY key) {
    if (int root = RootNumber(key))
        return RootRef(root);
    auto open = HandleAs<OpenKey>(reinterpret_cast<HANDLE>(key));
    if (!open)
        return std::nullopt;
    return open->ref;
}

// The names of a key path below a key. A leading and a trailing backslash are allowed; an empty
// name between two backslashes is not.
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

struct Child {
    std::int64_t id;
    std::wstring name;
};

// The keys this process has found or made, while the database's generation lasts (see
// Database::Generation): an apply opens the same few keys for each of its values, and each
// open would otherwise walk its path one query per name. Only keys that exist are kept.
class KeyCache {
  public:
    // The cache for use now, emptied when what it holds may have changed; null outside a
    // transaction, where another process may change the keys at any moment.
    static KeyCache* For(Database& db) {
        static KeyCache cache;
        if (!db.InTransaction())
            return nullptr;
        // Generations are unique in the process, so another database never passes for this.
        if (cache.generation_ != db.Generation()) {
            cache.children_.clear();
            cache.alive_.clear();
            cache.subkeys_.clear();
            cache.generation_ = db.Generation();
        }
        return &cache;
    }

    const Child* Find(const KeyRef& parent, const std::wstring& folded) const {
        auto it = children_.find(Place{parent.root, parent.id, folded});
        return it == children_.end() ? nullptr : &it->second;
    }
    void Add(const KeyRef& parent, std::wstring folded, const Child& child) {
        children_.emplace(Place{parent.root, parent.id, std::move(folded)}, child);
        alive_.insert(child.id);
    }
    // A key this process has just made: the newest, so the last of its parent's subkeys.
    void AddMade(const KeyRef& parent, std::wstring folded, const Child& child) {
        if (auto it = subkeys_.find(parent.id); it != subkeys_.end())
            it->second.push_back(child.name);
        Add(parent, std::move(folded), child);
    }
    bool KnownAlive(std::int64_t id) const { return alive_.count(id) > 0; }
    void AddAlive(std::int64_t id) { alive_.insert(id); }

    // The names of a key's subkeys in creation order, once they have been listed. Ids are
    // unique over both roots (a root's is its negative number).
    const std::vector<std::wstring>* Subkeys(std::int64_t id) const {
        auto it = subkeys_.find(id);
        return it == subkeys_.end() ? nullptr : &it->second;
    }
    const std::vector<std::wstring>& SetSubkeys(std::int64_t id, std::vector<std::wstring> names) {
        return subkeys_[id] = std::move(names);
    }

  private:
    struct Place {
        int root;
        std::int64_t parent;
        std::wstring folded;
        bool operator==(const Place& o) const {
            return root == o.root && parent == o.parent && folded == o.folded;
        }
    };
    struct PlaceHash {
        std::size_t operator()(const Place& p) const {
            return std::hash<std::wstring>()(p.folded) ^
                   (std::hash<std::int64_t>()(p.parent) * 31 + static_cast<std::size_t>(p.root));
        }
    };

    std::uint64_t generation_ = 0;
    std::unordered_map<Place, Child, PlaceHash> children_;
    std::unordered_set<std::int64_t> alive_;
    std::unordered_map<std::int64_t, std::vector<std::wstring>> subkeys_;
};

bool KeyAlive(Database& db, const KeyRef& key) {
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

KeyRef Below(const KeyRef& parent, const Child& child) {
    KeyRef ref{parent.root, child.id, parent.path};
    ref.path += L'\\';
    ref.path += child.name;
    return ref;
}

// Open semantics: every name must exist.
LONG Walk(Database& db, const KeyRef& base, const std::vector<std::wstring_view>& parts,
          KeyRef& out) {
    KeyRef at = base;
    for (auto part : parts) {
        auto child = FindChild(db, at, part);
        if (!child)
            return KeyAlive(db, base) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        at = Below(at, *child);
    }
    if (parts.empty() && !KeyAlive(db, base))
        return ERROR_KEY_DELETED;
    out = std::move(at);
    return ERROR_SUCCESS;
}

// Create semantics, inside a write: missing names are made, in the letter case given.
LONG CreateWalk(Database& db, const KeyRef& base, const std::vector<std::wstring_view>& parts,
                KeyRef& out, bool& created) {
    created = false;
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

// Runs fn as one transaction (or inside the open batch); its error is kept, a transaction that
// could not be had or committed is an I/O failure.
LONG WriteTx(Database& db, const std::function<LONG()>& fn) {
    LONG result = ERROR_SUCCESS;
    bool ok = db.Write([&] {
        result = fn();
        return result == ERROR_SUCCESS;
    });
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
    if (key.id < 0)
        return ERROR_ACCESS_DENIED;  // a root cannot go
    if (!KeyAlive(db, key))
        return ERROR_KEY_DELETED;
    // The values first: they hang off the ids the tree still lists.
    bool ok = true;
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

struct StoredValue {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

std::optional<StoredValue> ReadValue(Database& db, const KeyRef& key, std::wstring_view name) {
    auto& st = db.Prepare("SELECT name, type, data FROM reg_values WHERE key = ? AND folded = ?");
    st.Bind(1, key.id).Bind(2, FoldCase(name));
    std::optional<StoredValue> value;
    if (st.Step())
        value = StoredValue{st.WText(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
    st.Reset();
    return value;
}

std::optional<StoredValue> ValueAt(Database& db, const KeyRef& key, DWORD index) {
    auto& st = db.Prepare(
        "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY seq LIMIT 1 OFFSET ?");
    st.Bind(1, key.id).Bind(2, static_cast<std::int64_t>(index));
    std::optional<StoredValue> value;
    if (st.Step())
        value = StoredValue{st.WText(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
    st.Reset();
    return value;
}

std::vector<StoredValue> AllValues(Database& db, const KeyRef& key) {
    auto& st = db.Prepare("SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY seq");
    st.Bind(1, key.id);
    std::vector<StoredValue> values;
    while (st.Step())
        values.push_back({st.WText(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)});
    st.Reset();
    return values;
}

std::vector<std::wstring> AllSubkeys(Database& db, const KeyRef& key) {
    auto& st = db.Prepare("SELECT name FROM reg_keys WHERE root = ? AND parent = ? ORDER BY id");
    st.Bind(1, static_cast<std::int64_t>(key.root)).Bind(2, key.id);
    std::vector<std::wstring> names;
    while (st.Step())
        names.push_back(st.WText(0));
    st.Reset();
    return names;
}

// Buffers of the size-in, size-out kind: data may be null to ask for the size.
LONG CopyData(const std::vector<BYTE>& stored, BYTE* data, DWORD* size) {
    if (!size)
        return ERROR_SUCCESS;
    auto need = static_cast<DWORD>(stored.size());
    if (data) {
        if (*size < need) {
            *size = need;
            return ERROR_MORE_DATA;
        }
        if (need)
            std::memcpy(data, stored.data(), need);
    }
    *size = need;
    return ERROR_SUCCESS;
}

// Names: *length holds the buffer's size in characters with room for the NUL, and receives the
// name's length without it.
LONG CopyName(const std::wstring& name, LPWSTR buffer, DWORD* length) {
    if (name.size() + 1 > *length) {
        *length = static_cast<DWORD>(name.size());
        return ERROR_MORE_DATA;
    }
    std::wmemcpy(buffer, name.data(), name.size());
    buffer[name.size()] = L'\0';
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The device keeps neither key classes nor write times: callers get an empty class and time 0.
void NoClassOrTime(LPWSTR keyClass, DWORD* classLength, FILETIME* lastWrite) {
    if (keyClass && classLength && *classLength)
        keyClass[0] = L'\0';
    if (classLength)
        *classLength = 0;
    if (lastWrite)
        *lastWrite = FILETIME{0, 0};
}

// The value name as the journal spells it: bare when that cannot be misread.
std::string JournalName(std::wstring_view name) {
    if (name.empty())
        return "@";
    if (name == L"@" || name.find_first_of(L" \t\"\\") != std::wstring_view::npos)
        return JournalText(name);
    return ToUtf8(name);
}

Database* CurrentDb() {
    Device* device = Device::Current();
    return device ? &device->Db() : nullptr;
}

// What every call on a key needs, checked in the order Windows reports them: the handle first,
// then the caller's other arguments, then the device.
LONG Reach(HKEY key, KeyRef& ref, Database*& db, bool argumentsValid = true) {
    auto found = RefOf(key);
    if (!found)
        return ERROR_INVALID_HANDLE;
    if (!argumentsValid)
        return ERROR_INVALID_PARAMETER;
    db = CurrentDb();
    if (!db)
        return ERROR_BADDB;
    ref = std::move(*found);
    return ERROR_SUCCESS;
}

HKEY NewKeyHandle(KeyRef ref) {
    return reinterpret_cast<HKEY>(NewHandle(std::make_shared<OpenKey>(std::move(ref))));
}

// The tools' access resolves a RegKeyPath to an existing key.
Result<KeyRef> FindKey(Database& db, const RegKeyPath& key) {
    int root = RootNumber(key.root);
    if (!root)
        return Status::Error("not a registry root");
    auto parts = SplitKeyPath(key.path);
    KeyRef base = RootRef(root);
    std::wstring shown = base.path + (key.path.empty() ? L"" : L"\\" + key.path);
    if (!parts)
        return Status::Error("an empty key name in " + ToUtf8(shown));
    KeyRef found;
    if (Walk(db, base, *parts, found) != ERROR_SUCCESS)
        return Status::Error("no key " + ToUtf8(shown));
    return found;
}

Status FromCode(LONG code, const std::string& what) {
    switch (code) {
        case ERROR_SUCCESS:
            return {};
        case ERROR_FILE_NOT_FOUND:
            return Status::Error("no " + what);
        case ERROR_ACCESS_DENIED:
            return Status::Error("cannot delete " + what);
        case ERROR_KEY_DELETED:
            return Status::Error(what + " was deleted meanwhile");
        default:
            return Status::Error("cannot write " + what +
                                 ": the device database refused the write");
    }
}

// The tools' writes make the key they name when it is missing, then do fn in the same write.
Status PutKey(Device& device, const RegKeyPath& key,
              const std::function<LONG(Database&, const KeyRef&)>& fn, const std::string& what) {
    int root = RootNumber(key.root);
    auto parts = SplitKeyPath(key.path);
    if (!root || !parts)
        return Status::Error("not a key path: " + ToUtf8(key.path));
    Database& db = device.Db();
    return FromCode(WriteTx(db,
                            [&] {
                                KeyRef made;
                                bool created = false;
                                LONG rc = CreateWalk(db, RootRef(root), *parts, made, created);
                                return rc == ERROR_SUCCESS ? fn(db, made) : rc;
                            }),
                    what);
}

}  // namespace

std::wstring RegistryKeyPath(HKEY key) {
    auto ref = RefOf(key);
    return ref ? ref->path : std::wstring();
}

Result<RegKeyPath> ParseRegistryPath(std::wstring_view text) {
    std::size_t cut = text.find(L'\\');
    std::wstring_view rootName = text.substr(0, cut);
    std::wstring_view rest =
        cut == std::wstring_view::npos ? std::wstring_view() : text.substr(cut + 1);
    RegKeyPath key;
    if (EqualsNoCase(rootName, L"HKEY_CURRENT_USER") || EqualsNoCase(rootName, L"HKCU")) {
        key.root = HKEY_CURRENT_USER;
    } else if (EqualsNoCase(rootName, L"HKEY_LOCAL_MACHINE") || EqualsNoCase(rootName, L"HKLM")) {
        key.root = HKEY_LOCAL_MACHINE;
    } else {
        return Status::Error("\"" + ToUtf8(text) +
                             "\" does not start with HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE");
    }
    if (!SplitKeyPath(rest))
        return Status::Error("\"" + ToUtf8(text) + "\" has an empty key name");
    if (rest.find(L'\0') != std::wstring_view::npos)
        return Status::Error("a key name cannot hold a NUL character");
    if (!rest.empty() && rest.back() == L'\\')
        rest.remove_suffix(1);
    key.path = std::wstring(rest);
    return key;
}

Status PutRegistryKey(Device& device, const RegKeyPath& key) {
    return PutKey(
        device, key, [](Database&, const KeyRef&) { return LONG{ERROR_SUCCESS}; },
        "key " + ToUtf8(key.path));
}

Status PutRegistryValue(Device& device, const RegKeyPath& key, const RegValue& value) {
    return PutKey(
        device, key,
        [&](Database& db, const KeyRef& made) {
            return SetValueIn(db, made, value.name, value.type, value.data.data(),
                              value.data.size());
        },
        "value " + ToUtf8(value.name));
}

Status DeleteRegistryValue(Device& device, const RegKeyPath& key, std::wstring_view name) {
    Database& db = device.Db();
    auto found = FindKey(db, key);
    if (!found)
        return found.status();
    return FromCode(WriteTx(db, [&] { return DeleteValueIn(db, found.value(), name); }),
                    "value " + (name.empty() ? std::string("@") : ToUtf8(name)) + " in " +
                        ToUtf8(found.value().path));
}

Status DeleteRegistryKey(Device& device, const RegKeyPath& key) {
    Database& db = device.Db();
    auto found = FindKey(db, key);
    if (!found)
        return found.status();
    return FromCode(WriteTx(db, [&] { return DeleteTreeIn(db, found.value()); }),
                    "key " + ToUtf8(found.value().path));
}

Result<std::vector<RegValue>> RegistryValues(Device& device, const RegKeyPath& key) {
    Database& db = device.Db();
    auto found = FindKey(db, key);
    if (!found)
        return found.status();
    std::vector<RegValue> values;
    for (auto& v : AllValues(db, found.value()))
        values.push_back({std::move(v.name), v.type, std::move(v.data)});
    return values;
}

Result<std::vector<std::wstring>> RegistrySubkeys(Device& device, const RegKeyPath& key) {
    Database& db = device.Db();
    auto found = FindKey(db, key);
    if (!found)
        return found.status();
    return AllSubkeys(db, found.value());
}

std::vector<BYTE> RegDwordData(DWORD value) {
    std::vector<BYTE> data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    return data;
}

std::vector<BYTE> RegSzData(std::wstring_view text) {
    std::vector<BYTE> data((text.size() + 1) * sizeof(wchar_t), 0);
    if (!text.empty())
        std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
    return data;
}

std::vector<BYTE> RegMultiSzData(const std::vector<std::wstring>& texts) {
    std::vector<BYTE> data;
    for (const auto& text : texts) {
        auto part = RegSzData(text);
        data.insert(data.end(), part.begin(), part.end());
    }
    // The list ends with an empty text; a list without texts is that empty text alone.
    data.resize(data.size() + (texts.empty() ? 2 : 1) * sizeof(wchar_t), 0);
    return data;
}

namespace {

std::optional<std::wstring> WideUnits(const std::vector<BYTE>& data) {
    if (data.empty() || data.size() % sizeof(wchar_t) != 0)
        return std::nullopt;
    std::wstring units(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(units.data(), data.data(), data.size());
    return units;
}

bool PlainText(std::wstring_view text) {
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

}  // namespace

std::optional<std::wstring> PlainSzText(const std::vector<BYTE>& data) {
    auto units = WideUnits(data);
    if (!units || units->back() != L'\0')
        return std::nullopt;
    units->pop_back();
    if (!PlainText(*units))
        return std::nullopt;  // a NUL inside is a control character too
    return units;
}

std::optional<std::vector<std::wstring>> PlainMultiSzTexts(const std::vector<BYTE>& data) {
    auto units = WideUnits(data);
    if (!units || units->size() < 2 || units->back() != L'\0' ||
        (*units)[units->size() - 2] != L'\0')
        return std::nullopt;
    units->pop_back();
    std::vector<std::wstring> texts;
    std::size_t start = 0;
    // An empty text cannot be told from the end, so such data is not plain.
    if (units->size() == 1)
        return texts;
    while (start < units->size()) {
        std::size_t end = units->find(L'\0', start);
        std::wstring text = units->substr(start, end - start);
        if (text.empty() || !PlainText(text))
            return std::nullopt;
        texts.push_back(std::move(text));
        start = end + 1;
    }
    return texts;
}

}  // namespace platform

using namespace platform;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyRef base;
    Database* db;
    if (LONG rc = Reach(key, base, db))
        return rc;
    auto parts = SplitKeyPath(subKey ? subKey : L"");
    if (!parts)
        return ERROR_FILE_NOT_FOUND;
    KeyRef found;
    LONG rc = Walk(*db, base, *parts, found);
    if (rc == ERROR_SUCCESS)
        *result = NewKeyHandle(std::move(found));
    return rc;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyRef base;
    Database* db;
    if (LONG rc = Reach(key, base, db))
        return rc;
    auto parts = SplitKeyPath(subKey ? subKey : L"");
    if (!parts)
        return ERROR_INVALID_PARAMETER;
    KeyRef made;
    bool created = false;
    LONG rc = WriteTx(*db, [&] {
        LONG walked = CreateWalk(*db, base, *parts, made, created);
        if (walked == ERROR_SUCCESS && created)
            Journal("RegCreateKeyExW", ToUtf8(made.path));
        return walked;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewKeyHandle(std::move(made));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (RootNumber(key))
        return ERROR_SUCCESS;
    auto handle = reinterpret_cast<HANDLE>(key);
    if (!HandleAs<OpenKey>(handle))
        return ERROR_INVALID_HANDLE;
    ReleaseHandle(handle);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    KeyRef ref;
    Database* db;
    if (LONG rc = Reach(key, ref, db, size || !data))
        return rc;
    auto value = ReadValue(*db, ref, valueName ? valueName : L"");
    if (!value)
        return KeyAlive(*db, ref) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    if (type)
        *type = value->type;
    return CopyData(value->data, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    KeyRef ref;
    Database* db;
    if (LONG rc = Reach(key, ref, db, data || !size))
        return rc;
    std::wstring_view name = valueName ? valueName : L"";
    return WriteTx(*db, [&] {
        LONG rc = SetValueIn(*db, ref, name, type, data, size);
        if (rc == ERROR_SUCCESS) {
            std::vector<BYTE> bytes(data, data + size);
            Journal("RegSetValueExW",
                    ToUtf8(ref.path) + " " + JournalName(name) + " " + JournalRegData(type, bytes));
        }
        return rc;
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    KeyRef ref;
    Database* db;
    if (LONG rc = Reach(key, ref, db))
        return rc;
    std::wstring_view name = valueName ? valueName : L"";
    return WriteTx(*db, [&] {
        LONG rc = DeleteValueIn(*db, ref, name);
        if (rc == ERROR_SUCCESS)
            Journal("RegDeleteValueW", ToUtf8(ref.path) + " " + JournalName(name));
        return rc;
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    KeyRef base;
    Database* db;
    if (LONG rc = Reach(key, base, db))
        return rc;
    auto parts = SplitKeyPath(subKey ? subKey : L"");
    if (!parts)
        return ERROR_FILE_NOT_FOUND;
    return WriteTx(*db, [&] {
        KeyRef found;
        LONG rc = Walk(*db, base, *parts, found);
        if (rc == ERROR_SUCCESS)
            rc = DeleteTreeIn(*db, found);
        if (rc == ERROR_SUCCESS)
            Journal("RegDeleteKeyW", ToUtf8(found.path));
        return rc;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, LPWSTR keyClass,
                   DWORD* classLength, FILETIME* lastWrite) {
    KeyRef ref;
    Database* db;
    if (LONG rc = Reach(key, ref, db, name && nameLength))
        return rc;
    std::optional<std::wstring> found;
    if (KeyCache* cache = KeyCache::For(*db)) {
        // A loop over the subkeys asks for each in turn: they are listed once.
        const std::vector<std::wstring>* names = cache->Subkeys(ref.id);
        if (!names)
            names = &cache->SetSubkeys(ref.id, AllSubkeys(*db, ref));
        if (index < names->size())
            found = (*names)[index];
    } else {
        auto& st = db->Prepare(
            "SELECT name FROM reg_keys WHERE root = ? AND parent = ? ORDER BY id LIMIT 1 OFFSET ?");
        st.Bind(1, static_cast<std::int64_t>(ref.root))
            .Bind(2, ref.id)
            .Bind(3, static_cast<std::int64_t>(index));
        if (st.Step())
            found = st.WText(0);
        st.Reset();
    }
    if (!found)
        return KeyAlive(*db, ref) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    NoClassOrTime(keyClass, classLength, lastWrite);
    return CopyName(*found, name, nameLength);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, DWORD* type,
                   BYTE* data, DWORD* dataSize) {
    KeyRef ref;
    Database* db;
    if (LONG rc = Reach(key, ref, db, name && nameLength && (dataSize || !data)))
        return rc;
    auto value = ValueAt(*db, ref, index);
    if (!value)
        return KeyAlive(*db, ref) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (LONG rc = CopyName(value->name, name, nameLength); rc != ERROR_SUCCESS)
        return rc;
    if (type)
        *type = value->type;
    return CopyData(value->data, data, dataSize);
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classLength, DWORD*, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                      FILETIME* lastWrite) {
    KeyRef ref;
    Database* db;
    if (LONG rc = Reach(key, ref, db))
        return rc;
    if (!KeyAlive(*db, ref))
        return ERROR_KEY_DELETED;
    auto& keys = db->Prepare(
        "SELECT COUNT(*), COALESCE(MAX(length(name)), 0) FROM reg_keys WHERE root = ? AND parent = "
        "?");
    keys.Bind(1, static_cast<std::int64_t>(ref.root)).Bind(2, ref.id);
    bool keysOk = keys.Step();
    DWORD keyCount = keysOk ? static_cast<DWORD>(keys.Int(0)) : 0;
    DWORD keyLength = keysOk ? static_cast<DWORD>(keys.Int(1)) : 0;
    keys.Reset();
    auto& vals = db->Prepare(
        "SELECT COUNT(*), COALESCE(MAX(length(name)), 0), COALESCE(MAX(length(data)), 0) FROM "
        "reg_values "
        "WHERE key = ?");
    vals.Bind(1, ref.id);
    bool valsOk = vals.Step();
    DWORD valueCount = valsOk ? static_cast<DWORD>(vals.Int(0)) : 0;
    DWORD nameLength = valsOk ? static_cast<DWORD>(vals.Int(1)) : 0;
    DWORD dataLength = valsOk ? static_cast<DWORD>(vals.Int(2)) : 0;
    vals.Reset();
    if (!keysOk || !valsOk)
        return ERROR_REGISTRY_IO_FAILED;
    NoClassOrTime(keyClass, classLength, lastWrite);
    if (subKeys)
        *subKeys = keyCount;
    if (maxSubKeyLength)
        *maxSubKeyLength = keyLength;
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = valueCount;
    if (maxValueNameLength)
        *maxValueNameLength = nameLength;
    if (maxValueLength)
        *maxValueLength = dataLength;
    if (securityDescriptor)
        *securityDescriptor = 0;
    return ERROR_SUCCESS;
}
