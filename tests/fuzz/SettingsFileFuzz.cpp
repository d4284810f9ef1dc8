// Feeds arbitrary bytes to the document operations as a file's text, a key, a value and a
// notification name: none of them may crash, hang or lose the text it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/NotificationSections.h"
#include "core/SettingsFile.h"

namespace {

// Splits the input at its first two 0x00 bytes: text, key, value. Bytes are taken as Latin-1
// characters, which is all that a code page can give.
std::wstring Widen(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes)
        text += static_cast<wchar_t>(c);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t first = input.find('\0');
    std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
    std::wstring text = Widen(input.substr(0, first));
    std::wstring key = first == std::string_view::npos
                           ? L"Key"
                           : Widen(input.substr(first + 1, second - first - 1));
    std::wstring value = second == std::string_view::npos ? L"v" : Widen(input.substr(second + 1));

    SettingsFile document;
    document.Text() = text;
    std::wstring before = document.Lookup(key);
    document.Update(key, value);
    // An update never shortens the text by more than the old value it replaced.
    if (document.Text().size() + before.size() < text.size())
        __builtin_trap();
    document.Lookup(key, true);
    int sections = document.CountNotifications();

    std::wstring name;
    std::wstring wave = value;
    int options = 0;
    int duration = 0;
    ReadNotificationSection(document, key, options, duration, wave);
    WriteNotificationSection(document, key, options + 1, duration + 1, value);
    for (int n = 0; n <= sections + 1 && n < 64; ++n)
        NotificationSectionAt(document, n, name, options, duration, wave);
    document.Release();
    if (!document.Text().empty())
        __builtin_trap();
    return 0;
}
