/*
 * Answers the registry calls from keys and values kept in the device's database. A call first
 * turns its HKEY into a KeyRef, which is either a predefined root or the reference held by an open
 * handle, and Reach pairs that with the current database. Reading calls then query the store
 * directly, while changing calls run inside WriteTx and journal a change only after it has
 * succeeded. A handle does not keep its key in existence, so reading calls that find nothing ask
 * KeyAlive whether the item is missing or the key itself has gone.
 */
#include "platform/registry/Registry.h"

#include <cstring>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"
#include "platform/storage/Device.h"
#include "platform/storage/Journal.h"

using namespace platform;
using namespace platform::registry;

namespace {

// What an HKEY other than a root stands for. It holds a reference to the key and none of its
// contents, so values are looked up again on each call.
class OpenKey : public HandleObject {
  public:
    explicit OpenKey(KeyRef key) : ref(std::move(key)) {}
    KeyRef ref;
};

std::optional<KeyRef> RefOf(HKEY key) {
    // Roots are fixed HKEY values and not entries among the handles, so they must be recognised
    // before the handle lookup.
    if (int root = RootNumber(key))
        return RootRef(root);
    auto open = HandleAs<OpenKey>(reinterpret_cast<HANDLE>(key));
    if (!open)
        return std::nullopt;
    return open->ref;
}

HKEY NewKeyHandle(KeyRef ref) {
    return reinterpret_cast<HKEY>(NewHandle(std::make_shared<OpenKey>(std::move(ref))));
}

// Buffers of the size-in, size-out kind: data may be null to ask for the size.
LONG CopyData(const std::vector<BYTE>& stored, BYTE* data, DWORD* size) {
    // The callers' argument checks let a null size through only when data is null too. Such a call
    // just asks whether the value exists.
    if (!size)
        return ERROR_SUCCESS;
    auto need = static_cast<DWORD>(stored.size());
    if (data) {
        // With 8 bytes stored and room for 4, *size becomes 8 and the buffer is left untouched, so
        // the caller can retry with the right size.
        if (*size < need) {
            *size = need;
            return ERROR_MORE_DATA;
        }
        // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
        if (need)
            std::memcpy(data, stored.data(), need);
    }
    *size = need;
    return ERROR_SUCCESS;
}

// Names: *length holds the buffer's size in characters with room for the NUL, and receives the
// name's length without it.
LONG CopyName(const std::wstring& name, LPWSTR buffer, DWORD* length) {
    // The name "Run" needs *length to be at least 4. With 3 the call fails and *length is set to
    // 3, so a caller that sizes its next buffer from it must add one for the NUL.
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
    // A class buffer of length 0 has no room even for the NUL, so nothing is written to it.
    if (keyClass && classLength && *classLength)
        keyClass[0] = L'\0';
    if (classLength)
        *classLength = 0;
    if (lastWrite)
        *lastWrite = FILETIME{0, 0};
}

// The value name as the journal spells it: bare when that cannot be misread.
std::string JournalName(std::wstring_view name) {
    // The unnamed value is written as @. A value really named "@" goes through JournalText below,
    // which keeps the two apart in the journal.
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
    // The caller works out argumentsValid beforehand but it is looked at only after the handle, so
    // a bad handle wins over bad arguments. ref is written only on success.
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

// What opening and creating a key start with: no result until there is one, the base key
// reached and the sub-key's path split. badPath is what a path that cannot be split gives.
struct KeyRequest {
    KeyRef base;
    Database* db = nullptr;
    std::vector<std::wstring_view> parts;  // into the caller's sub-key
};

// Shared by open and create, which differ in the error for a malformed path. *result is cleared
// before the checks that follow, so a failed call leaves a null key and not a stale one. The parts
// are views into subKey, so that text must stay unchanged while the request is in use.
LONG StartKeyRequest(HKEY key, LPCWSTR subKey, HKEY* result, LONG badPath, KeyRequest& request) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (LONG rc = Reach(key, request.base, request.db))
        return rc;
    auto parts = SplitKeyPath(subKey ? subKey : L"");
    if (!parts)
        return badPath;
    request.parts = std::move(*parts);
    return ERROR_SUCCESS;
}

}  // namespace

