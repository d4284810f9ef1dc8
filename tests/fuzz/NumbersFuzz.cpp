// Feeds arbitrary text to the reading of decimal numbers, which must read as the C library
// reads them, with numbers beyond an int held at its limits.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

#include "FuzzSupport.h"
#include "core/Decimal.h"
#include "platform/base/Text.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::wstring& text : {fuzz::Widen(bytes), platform::FromUtf8(bytes)}) {
        std::optional<int> parsed = ParseDecimal(text);
        int value = DecimalValue(text);
        // The C library's reading of the same text, up to its first NUL.
        std::wstring upToNul = text.substr(0, text.find(L'\0'));
        errno = 0;
        long long reference = std::wcstoll(upToNul.c_str(), nullptr, 10);
        bool fits = errno != ERANGE && reference >= INT_MIN && reference <= INT_MAX;
        if (parsed.has_value() != fits)
            __builtin_trap();
        if (parsed && *parsed != reference)
            __builtin_trap();
        long long held = reference < INT_MIN ? INT_MIN : reference > INT_MAX ? INT_MAX : reference;
        if (value != held)
            __builtin_trap();
    }
    return 0;
}
