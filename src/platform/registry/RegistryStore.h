// The registry's keys and values in the device database, for the platform calls and the device's
// tools. Keys are rows of reg_keys under a parent id; the roots have no row of their own and
// stand for themselves by a negative id. Names are found by their folded form and kept as first
// written. Reads and walks are plain statements; the writes here run inside a transaction the
// caller holds (WriteTx).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryData.h"
#include "platform/storage/Database.h"

namespace platform::registry {

constexpr int kCurrentUser = 1;
constexpr int kLocalMachine = 2;

// The number of a root key, 0 for any other handle.
int RootNumber(HKEY key);

struct KeyRef {
    int root = 0;
    std::int64_t id = 0;
    std::wstring path;  // "HKEY_CURRENT_USER\ControlPanel\Volume", names as first written
};
KeyRef RootRef(int root);

// A key found below its parent.
struct Child {
    std::int64_t id;
    std::wstring name;
};

// The names of a key path below a key. A leading and a trailing backslash are allowed; an empty
// name between two backslashes is not.
std::optional<std::vector<std::wstring_view>> SplitKeyPath(std::wstring_view path);

// Whether the key is still there: another process may have deleted it while it was open.
bool KeyAlive(Database& db, const KeyRef& key);
// Open semantics: every name must exist.
LONG Walk(Database& db, const KeyRef& base, const std::vector<std::wstring_view>& parts,
          KeyRef& out);
// Create semantics, inside a write: missing names are made, in the letter case given.
LONG CreateWalk(Database& db, const KeyRef& base, const std::vector<std::wstring_view>& parts,
                KeyRef& out, bool& created);

// Runs fn as one transaction (or inside the open batch); its error is kept, a transaction that
// could not be had or committed is an I/O failure. failed: see Database::Write.
LONG WriteTx(Database& db, const std::function<LONG()>& fn,
             FailedWrite failed = FailedWrite::RollsBack);
LONG SetValueIn(Database& db, const KeyRef& key, std::wstring_view name, DWORD type,
                const BYTE* data, std::size_t size);
LONG DeleteValueIn(Database& db, const KeyRef& key, std::wstring_view name);
// Deletes the key with everything below it; a root cannot go.
LONG DeleteTreeIn(Database& db, const KeyRef& key);

std::optional<RegValue> ReadValue(Database& db, const KeyRef& key, std::wstring_view name);
// The value at index in the order values were first written.
std::optional<RegValue> ValueAt(Database& db, const KeyRef& key, DWORD index);
std::vector<RegValue> AllValues(Database& db, const KeyRef& key);
// Subkeys' names in creation order.
std::vector<std::wstring> AllSubkeys(Database& db, const KeyRef& key);
std::optional<std::wstring> SubkeyAt(Database& db, const KeyRef& key, DWORD index);

// What RegQueryInfoKeyW tells of a key; nullopt when the database could not be read.
struct KeyCounts {
    DWORD subkeys = 0;
    DWORD longestSubkeyName = 0;
    DWORD values = 0;
    DWORD longestValueName = 0;
    DWORD longestData = 0;
};
std::optional<KeyCounts> CountKey(Database& db, const KeyRef& key);

}  // namespace platform::registry
