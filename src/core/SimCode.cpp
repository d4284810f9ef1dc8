/*
 * Turns a SIM code into text a settings file can hold, and back. Sealing goes from UTF-8 through
 * CryptProtectData to hexadecimal behind a mark; unsealing takes the same steps in reverse, and
 * the mark alone decides whether a stored value is decoded or handed back unchanged. A failure in
 * either direction comes out as an empty string, which callers cannot tell from an empty code.
 */
#include "core/SimCode.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/protect/Protect.h"

namespace core {

namespace {

constexpr std::wstring_view kMark = L"sealed.";

std::wstring ToHex(const BYTE* data, DWORD size) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    hex.reserve(size * 2);
    for (DWORD i = 0; i < size; ++i) {
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 0xF];
    }
    return hex;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Takes digits in either letter case. An empty text, an odd length or one foreign character
// rejects the whole text, so no partly decoded bytes reach CryptUnprotectData.
std::optional<std::vector<BYTE>> FromHex(std::wstring_view hex) {
    if (hex.empty() || hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<BYTE> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the upper half of the byte: "a7" gives 10 << 4 | 7 = 167.
        bytes.push_back(static_cast<BYTE>(high << 4 | low));
    }
    return bytes;
}

}  // namespace

std::wstring SealSimCode(std::wstring_view code) {
    if (code.empty())
        return {};
    std::string clear = platform::ToUtf8(code);
    DATA_BLOB in{static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(clear.data())};
    DATA_BLOB out{0, nullptr};
    BOOL sealed =
        CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    // Overwritten before the result is checked, so the failure path clears this copy too.
    std::fill(clear.begin(), clear.end(), '\0');
    if (!sealed)
        return {};
    std::wstring stored = std::wstring(kMark) + ToHex(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return stored;
}

std::wstring UnsealSimCode(std::wstring_view stored) {
    if (stored.substr(0, kMark.size()) != kMark)
        return std::wstring(stored);
    std::optional<std::vector<BYTE>> sealed = FromHex(stored.substr(kMark.size()));
    if (!sealed)
        return {};
    DATA_BLOB in{static_cast<DWORD>(sealed->size()), sealed->data()};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return {};
    std::wstring code =
        platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(out.pbData), out.cbData));
    // Must follow the conversion above, which reads this buffer, and precede LocalFree, which
    // gives it up.
    std::fill(out.pbData, out.pbData + out.cbData, BYTE{0});
    LocalFree(out.pbData);
    return code;
}

}  // namespace core