std::wstring platform::RegistryKeyPath(HKEY key) {
    auto ref = RefOf(key);
    return ref ? ref->path : std::wstring();
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result) {
    KeyRequest request;
    if (LONG rc = StartKeyRequest(key, subKey, result, ERROR_FILE_NOT_FOUND, request))
        return rc;
    KeyRef found;
    LONG rc = Walk(*request.db, request.base, request.parts, found);
    if (rc == ERROR_SUCCESS)
        *result = NewKeyHandle(std::move(found));
    return rc;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    KeyRequest request;
    if (LONG rc = StartKeyRequest(key, subKey, result, ERROR_INVALID_PARAMETER, request))
        return rc;
    KeyRef made;
    bool created = false;
    LONG rc = WriteTx(*request.db, [&] {
        LONG walked = CreateWalk(*request.db, request.base, request.parts, made, created);
        // Opening a key that already exists changes nothing and so leaves no journal line.
        if (walked == ERROR_SUCCESS && created)
            Journal("RegCreateKeyExW", ToUtf8(made.path));
        return walked;
    });
    // The handle is made only after WriteTx reports success, so a failed write gives the caller no
    // key and no disposition.
    if (rc != ERROR_SUCCESS)
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewKeyHandle(std::move(made));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Roots have no handle object behind them; closing one succeeds and does nothing, and the root
    // stays usable.
    if (RootNumber(key))
        return ERROR_SUCCESS;
    auto handle = reinterpret_cast<HANDLE>(key);
    // The type check comes before the release, so a handle of another kind passed here by mistake
    // is refused and not closed.
    if (!HandleAs<OpenKey>(handle))
        return ERROR_INVALID_HANDLE;
    ReleaseHandle(handle);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    KeyRef ref;
    Database* db;
    // A data buffer without a size is refused, since its capacity would be unknown.
    if (LONG rc = Reach(key, ref, db, size || !data))
        return rc;
    auto value = ReadValue(*db, ref, valueName ? valueName : L"");
    // The extra query for the key is made only on a miss, so a successful read does not pay for
    // it.
    if (!value)
        return KeyAlive(*db, ref) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    if (type)
        *type = value->type;
    // The type has already been given by now, so a caller that gets ERROR_MORE_DATA still learns
    // it.
    return CopyData(value->data, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    KeyRef ref;
    Database* db;
    // Null data is accepted only with size 0, which sets an empty value.
    if (LONG rc = Reach(key, ref, db, data || !size))
        return rc;
    std::wstring_view name = valueName ? valueName : L"";
    // A value that could not be set has not changed, and its journal line comes after it.
    return WriteTx(
        *db,
        [&] {
            LONG rc = SetValueIn(*db, ref, name, type, data, size);
            if (rc == ERROR_SUCCESS) {
                std::vector<BYTE> bytes(data, data + size);
                Journal("RegSetValueExW", ToUtf8(ref.path) + " " + JournalName(name) + " " +
                                              JournalRegData(type, bytes));
            }
            return rc;
        },
        FailedWrite::LeavesNothing);
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    KeyRef ref;
    Database* db;
    if (LONG rc = Reach(key, ref, db))
        return rc;
    std::wstring_view name = valueName ? valueName : L"";
    return WriteTx(*db, [&] {
        // A null or empty name means the key's unnamed value, as in reading and setting.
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
    // The walk and the deletion share one transaction, so no other process can change the keys
    // between finding this one and removing it.
    return WriteTx(*db, [&] {
        KeyRef found;
        LONG rc = Walk(*db, base, *parts, found);
        if (rc == ERROR_SUCCESS)
            rc = DeleteTreeIn(*db, found);
        // Journals the full path that the walk found, not the sub-key text, which means little
        // without its base key.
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
    // No position is kept between calls: the index alone picks the subkey, so a call that failed
    // for a short buffer can be repeated with the same index.
    auto found = SubkeyAt(*db, ref, index);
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
    // A name that does not fit ends the call before type and data are touched. When the name fits
    // but the data does not, *nameLength already holds the name's length without the NUL, so the
    // caller must set it back to the buffer's size before trying again.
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
    // Checked before counting, so that a deleted key is reported as such and a failed count can be
    // told as an I/O error.
    if (!KeyAlive(*db, ref))
        return ERROR_KEY_DELETED;
    auto counts = CountKey(*db, ref);
    if (!counts)
        return ERROR_REGISTRY_IO_FAILED;
    NoClassOrTime(keyClass, classLength, lastWrite);
    // Each output is optional, and a null pointer skips it.
    if (subKeys)
        *subKeys = counts->subkeys;
    if (maxSubKeyLength)
        *maxSubKeyLength = counts->longestSubkeyName;
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = counts->values;
    if (maxValueNameLength)
        *maxValueNameLength = counts->longestValueName;
    if (maxValueLength)
        *maxValueLength = counts->longestData;
    if (securityDescriptor)
        *securityDescriptor = 0;
    return ERROR_SUCCESS;
}
