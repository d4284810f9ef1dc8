// The device's own access to its registry by path, for its profile and its tools (mxbdevice):
// keys are made as needed and nothing is written to the journal, which records the program's
// calls only. Key paths are "HKEY_CURRENT_USER\A\B" (or HKCU, HKEY_LOCAL_MACHINE, HKLM); a root
// alone names the root. Errors say what failed in words, for a person at the tool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryData.h"

namespace platform {

class Device;

struct RegKeyPath {
    HKEY root = nullptr;
    std::wstring path;  // below the root, without a leading backslash; empty for the root
};
Result<RegKeyPath> ParseRegistryPath(std::wstring_view text);

Status PutRegistryKey(Device& device, const RegKeyPath& key);
Status PutRegistryValue(Device& device, const RegKeyPath& key, const RegValue& value);
Status DeleteRegistryValue(Device& device, const RegKeyPath& key, std::wstring_view name);
// Deletes the key with everything below it.
Status DeleteRegistryKey(Device& device, const RegKeyPath& key);
// A key's values in the order they were first written, and its subkeys' names in creation order.
Result<std::vector<RegValue>> RegistryValues(Device& device, const RegKeyPath& key);
Result<std::vector<std::wstring>> RegistrySubkeys(Device& device, const RegKeyPath& key);

}  // namespace platform
