/*
 * Converts a settings file's bytes to a wide string and back. DecodeDocument looks for a
 * byte-order mark, which selects UTF-16 of either byte order; without one the bytes go through the
 * device's code page. The mark is not part of the text, so a caller must keep the encoding and the
 * odd byte and hand both to EncodeDocument, which puts the mark in front and the odd byte at the
 * end.
 */
#include "core/DocumentText.h"

#include "platform/base/CodePage.h"

namespace core {

namespace {

constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";

bool IsHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

unsigned UnitAt(std::string_view bytes, std::size_t at, bool bigEndian) {
    // Read as unsigned char, since a plain char may be signed and a byte such as 0xFE would then
    // fill the upper bits with ones.
    auto first = static_cast<unsigned char>(bytes[at]);
    auto second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
}

void AppendUnit(std::string& out, unsigned unit, bool bigEndian) {
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// A pair of surrogates is one character in memory; a lone surrogate stays the unit it was, so
// writing the text back gives the same bytes whatever the file held.
std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::wstring text;
    text.reserve(bytes.size() / 2);
    // The bound asks for two whole bytes, so the last byte of an odd length is left out here;
    // DecodeDocument has kept it in oddByte.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        unsigned unit = UnitAt(bytes, at, bigEndian);
        if (IsHighSurrogate(unit) && at + 3 < bytes.size()) {
            unsigned next = UnitAt(bytes, at + 2, bigEndian);
            if (IsLowSurrogate(next)) {
                // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. EncodeUtf16 splits that into the same two units again.
                text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                at += 2;
                continue;
            }
        }
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

std::string EncodeUtf16(std::wstring_view text, bool bigEndian) {
    std::string out;
    out.reserve(2 + text.size() * 2);
    out += bigEndian ? kBigEndianMark : kLittleEndianMark;
    for (wchar_t c : text) {
        auto code = static_cast<unsigned>(c);
        // UTF-16 cannot express a number above 0x10FFFF, so a question mark takes its place.
        if (code > 0x10FFFF) {
            AppendUnit(out, '?', bigEndian);
        } else if (code >= 0x10000) {
            code -= 0x10000;
            AppendUnit(out, 0xD800 + (code >> 10), bigEndian);
            AppendUnit(out, 0xDC00 + (code & 0x3FF), bigEndian);
        } else {
            AppendUnit(out, code, bigEndian);
        }
    }
    return out;
}

}  // namespace

DocumentText DecodeDocument(std::string_view bytes) {
    DocumentText document;
    bool little = bytes.starts_with(kLittleEndianMark);
    if (!little && !bytes.starts_with(kBigEndianMark)) {
        document.text = platform::DecodeAnsi(bytes);
        return document;
    }
    document.encoding =
        little ? DocumentEncoding::Utf16LittleEndian : DocumentEncoding::Utf16BigEndian;
    bytes.remove_prefix(2);
    if (bytes.size() % 2)
        document.oddByte = std::string(bytes.substr(bytes.size() - 1));
    document.text = DecodeUtf16(bytes, !little);
    return document;
}

std::string EncodeDocument(std::wstring_view text, DocumentEncoding encoding,
                           std::string_view oddByte) {
    switch (encoding) {
        case DocumentEncoding::CodePage:
            return platform::EncodeAnsi(text);
        case DocumentEncoding::Utf16LittleEndian:
        case DocumentEncoding::Utf16BigEndian:
            return EncodeUtf16(text, encoding == DocumentEncoding::Utf16BigEndian) +
                   std::string(oddByte);
    }
    return {};
}

}  // namespace core
