// A registry value as the device's tools and its profile hold it, and value data in the byte
// forms the program writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/registry/Registry.h"

namespace platform {

struct RegValue {
    std::wstring name;  // empty: the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Data as the program writes it: a DWORD's four bytes, a text with its terminating NUL, texts
// each with its NUL and one more NUL at the end.
std::vector<BYTE> RegDwordData(DWORD value);
std::vector<BYTE> RegSzData(std::wstring_view text);
std::vector<BYTE> RegMultiSzData(const std::vector<std::wstring>& texts);
// The text of REG_SZ data that is exactly a text and its NUL, with no control characters; the
// texts of such REG_MULTI_SZ data. nullopt for anything else (which prints as hex).
std::optional<std::wstring> PlainSzText(const std::vector<BYTE>& data);
std::optional<std::vector<std::wstring>> PlainMultiSzTexts(const std::vector<BYTE>& data);

}  // namespace platform
