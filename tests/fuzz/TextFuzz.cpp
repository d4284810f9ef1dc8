// Feeds arbitrary bytes to the text conversions: the device's code page (1252 by table, others
// through iconv), the host's UTF-8 and the case folding with which names are compared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/base/CodePage.h"
#include "platform/base/Text.h"

namespace {

// Every Unicode scalar value the input's bytes make, four at a time.
std::wstring Scalars(std::string_view bytes) {
    std::wstring text;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::uint32_t c = 0;
        for (std::size_t i = 0; i < 4; ++i)
            c = c << 8 | static_cast<unsigned char>(bytes[at + i]);
        c %= 0x110000;
        if (c < 0xD800 || c > 0xDFFF)
            text += static_cast<wchar_t>(c);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TheDevice();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // 1252 maps every byte to a character and back.
    if (platform::EncodeIn(1252, platform::DecodeIn(1252, bytes)) != bytes)
        __builtin_trap();
    // Other code pages go through iconv: whatever the bytes, both ways end.
    for (UINT codePage : {932u, 1251u, 65001u})
        platform::EncodeIn(codePage, platform::DecodeIn(codePage, bytes));

    // The Win32 entry points with the sizes a caller gives them.
    if (size > 0 && size < 4096) {
        int count = static_cast<int>(size);
        int wide = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
        std::vector<wchar_t> out(static_cast<std::size_t>(wide) + 1);
        if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, out.data(), wide) != wide)
            __builtin_trap();
        int back = WideCharToMultiByte(CP_ACP, 0, out.data(), wide, nullptr, 0, nullptr, nullptr);
        std::vector<char> again(static_cast<std::size_t>(back) + 1);
        BOOL usedDefault = FALSE;
        if (WideCharToMultiByte(CP_ACP, 0, out.data(), wide, again.data(), back, nullptr,
                                &usedDefault) != back)
            __builtin_trap();
    }

    // UTF-8: any bytes decode; what decodes encodes and decodes to itself again.
    std::wstring decoded = platform::FromUtf8(bytes);
    if (platform::FromUtf8(platform::ToUtf8(decoded)) != decoded)
        __builtin_trap();
    std::wstring scalars = Scalars(bytes);
    if (platform::FromUtf8(platform::ToUtf8(scalars)) != scalars)
        __builtin_trap();

    // A name equals its folded self, and folding twice changes nothing more.
    for (const std::wstring& name : {decoded, scalars}) {
        std::wstring folded = platform::FoldCase(name);
        if (!platform::EqualsNoCase(name, folded) || platform::FoldCase(folded) != folded)
            __builtin_trap();
    }
    return 0;
}
