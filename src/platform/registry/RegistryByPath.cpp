#include "platform/registry/RegistryByPath.h"

#include <functional>

#include "platform/base/Text.h"
#include "platform/registry/RegistryStore.h"
#include "platform/storage/Device.h"

namespace platform {

using namespace registry;

namespace {

// Resolves a RegKeyPath to an existing key.
Result<KeyRef> FindKey(Database& db, const RegKeyPath& key) {
    int root = RootNumber(key.root);
    if (!root)
        return Status::Error("not a registry root");
    auto parts = SplitKeyPath(key.path);
    KeyRef base = RootRef(root);
    // Spelled as the caller gave it, since a failed walk has no stored names to show.
    std::wstring shown = base.path + (key.path.empty() ? L"" : L"\\" + key.path);
    if (!parts)
        return Status::Error("an empty key name in " + ToUtf8(shown));
    KeyRef found;
    // The walk starts at a root, which KeyAlive takes as present, so the one failing code here is
    // ERROR_FILE_NOT_FOUND and a single message covers it.
    if (Walk(db, base, *parts, found) != ERROR_SUCCESS)
        return Status::Error("no key " + ToUtf8(shown));
    return found;
}

// The phrase in what has to read well after "no" and "cannot write" and also at the start of a
// sentence. Of the writes used here, DeleteTreeIn alone gives ERROR_ACCESS_DENIED, for a root,
// hence "cannot delete".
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

// The writes make the key they name when it is missing, then do fn in the same write.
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
                                // A path naming the root alone has no parts, so made is the root
                                // itself and nothing is inserted. created is not looked at: a key
                                // that was already there serves as well as a new one.
                                LONG rc = CreateWalk(db, RootRef(root), *parts, made, created);
                                return rc == ERROR_SUCCESS ? fn(db, made) : rc;
                            }),
                    what);
}

}  // namespace

Result<RegKeyPath> ParseRegistryPath(std::wstring_view text) {
    // Without a backslash the whole text is the root name and the path stays empty. "HKCU\A\B\" is
    // cut into HKCU and A\B\, which is stored as A\B.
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
    // Checked before the trailing backslash is cut off below, so that just one is forgiven: with
    // two of them an empty name remains and the text is refused.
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
    auto found = MXB_TRY(FindKey(db, key));
    return FromCode(
        WriteTx(db, [&] { return DeleteValueIn(db, found, name); }),
        "value " + (name.empty() ? std::string("@") : ToUtf8(name)) + " in " + ToUtf8(found.path));
}

Status DeleteRegistryKey(Device& device, const RegKeyPath& key) {
    Database& db = device.Db();
    auto found = MXB_TRY(FindKey(db, key));
    return FromCode(WriteTx(db, [&] { return DeleteTreeIn(db, found); }),
                    "key " + ToUtf8(found.path));
}

Result<std::vector<RegValue>> RegistryValues(Device& device, const RegKeyPath& key) {
    Database& db = device.Db();
    auto found = MXB_TRY(FindKey(db, key));
    return AllValues(db, found);
}

Result<std::vector<std::wstring>> RegistrySubkeys(Device& device, const RegKeyPath& key) {
    Database& db = device.Db();
    auto found = MXB_TRY(FindKey(db, key));
    return AllSubkeys(db, found);
}

}  // namespace platform
