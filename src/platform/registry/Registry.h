// The device registry (in device.db): roots HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, key paths
// with or without a leading backslash, key and value names compared without regard to case and
// kept as first written. Subkeys enumerate in creation order. Every write is one atomic, durable
// transaction (or joins the current WriteBatch). Results are Win32 error codes: a key that
// another process deleted while it was open gives ERROR_KEY_DELETED, a process without a usable
// device ERROR_BADDB.
//
// Each write through these functions is one journal line, in the same transaction:
//   RegSetValueExW HKEY_CURRENT_USER\ControlPanel\Volume Volume dword:0x66666666
//   RegSetValueExW HKEY_CURRENT_USER\ControlPanel\Notifications\{...} @ sz:"Reminders"
//   RegDeleteValueW <key> <name>      RegDeleteKeyW <key>      RegCreateKeyExW <key> (when made)
// Keys print with their names as first written; the default value is @, a name with blanks or
// quotes is quoted; the data spellings are JournalRegData's (RegistryText.h).
#pragma once

#include <string>

#include "platform/base/Time.h"
#include "platform/base/Types.h"
#include "platform/base/Unique.h"
#include "platform/storage/ServiceDescriptor.h"

inline const HKEY HKEY_CLASSES_ROOT =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// The device database could not carry out a read or write (it is damaged, or another process
// held it far too long).
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opening never creates: a key that does not exist gives ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
// Creates the key and its missing parents (the device's own tools and profile use it).
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// data and size may be null to ask for the type or the size; a too small buffer gives
// ERROR_MORE_DATA with the size needed.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
// Stores the bytes as given: REG_SZ data carries its terminating NUL when the caller counts it.
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes the key with everything below it.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// name receives at most *nameLength characters and the NUL; *nameLength gets the length.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                   LPWSTR keyClass, DWORD* classLength, FILETIME* lastWrite);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classLength, DWORD* reserved,
                      DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                      FILETIME* lastWrite);

namespace platform {

// An open key, closed when its scope ends (see base/Unique.h).
using UniqueKey = Unique<HKEY, RegCloseKey>;

// The printed name of a root ("HKEY_CURRENT_USER"), and the path of an open key
// ("HKEY_CURRENT_USER\ControlPanel\Volume", with the names as first written), as the journal
// and mxbdevice write them. Empty for a handle that is not open.
std::wstring RegistryKeyPath(HKEY key);

// The keys a new device comes with.
extern const ServiceDescriptor kRegistryService;

}  // namespace platform
