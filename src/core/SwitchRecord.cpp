/*
 * Builds and parses the one-line record of a mode switch. Writing starts with the tag, the moment
 * in two forms and the cause, then appends the caller's fields; reading checks the tag and returns
 * the rest as a map, so the order of the fields is lost.
 */
#include "core/SwitchRecord.h"

#include "platform/base/Text.h"
#include "platform/base/Time.h"

namespace core::switchrecord {

namespace {

constexpr std::wstring_view kTag = L"switch";

// Swaps character for character, so the length stays: "a<b>" becomes "a(b)".
std::wstring OneField(std::wstring_view text) {
    std::wstring value(text);
    for (wchar_t& c : value)
        c = c == L'\t' || c == L'\n' || c == L'\r' ? L' ' : c == L'<' ? L'(' : c == L'>' ? L')' : c;
    return value;
}

}  // namespace

std::wstring RecordText(ULONGLONG moment, std::wstring_view cause,
                        const std::vector<Field>& fields) {
    std::int64_t ms = platform::MsFromFileTime(moment);
    std::wstring line = std::wstring(kTag) + L"\t" + std::wstring(kMs) + L"=" +
                        std::to_wstring(ms) + L"\t" + std::wstring(kAt) + L"=" +
                        platform::FromUtf8(platform::FormatLocalMoment(ms)) + L"\t" +
                        std::wstring(kCause) + L"=" + OneField(cause);
    for (const Field& field : fields)
        line += L"\t" + std::wstring(field.name) + L"=" + OneField(field.value);
    return line;
}

std::optional<std::map<std::string, std::string>> ReadRecord(std::string_view text) {
    std::vector<std::string_view> parts = platform::SplitText(text, '\t');
    if (parts.empty() || parts[0] != platform::ToUtf8(kTag))
        return std::nullopt;
    std::map<std::string, std::string> fields;
    // Splits at the first "=", so later ones stay in the value: "summary=a=b" gives "a=b". Parts
    // without "=" are skipped, and of a repeated name the first value stays.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::size_t equals = parts[i].find('=');
        if (equals != std::string_view::npos)
            fields.emplace(parts[i].substr(0, equals), parts[i].substr(equals + 1));
    }
    return fields;
}

}  // namespace core::switchrecord
