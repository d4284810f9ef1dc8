// What the tests of applying a mode share: mode files written on the test device, the device's
// registry values and services' status, and the radio set as a person would.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/registry/Registry.h"

namespace applytest {

using KeyValues = std::vector<std::pair<std::wstring, std::wstring>>;

// Writes "<AppFolder>\MXBModes\MXBMode<number>.txt" with these value lines and the given
// notification sections (already in their text form), and gives its path.
std::wstring WriteModeFile(int number, const KeyValues& values, const std::wstring& sections = {});

// Every category flag at value, "EnableNotifs" included.
KeyValues AllFlags(const wchar_t* value);

void SetRegDword(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value);
void DeleteRegValue(HKEY root, const wchar_t* key, const wchar_t* name);

// The value of one line of the device services' status ("Screen power" gives "on").
std::string ServiceStatus(const std::string& label);

// Puts the radio in an equipment state, as a person with the phone's own settings would.
void SetRadio(DWORD equipState);

}  // namespace applytest
