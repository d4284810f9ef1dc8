// Registry texts and subkey names, read whole whatever their length.
#pragma once

#include <optional>
#include <string>

#include "platform/Registry.h"

// A text value (REG_SZ or REG_EXPAND_SZ) up to its first NUL; "" when it is missing or holds
// something else. name null or "" is the key's default value.
std::wstring QueryTextValue(HKEY key, LPCWSTR name);

// The name of the subkey at index, whole; nullopt when there is none or it cannot be read.
std::optional<std::wstring> SubKeyName(HKEY key, DWORD index);
