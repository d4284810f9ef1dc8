#include "core/SettingsFile.h"

#include <optional>

#include "platform/base/CodePage.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"

namespace core {

namespace {

struct ValueSpan {
    std::size_t begin;
    std::size_t end;
};

std::wstring KeyPattern(std::wstring_view key) {
    std::wstring pattern = L"<";
    pattern += key;
    pattern += L" :";
    return pattern;
}

// The value of a key line whose "<Key :" starts at match: from two characters after the first
// colon up to the first ">". nullopt when the line has no ">"; end < begin when the ">" stands
// directly after the colon.
std::optional<ValueSpan> ValueAt(const std::wstring& text, std::size_t match) {
    std::size_t close = text.find(L'>', match);
    if (close == std::wstring::npos)
        return std::nullopt;
    return ValueSpan{text.find(L':', match) + 2, close};
}

}  // namespace

bool IsKeyLineValue(std::wstring_view value) {
    return value.find_first_of(L"<>\r\n") == std::wstring_view::npos;
}

bool SettingsFile::Keeps(std::wstring_view value) const {
    if (encoding_ != DocumentEncoding::CodePage || value.empty())
        return true;
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, 0, value.data(), static_cast<int>(value.size()), nullptr, 0,
                        nullptr, &lost);
    return !lost;
}

int SettingsFile::Load(const std::wstring& path) {
    path_ = path;
    text_.clear();
    encoding_ = DocumentEncoding::CodePage;
    oddByte_.clear();
    // Reading the whole file in one go holds nothing open, so other processes can read and
    // replace the file while this document lives.
    std::optional<std::string> bytes = platform::ReadDeviceFile(path);
    if (!bytes || bytes->empty())
        return 0;
    DocumentText read = DecodeDocument(*bytes);
    // A file of nothing but NUL bytes is what some file systems leave of a file whose writer
    // crashed: it holds no text.
    if (read.text.find_first_not_of(L'\0') == std::wstring::npos)
        return 0;
    text_ = std::move(read.text);
    encoding_ = read.encoding;
    oddByte_ = std::move(read.oddByte);
    return 1;
}

std::wstring SettingsFile::Lookup(std::wstring_view key, bool keyAsDefault) const {
    std::size_t match = text_.find(KeyPattern(key));
    std::optional<ValueSpan> span;
    if (match != std::wstring::npos)
        span = ValueAt(text_, match);
    if (!span)
        return keyAsDefault ? std::wstring(key) : std::wstring();
    if (span->end < span->begin)
        return {};
    return text_.substr(span->begin, span->end - span->begin);
}

void SettingsFile::Update(std::wstring_view key, std::wstring_view value) {
    if (key.empty())
        return;
    if (std::size_t match = text_.find(KeyPattern(key)); match != std::wstring::npos) {
        std::optional<ValueSpan> span = ValueAt(text_, match);
        if (!span || span->end < span->begin)
            return;
        text_.replace(span->begin, span->end - span->begin, value);
        return;
    }
    std::wstring line = L"\t<";
    line += key;
    line += L" : ";
    line += value;
    line += L">\n";
    // A mode file takes new keys before its notification sections, the global file before its
    // last key; a document that has both markers gets the line twice, the first one counts.
    for (const wchar_t* marker : {L"\t<Notification", L"\t<SwitchMode"}) {
        std::size_t at = text_.find(marker);
        if (at != std::wstring::npos)
            text_.insert(at, line);
    }
}

bool SettingsFile::Save() {
    if (text_.empty())
        return false;
    // Every LF is written as CR LF, a CR already before it included; any other CR is a
    // character of the text like the rest, so nothing the file held is lost.
    std::wstring lines;
    lines.reserve(text_.size() + text_.size() / 16);
    for (std::size_t at = 0; at < text_.size(); ++at) {
        wchar_t c = text_[at];
        if (c == L'\r' && at + 1 < text_.size() && text_[at + 1] == L'\n')
            continue;
        if (c == L'\n')
            lines += L'\r';
        lines += c;
    }
    return platform::WriteDeviceFile(path_, EncodeDocument(lines, encoding_, oddByte_));
}

void SettingsFile::Release() {
    text_.clear();
}

int SettingsFile::CountNotifications() const {
    static constexpr std::wstring_view kSection = L"<Notification";
    int count = 0;
    for (std::size_t at = text_.find(kSection); at != std::wstring::npos;
         at = text_.find(kSection, at + kSection.size()))
        ++count;
    return count;
}

platform::Status SaveSettings(SettingsFile& document) {
    if (document.Text().empty())
        return platform::Status::Error("nothing to write into " +
                                       platform::ToUtf8(document.Path()));
    if (!document.Save())
        return platform::Status::Error("cannot write " + platform::ToUtf8(document.Path()));
    return {};
}

}  // namespace core
