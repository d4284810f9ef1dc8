// The registry as text: REGEDIT4 export and import, the ".reg form" of single values that
// `mxbdevice reg get` prints, the data spellings of `mxbdevice reg set`, and the journal's
// spelling of value data.
//
// In a .reg text, REG_DWORD is dword:66666666, REG_SZ "text" (with \\ and \" escaped), REG_BINARY
// hex:01,ff and every other type hex(N): with the stored bytes; REG_MULTI_SZ is hex(7):. Data that
// is not what its type promises (a REG_SZ without its NUL, a REG_DWORD of two bytes) is written
// as hex(N): too, so an export always reads back to the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/registry/RegistryByPath.h"

namespace platform {

class Device;

// One value as a .reg line, without the line end: "Volume"=dword:66666666, @="Reminders".
std::string FormatRegValue(const RegValue& value);

// REGEDIT4 text of the whole registry (an empty key path) or of one key and all below it: keys
// depth first with subkeys in creation order, values in the order they were first written.
Result<std::string> ExportRegistry(Device& device, std::wstring_view keyPath = {});

// Reads a REGEDIT4 text into the registry as one transaction: a text with an error changes
// nothing, and the error names its line. [KEY] makes the key and its parents, [-KEY] deletes it
// with all below it, "name"=- deletes a value. Nothing is journaled.
Status ImportRegistry(Device& device, std::string_view text);

// The .reg lines of a key's values (all, or the one named), each ending with a line end.
Result<std::string> RegistryValueText(Device& device, std::wstring_view keyPath,
                                      const std::optional<std::wstring>& name);

// Value data as a person types it: dword:HEX, sz:TEXT (stored with its NUL), hex:01,ff or
// hex(N):01,ff.
Result<RegValue> ParseValueSpec(std::wstring_view name, std::string_view typed);

// The journal's spelling of value data: dword:0x66666666, sz:"text", multi_sz:"a","b", hex:01,ff,
// and hex(N): for the rest (as in a .reg text).
std::string JournalRegData(DWORD type, const std::vector<BYTE>& data);

}  // namespace platform
