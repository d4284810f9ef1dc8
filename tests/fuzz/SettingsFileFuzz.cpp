// Feeds arbitrary bytes to the settings documents: as a file's bytes, which must decode and
// encode back to themselves, and as a text, a key, a value and a notification name for the
// document operations, none of which may crash, hang or lose the text it was given.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/DocumentText.h"
#include "core/NotificationSections.h"
#include "core/SettingsFile.h"

using namespace core;

namespace {

// A file is written back byte for byte, whatever it holds.
void RoundTripsItsBytes(std::string_view bytes) {
    DocumentText read = DecodeDocument(bytes);
    if (EncodeDocument(read.text, read.encoding, read.oddByte) != bytes)
        __builtin_trap();
}

int Next(int n) {
    return n == INT_MAX ? INT_MIN : n + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TheDevice();  // the code page is the device's
    std::string_view input(reinterpret_cast<const char*>(data), size);
    RoundTripsItsBytes(input);

    fuzz::Input pieces(data, size);
    std::wstring text = fuzz::Widen(pieces.Piece());
    std::wstring key = pieces.Empty() ? L"Key" : fuzz::Widen(pieces.Piece());
    std::wstring value = pieces.Empty() ? L"v" : fuzz::Widen(pieces.Rest());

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
    WriteNotificationSection(document, key, Next(options), Next(duration), value);
    for (int n = 0; n <= sections + 1 && n < 64; ++n)
        NotificationSectionAt(document, n, name, options, duration, wave);
    // The names read in one pass are those read position by position.
    std::vector<std::wstring> names = NotificationSectionNames(document);
    std::vector<std::wstring> atPositions;
    for (int n = 1; n <= document.CountNotifications() && n < 64; ++n)
        if (NotificationSectionAt(document, n, name, options, duration, wave))
            atPositions.push_back(name);
    if (names.size() < 63 && names != atPositions)
        __builtin_trap();
    document.Release();
    if (!document.Text().empty())
        __builtin_trap();
    return 0;
}
