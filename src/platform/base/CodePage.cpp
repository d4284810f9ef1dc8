/*
 * Converts text between 8-bit code pages and wide strings, for the platform's own callers and for
 * the two Win32-style functions at the end. Both kinds end in Decode or Encode, which serve 1252
 * from a table and hand other code pages to iconv. CP_ACP has to be turned into a real number
 * before that point, by Resolve or DeviceCodePage. The source of the device's code page is the one
 * piece of shared state; it is asked anew at each conversion that needs it, so a changed setting
 * counts from the next call.
 */
#include "platform/base/CodePage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Windows-1252 is the default code page and the one almost every device uses, so it is a table;
// other code pages go through iconv. The five bytes 1252 leaves undefined map to the control
// characters of the same value, as Windows maps them.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F need the table; elsewhere in 1252 the byte equals the code point. So 0x80
// gives U+20AC, while 0xE9 stays U+00E9.
wchar_t Decode1252(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? k1252High[b - 0x80] : b;
}

// The reverse of Decode1252, or -1 for a character that 1252 lacks; the caller picks the
// substitute.
int Encode1252(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // wchar_t has 32 bits here, so the cast alone would cut U+120AC down to 0x20AC and take it for
    // the euro sign; the range test prevents that.
    for (std::size_t i = 0; i < k1252High.size(); ++i)
        if (k1252High[i] == static_cast<char16_t>(c) && c <= 0xFFFF)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Set before any dynamic initialization runs, so a conversion made that early finds null and uses
// 1252.
constinit AnsiCodePageSource ansiCodePageSource = nullptr;

UINT DeviceCodePage() {
    return ansiCodePageSource ? ansiCodePageSource() : 1252u;
}

UINT Resolve(UINT codePage) {
    return codePage == CP_ACP ? DeviceCodePage() : codePage;
}

std::string IconvName(UINT codePage) {
    return codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage);
}

// Converts with iconv; on an unconvertible sequence writes fallback and goes on.
template <typename Out>
Out Iconv(const char* to, const char* from, const char* in, std::size_t inBytes, std::size_t unit,
          const Out& fallback, bool* usedFallback = nullptr) {
    Out out;
    iconv_t cd = iconv_open(to, from);
    // A code page that iconv does not know gives an empty result, not a row of fallbacks.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    char* src = const_cast<char*>(in);
    std::size_t left = inBytes;
    std::array<char, 1024> buf;
    // Each pass converts as much as fits into buf, and iconv moves src and left past what it
    // consumed. E2BIG only means that buf is full, so the next pass goes on from there.
    while (left > 0) {
        char* dst = buf.data();
        std::size_t room = buf.size();
        std::size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(reinterpret_cast<const typename Out::value_type*>(buf.data()),
                   (buf.size() - room) / sizeof(typename Out::value_type));
        // The input at src is invalid, cut off at the end, or has no counterpart in the target.
        // One unit is skipped: a byte when decoding, a whole wchar_t when encoding, so that the
        // next pass starts on a character boundary. Encoding "aЖb" to code page 1250 thus gives
        // "a?b".
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += fallback;
            if (usedFallback)
                *usedFallback = true;
            std::size_t skip = std::min(left, unit);
            src += skip;
            left -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

std::wstring Decode(UINT cp, std::string_view bytes) {
    if (cp == 1252) {
        std::wstring out(bytes.size(), L'\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[i] = Decode1252(static_cast<unsigned char>(bytes[i]));
        return out;
    }
    return Iconv<std::wstring>("WCHAR_T", IconvName(cp).c_str(), bytes.data(), bytes.size(), 1,
                               L"?");
}

// usedDefault is only ever set to true, never cleared, so the caller must start it at false.
std::string Encode(UINT cp, std::wstring_view text, bool* usedDefault = nullptr) {
    if (cp == 1252) {
        std::string out(text.size(), '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            int b = Encode1252(text[i]);
            if (b < 0 && usedDefault)
                *usedDefault = true;
            out[i] = static_cast<char>(b < 0 ? '?' : b);
        }
        return out;
    }
    return Iconv<std::string>(IconvName(cp).c_str(), "WCHAR_T",
                              reinterpret_cast<const char*>(text.data()),
                              text.size() * sizeof(wchar_t), sizeof(wchar_t), "?", usedDefault);
}

}  // namespace

void SetAnsiCodePageSource(AnsiCodePageSource source) {
    ansiCodePageSource = source;
}

std::wstring DecodeAnsi(std::string_view bytes) {
    return Decode(DeviceCodePage(), bytes);
}
std::string EncodeAnsi(std::wstring_view text) {
    return Encode(DeviceCodePage(), text);
}

std::wstring DecodeIn(UINT codePage, std::string_view bytes) {
    return Decode(Resolve(codePage), bytes);
}
std::string EncodeIn(UINT codePage, std::wstring_view text) {
    return Encode(Resolve(codePage), text);
}

}  // namespace platform

using namespace platform;

namespace {

// Shared body of the two Win32 functions; counts are in elements, not bytes. With -1 the NUL is
// converted and counted too: "abc" gives 4 in 1252, but 3 when the count is 3, and then no NUL is
// written.
template <typename In, typename Out, typename Convert>
int Transfer(const In* in, int inCount, Out* out, int outCount, Convert convert) {
    if (!in || inCount == 0 || inCount < -1 || outCount < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n =
        inCount == -1 ? std::char_traits<In>::length(in) + 1 : static_cast<std::size_t>(inCount);
    auto converted = convert(std::basic_string_view<In>(in, n));
    if (outCount == 0)
        return static_cast<int>(converted.size());
    // The whole text is converted before the size is checked, so a buffer that is too small stays
    // untouched instead of receiving a part.
    if (converted.size() > static_cast<std::size_t>(outCount)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), out);
    return static_cast<int>(converted.size());
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* multiByte, int multiByteCount,
                        wchar_t* wide, int wideCount) {
    return Transfer(multiByte, multiByteCount, wide, wideCount,
                    [codePage](std::string_view s) { return DecodeIn(codePage, s); });
}

// The flags and the caller's default character are ignored; the substitute is "?". usedDefault is
// also filled in by a size query, since that converts the text as well.
int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* wide, int wideCount, char* multiByte,
                        int multiByteCount, const char*, BOOL* usedDefault) {
    bool used = false;
    int n = Transfer(
        wide, wideCount, multiByte, multiByteCount,
        [codePage, &used](std::wstring_view s) { return Encode(Resolve(codePage), s, &used); });
    if (usedDefault)
        *usedDefault = used ? TRUE : FALSE;
    return n;
}
