// Registry writes of an apply: the keys belong to the phone's shell and drivers, so they are
// opened and never created. A key the phone lacks means the phone lacks the setting; the value
// is skipped and the apply goes on.
#pragma once

#include <string_view>

#include "platform/registry/Registry.h"

namespace apply {

// What a write came to. The operations give -1 only for a key that opened but did not take the
// value; a missing key is not a failure of theirs.
enum class RegWrite { NoKey, Failed, Written };

RegWrite WriteDwordValue(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value);
// REG_SZ with its terminating NUL, as the phone's shell stores texts.
RegWrite WriteTextValue(HKEY root, const wchar_t* key, const wchar_t* name, std::wstring_view text);

// A mode key whose number is written unchanged as one REG_DWORD value of the phone.
struct DwordSetting {
    const wchar_t* modeKey;
    HKEY root;
    const wchar_t* key;
    const wchar_t* value;
};

// Mode numbers are written as the C library would store an int in a DWORD: a negative number
// becomes its two's complement, with no range check.
RegWrite WriteSetting(const DwordSetting& setting, int number);

}  // namespace apply
