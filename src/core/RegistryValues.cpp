#include "core/RegistryValues.h"

#include <algorithm>
#include <vector>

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
        std::size_t count = got / sizeof(wchar_t);
        std::wstring text(buffer.data(), count < buffer.size() ? count : buffer.size());
        if (std::size_t nul = text.find(L'\0'); nul != std::wstring::npos)
            text.resize(nul);
        return text;
    }
}

std::optional<std::wstring> SubKeyName(HKEY key, DWORD index) {
    // Key names are at most 255 characters on the phone; a longer one still comes out whole.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size() - 1);
        LONG rc =
            RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA && buffer.size() < 65536) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != ERROR_SUCCESS)
            return std::nullopt;
        return std::wstring(buffer.data(), std::min<std::size_t>(length, buffer.size() - 1));
    }
}
