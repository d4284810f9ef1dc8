// The Time page: on which weekdays and at what time of day the mode switches on by itself. The
// list shows the mode's "Switch Time" entries, the last one on top; "+" adds the days of the day
// buttons at the picker's time, "-" removes the chosen row, and after each the whole value is
// written anew from the rows.
#include <array>
#include <string>

#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "editor/ReportRows.h"
#include "platform/clock/Clock.h"
#include "switching/SwitchSchedule.h"

using namespace switching;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

// The day buttons are push-like check boxes; their texts are the day texts, set once the language
// file is open.
constexpr DWORD kDayButton = 0x50011003;
enum Row { kPicker, kMonday, kSunday = kMonday + 6, kAdd, kRemove, kList };
const ui::ControlSpec kLayout[] = {
    {"switch-time", ControlKind::TimePicker, nullptr, Text::Untranslated, 165, 80, 50, 20,
     0x50810009},
    {"monday", ControlKind::CheckBox, L"", Text::Untranslated, 15, 80, 17, 20, kDayButton},
    {"tuesday", ControlKind::CheckBox, L"", Text::Untranslated, 35, 80, 17, 20, kDayButton},
    {"wednesday", ControlKind::CheckBox, L"", Text::Untranslated, 55, 80, 17, 20, kDayButton},
    {"thursday", ControlKind::CheckBox, L"", Text::Untranslated, 75, 80, 17, 20, kDayButton},
    {"friday", ControlKind::CheckBox, L"", Text::Untranslated, 95, 80, 17, 20, kDayButton},
    {"saturday", ControlKind::CheckBox, L"", Text::Untranslated, 115, 80, 17, 20, kDayButton},
    {"sunday", ControlKind::CheckBox, L"", Text::Untranslated, 135, 80, 17, 20, kDayButton},
    {"add-switch-time", ControlKind::PushButton, L"+", Text::Untranslated, 193, 130, 30, 20},
    {"remove-switch-time", ControlKind::PushButton, L"-", Text::Untranslated, 193, 160, 30, 20},
    {"switch-times", ControlKind::ReportList, nullptr, Text::Untranslated, 15, 105, 170, 90,
     0x50818201},
};
static_assert(std::size(kLayout) == kList + 1);

// Day k (1 Monday ... 7 Sunday) by its English name, which the language file translates.
constexpr int kDays = 7;
constexpr const wchar_t* kDayNames[kDays] = {L"Monday", L"Tuesday",  L"Wednesday", L"Thursday",
                                             L"Friday", L"Saturday", L"Sunday"};

// The days of a row, bit k for day k.
using DaySet = unsigned;
constexpr DaySet DayBit(int day) {
    return 1u << day;
}

// A row keeps its days as numbers and its time as the texts it is stored with, so a row is
// written back exactly as it was read or added, whatever the day texts are.
struct SwitchRow {
    DaySet days = 0;
    std::wstring hour;
    std::wstring minute;
};

// The days that a stored days text shows: day k when the text's next character is the digit k.
// Digits out of ascending order are passed over ("31" shows Wednesday alone).
DaySet ShownDays(const std::wstring& text) {
    DaySet days = 0;
    std::size_t cursor = 0;
    for (int day = 1; day <= kDays; ++day) {
        if (cursor < text.size() && text[cursor] == static_cast<wchar_t>(L'0' + day)) {
            days |= DayBit(day);
            ++cursor;
        }
    }
    return days;
}

// A time text shown with two digits each side, as "07:05"; longer texts stay whole.
std::wstring TwoDigits(const std::wstring& text) {
    return text.size() < 2 ? L"0" + text : text;
}

std::wstring StoredEntry(const SwitchRow& row) {
    std::wstring entry;
    for (int day = 1; day <= kDays; ++day)
        if (row.days & DayBit(day))
            entry += static_cast<wchar_t>(L'0' + day);
    return entry + L":" + row.hour + L":" + row.minute + L"/";
}

class TimePage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    // The day texts of the buttons and the rows: a day's translation, or its initial where the
    // language file has none.
    void FillLists(EditorHost& host, const ui::LanguageFile& language) override {
        for (int day = 1; day <= kDays; ++day) {
            const std::wstring name = kDayNames[day - 1];
            std::wstring text = language.Translate(name);
            dayTexts_[day - 1] = text == name ? name.substr(0, 1) : text;
            host.Window().SetText(DayButton(day), dayTexts_[day - 1]);
        }
        host.Window().AddColumn(Control(kList), language.Translate(L"Days"), 110);
        host.Window().AddColumn(Control(kList), language.Translate(L"Time"), 58);
        // Switch times are local times of day, so the picker starts from the local clock.
        SYSTEMTIME now;
        GetLocalTime(&now);
        host.Window().SetTime(Control(kPicker), now);
    }

    void Fill(EditorHost& host, int) override {
        rows_.DeleteAll(host.Window(), Control(kList));
        const std::wstring value = host.Value(L"Switch Time");
        if (value.empty())
            return;
        for (const SwitchEntry& entry : ParseSwitchTime(L"<Switch Time : " + value + L">")) {
            const SwitchRow row{ShownDays(entry.days), entry.hour, entry.minute};
            Insert(host, row, TwoDigits(entry.hour) + L":" + TwoDigits(entry.minute));
        }
    }

    void Command(EditorHost& host, int row, WORD) override {
        if (row == kAdd) {
            SwitchRow added;
            for (int day = 1; day <= kDays; ++day)
                if (host.Window().IsChecked(DayButton(day)))
                    added.days |= DayBit(day);
            const SYSTEMTIME time = host.Window().TimeOf(Control(kPicker));
            added.hour = std::to_wstring(time.wHour);
            added.minute = std::to_wstring(time.wMinute);
            Insert(host, added, added.hour + L":" + added.minute);
            Rebuild(host);
        } else if (row == kRemove) {
            rows_.DeleteMarked(host.Window(), Control(kList));
            Rebuild(host);
        }
    }

    void Hidden(EditorHost& host) override {
        for (int day = 1; day <= kDays; ++day)
            host.Window().SetChecked(DayButton(day), false);
    }

    // A page shown off empties its list; the stored value stays until the next "+" or "-".
    void Shown(EditorHost& host, int flag) override {
        if (flag != 1)
            rows_.DeleteAll(host.Window(), Control(kList));
    }

  private:
    QWidget* DayButton(int day) const { return Control(kMonday + day - 1); }

    std::wstring DaysText(DaySet days) const {
        std::wstring text;
        for (int day = 1; day <= kDays; ++day)
            text += days & DayBit(day) ? dayTexts_[day - 1] : L"-";
        return text;
    }

    void Insert(EditorHost& host, const SwitchRow& row, const std::wstring& time) {
        rows_.InsertAtTop(host.Window(), Control(kList), {DaysText(row.days), time}, row);
    }

    // Every row from the top down; an empty list stores an empty value.
    void Rebuild(EditorHost& host) {
        std::wstring value;
        for (const SwitchRow& row : rows_.Records())
            value += StoredEntry(row);
        host.Store(L"Switch Time", value);
    }

    std::array<std::wstring, kDays> dayTexts_;
    ReportRows<SwitchRow> rows_;
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Time>() {
    return std::make_unique<TimePage>();
}

}  // namespace editor
