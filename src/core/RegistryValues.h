// Registry values and subkey names, texts read whole whatever their length.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace core {

// A text value (REG_SZ or REG_EXPAND_SZ) up to its first NUL; "" when it is missing or holds
// something else. name null or "" is the key's default value.
std::wstring QueryTextValue(HKEY key, LPCWSTR name);

// A REG_DWORD value of the key at path below root; nullopt when the key or the value is missing
// or the value is no four-byte REG_DWORD.
std::optional<DWORD> ReadDword(HKEY root, const wchar_t* path, const wchar_t* name);
// A value of the key at path below root as QueryTextValue reads it; nullopt when the key or the
// value is missing.
std::optional<std::wstring> ReadText(HKEY root, const wchar_t* path, const wchar_t* name);

// The names of a key's subkeys in their order, each whole, listed to the last (no count asked
// first: that is a query of its own); a name that cannot be read is left out.
std::vector<std::wstring> SubKeyNames(HKEY key);

}  // namespace core
