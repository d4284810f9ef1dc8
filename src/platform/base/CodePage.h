// 8-bit text in the device's code page (device setting "codepage", 1252 by default).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Types.h"

constexpr UINT CP_ACP = 0;

// Win32 semantics: a count of -1 takes the input up to and with its NUL; an output size of 0
// asks for the size needed. Characters the code page lacks become "?".
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int multiByteCount,
                        wchar_t* wide, int wideCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int wideCount,
                        char* multiByte, int multiByteCount, const char* defaultChar,
                        BOOL* usedDefault);

namespace platform {

// Where the code page CP_ACP stands for comes from: the current device's setting, which the
// device's storage, a layer above this one, hands over. Without it (and without a device) it
// is 1252.
using AnsiCodePageSource = UINT (*)();
void SetAnsiCodePageSource(AnsiCodePageSource source);

std::wstring DecodeAnsi(std::string_view bytes);
std::string EncodeAnsi(std::wstring_view text);
// The same in a named code page (CP_ACP is the device's).
std::wstring DecodeIn(UINT codePage, std::string_view bytes);
std::string EncodeIn(UINT codePage, std::wstring_view text);

}  // namespace platform
