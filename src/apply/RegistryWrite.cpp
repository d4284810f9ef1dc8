/*
 * Stores numbers and texts as values of registry keys that already exist. The typed writers reduce
 * their argument to bytes, a size and a type and hand them to WriteValue, which opens the key for
 * this one write and sorts the outcome into a RegWrite.
 */
#include "apply/RegistryWrite.h"

#include <string>

namespace apply {

namespace {

RegWrite WriteValue(HKEY root, const wchar_t* key, const wchar_t* name, DWORD type,
                    const BYTE* data, DWORD size) {
    platform::UniqueKey opened;
    if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, opened.Put()) != ERROR_SUCCESS)
        return RegWrite::NoKey;
    return RegSetValueExW(opened.Get(), name, 0, type, data, size) == ERROR_SUCCESS
               ? RegWrite::Written
               : RegWrite::Failed;
}

}  // namespace

RegWrite WriteDwordValue(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value) {
    return WriteValue(root, key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                      sizeof value);
}

RegWrite WriteTextValue(HKEY root, const wchar_t* key, const wchar_t* name,
                        std::wstring_view text) {
    // A view need not end in a NUL, so the text is copied; the size counts the terminator as well,
    // so three characters take (3 + 1) * sizeof(wchar_t) bytes.
    std::wstring data(text);
    return WriteValue(root, key, name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                      static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

RegWrite WriteSetting(const DwordSetting& setting, int number) {
    return WriteDwordValue(setting.root, setting.key, setting.value, static_cast<DWORD>(number));
}

}  // namespace apply
