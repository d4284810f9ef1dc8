#include "core/NotificationSections.h"

#include <optional>

#include "core/Decimal.h"

namespace core {

namespace {

constexpr std::wstring_view kSectionStart = L"<Notification";
constexpr std::wstring_view kFirstSection = L"\t<Notification";
constexpr std::wstring_view kModeEnd = L"<\\Mode";

// One item line of a section ("\t\t<Options : 8>") found from a position on: where its ">" is
// and, when the line is well formed, the span of its value.
struct Item {
    std::size_t close;
    std::optional<std::size_t> begin;
};

std::optional<Item> FindItem(const std::wstring& text, std::wstring_view label, std::size_t from) {
    std::size_t at = text.find(label, from);
    if (at == std::wstring::npos)
        return std::nullopt;
    std::size_t close = text.find(L'>', at);
    if (close == std::wstring::npos)
        return std::nullopt;
    Item item{close, std::nullopt};
    std::size_t colon = text.find(L':', at);
    if (colon != std::wstring::npos && colon + 2 <= close)
        item.begin = colon + 2;
    return item;
}

std::wstring ItemValue(const std::wstring& text, const Item& item) {
    return text.substr(*item.begin, item.close - *item.begin);
}

// The first place of one character at or after a position, for positions that only grow: a
// place found before serves again, so a text where the character is rare is still searched once.
class NextOf {
  public:
    NextOf(const std::wstring& text, wchar_t c) : text_(text), c_(c) {}
    std::size_t From(std::size_t from) {
        // No c lies in [searched_, found_): a later start up to found_ has the same answer.
        if (!known_ || from < searched_ || (found_ != std::wstring::npos && from > found_)) {
            found_ = text_.find(c_, from);
            searched_ = from;
            known_ = true;
        }
        return found_;
    }

  private:
    const std::wstring& text_;
    wchar_t c_;
    bool known_ = false;
    std::size_t searched_ = 0;
    std::size_t found_ = 0;
};

// The name of the section whose "<Notification" is at `at`: from two characters after the next
// ":" to the ">" after that; nullopt without them.
std::optional<std::wstring> NameAt(const std::wstring& text, std::size_t at, NextOf& colons,
                                   NextOf& closes) {
    std::size_t colon = colons.From(at);
    if (colon == std::wstring::npos)
        return std::nullopt;
    std::size_t close = closes.From(colon);
    if (close == std::wstring::npos)
        return std::nullopt;
    return close >= colon + 2 ? text.substr(colon + 2, close - colon - 2) : std::wstring();
}

// Each section's name in text order, with where its heading's ">" is, for as long as `visit`
// gives true.
template <typename Visit>
void ForEachHeading(const std::wstring& text, Visit visit) {
    NextOf colons(text, L':');
    NextOf closes(text, L'>');
    for (std::size_t at = text.find(kSectionStart); at != std::wstring::npos;
         at = text.find(kSectionStart, at + kSectionStart.size())) {
        std::optional<std::wstring> name = NameAt(text, at, colons, closes);
        // A later section has no ":" and ">" after it either.
        if (!name || !visit(std::move(*name), closes.From(colons.From(at))))
            return;
    }
}

// Where the first line of the section named `name` ends (its ">"), or npos when no section has
// that name. Only section headings are compared: the name standing anywhere else, in a sound's
// path or inside a longer section name, is text of another line.
std::size_t HeadingEnd(const std::wstring& text, std::wstring_view name) {
    std::size_t end = std::wstring::npos;
    ForEachHeading(text, [&](std::wstring heading, std::size_t close) {
        if (heading != name)
            return true;
        end = close;
        return false;
    });
    return end;
}

bool InsertBefore(std::wstring& text, std::wstring_view marker, const std::wstring& section) {
    std::size_t at = text.find(marker);
    if (at == std::wstring::npos)
        return false;
    text.insert(at, section);
    return true;
}

}  // namespace

std::wstring NotificationSectionText(std::wstring_view name, int options, int duration,
                                     std::wstring_view wave) {
    std::wstring section = L"\t<Notification : ";
    section += name;
    section += L">\n\t\t<Options : ";
    section += std::to_wstring(options);
    section += L">\n\t\t<Duration : ";
    section += std::to_wstring(duration);
    section += L">\n\t\t<Wave : ";
    section += wave;
    section += L">\n";
    return section;
}

bool NotificationSectionAt(SettingsFile& document, int n, std::wstring& name, int& options,
                           int& duration, std::wstring& wave) {
    options = 0;
    duration = 0;
    wave.clear();
    if (n < 1)
        return false;
    const std::wstring& text = document.Text();
    std::size_t at = text.find(kSectionStart);
    for (int k = 1; k < n && at != std::wstring::npos; ++k)
        at = text.find(kSectionStart, at + kSectionStart.size());
    if (at == std::wstring::npos)
        return false;
    NextOf colons(text, L':');
    NextOf closes(text, L'>');
    std::optional<std::wstring> found = NameAt(text, at, colons, closes);
    if (!found)
        return false;
    ReadNotificationSection(document, *found, options, duration, wave);
    name = std::move(*found);
    return true;
}

std::vector<std::wstring> NotificationSectionNames(const SettingsFile& document) {
    std::vector<std::wstring> names;
    ForEachHeading(document.Text(), [&](std::wstring name, std::size_t) {
        names.push_back(std::move(name));
        return true;
    });
    return names;
}

int ReadNotificationSection(SettingsFile& document, std::wstring_view name, int& options,
                            int& duration, std::wstring& wave) {
    options = 0;
    duration = 0;
    std::wstring& text = document.Text();
    if (text.empty())
        return -1;
    std::size_t from = HeadingEnd(text, name);
    if (from == std::wstring::npos) {
        std::wstring section =
            NotificationSectionText(name, kNewSectionOptions, kNewSectionDuration, wave);
        if (!InsertBefore(text, kFirstSection, section))
            InsertBefore(text, kModeEnd, section);
        return 0;
    }
    // Each item is looked for behind the line that the previous one ended, so the three are
    // read in their order in the section.
    if (auto item = FindItem(text, L"Options", from)) {
        if (item->begin)
            options = DecimalValue(ItemValue(text, *item));
        from = item->close;
    }
    if (auto item = FindItem(text, L"Duration", from)) {
        if (item->begin)
            duration = DecimalValue(ItemValue(text, *item));
        from = item->close;
    }
    if (auto item = FindItem(text, L"Wave", from)) {
        if (item->begin)
            wave = ItemValue(text, *item);
    }
    return 0;
}

void WriteNotificationSection(SettingsFile& document, std::wstring_view name, int options,
                              int duration, std::wstring_view wave) {
    std::wstring& text = document.Text();
    const std::size_t lineEnd = HeadingEnd(text, name);
    if (lineEnd == std::wstring::npos) {
        InsertBefore(text, kFirstSection, NotificationSectionText(name, options, duration, wave));
        return;
    }
    const std::wstring values[] = {std::to_wstring(options), std::to_wstring(duration),
                                   std::wstring(wave)};
    const std::wstring_view labels[] = {L"Options", L"Duration", L"Wave"};
    for (int i = 0; i < 3; ++i) {
        // Each value is looked for from the section's first line on; the writes change only
        // text behind that line, so where it ends stays where it was.
        std::optional<Item> item = FindItem(text, labels[i], lineEnd);
        if (!item || !item->begin)
            continue;
        text.replace(*item->begin, item->close - *item->begin, values[i]);
    }
}

}  // namespace core
