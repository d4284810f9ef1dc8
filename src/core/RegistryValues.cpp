#include "core/RegistryValues.h"

#include <algorithm>
#include <vector>

namespace core {

std::wstring QueryTextValue(HKEY key, LPCWSTR name) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {};
    // Another process may lengthen the value between the two questions; ask again until the
    // buffer fits.
    for (;;) {
        // The size is in bytes. The extra character makes up for an odd byte lost in the division:
        // 5 bytes give 3 characters, which is room for 6 bytes.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        LONG rc = RegQueryValueExW(key, name, nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer.data()), &got);
        if (rc == ERROR_MORE_DATA) {
            size = got;
            continue;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return {};
        // A stored text may lack its terminator, so the length comes from the bytes received and
        // the text is then cut at the first NUL. "ab" stored with its terminator is 6 bytes, 3
        // characters, and comes out as 2.
        std::size_t count = got / sizeof(wchar_t);
        std::wstring text(buffer.data(), count < buffer.size() ? count : buffer.size());
        if (std::size_t nul = text.find(L'\0'); nul != std::wstring::npos)
            text.resize(nul);
        return text;
    }
}

std::optional<DWORD> ReadDword(HKEY root, const wchar_t* path, const wchar_t* name) {
    platform::UniqueKey key;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = REG_NONE, value = 0, size = sizeof value;
    LONG rc =
        RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

std::optional<std::wstring> ReadText(HKEY root, const wchar_t* path, const wchar_t* name) {
    platform::UniqueKey key;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    // Asked separately because QueryTextValue gives "" both for a missing value and for one that
    // is no text. The latter counts as present here, with an empty text.
    bool present =
        RegQueryValueExW(key.Get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    std::wstring text = QueryTextValue(key.Get(), name);
    return present ? std::optional<std::wstring>(std::move(text)) : std::nullopt;
}

std::vector<std::wstring> SubKeyNames(HKEY key) {
    std::vector<std::wstring> names;
    // Key names are at most 255 characters on the phone; a longer one still comes out whole.
    std::vector<wchar_t> buffer(256);
    for (DWORD index = 0;;) {
        DWORD length = static_cast<DWORD>(buffer.size() - 1);
        LONG rc =
            RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA && buffer.size() < 65536) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc == ERROR_SUCCESS)
            names.emplace_back(buffer.data(), std::min<std::size_t>(length, buffer.size() - 1));
        else if (rc != ERROR_MORE_DATA)
            return names;  // past the last, or the key is gone or cannot be read
        ++index;
    }
}

}  // namespace core
