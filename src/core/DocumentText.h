// How a settings document's text is kept on disk: 8-bit text in the device's code page, or
// UTF-16 when the file starts with a byte-order mark, as a desktop editor may save it. A file
// is written back the way it was read, byte for byte where the text did not change: a NUL is
// an ordinary character, and a stray odd byte at the end of a UTF-16 file stays there.
#pragma once

#include <string>
#include <string_view>

namespace core {

enum class DocumentEncoding { CodePage, Utf16LittleEndian, Utf16BigEndian };

struct DocumentText {
    std::wstring text;
    DocumentEncoding encoding = DocumentEncoding::CodePage;
    // The last byte of a UTF-16 file of odd length, which is no character.
    std::string oddByte;
};

DocumentText DecodeDocument(std::string_view bytes);
// The bytes of a text in its encoding, the byte-order mark first for UTF-16.
std::string EncodeDocument(std::wstring_view text, DocumentEncoding encoding,
                           std::string_view oddByte = {});

}  // namespace core
