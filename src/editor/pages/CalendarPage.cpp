// The Calendar page: which mode the program switches to while an appointment of a busy status
// and a category runs. The list shows the mode's "Calendar Rule" entries in the order they are
// tried; "+" adds the mode, status and category chosen above the list on top, so the new rule is
// tried first, "-" removes the chosen row, and after each the whole value is written anew from
// the rows.
#include <set>
#include <string>

#include "core/Decimal.h"
#include "core/SettingsFile.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "editor/ReportRows.h"
#include "platform/base/Text.h"
#include "switching/CalendarAccess.h"
#include "switching/CalendarRules.h"
#include "ui/WindowOpeners.h"

using namespace core;
using namespace switching;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

// The rule-mode list is made before every other control of the window, the mode selector
// included.
const ui::ControlSpec kFirstLayout[] = {
    {"rule-mode", ControlKind::DropDownList, nullptr, Text::Untranslated, 15, 80, 65, 120},
};
enum Row { kRuleMode, kStatus, kCategory, kList, kAdd, kRemove, kKeyboard };
const ui::ControlSpec kLayout[] = {
    {"rule-status", ControlKind::DropDownList, nullptr, Text::Untranslated, 85, 80, 70, 120},
    {"rule-category", ControlKind::DropDownList, nullptr, Text::Untranslated, 160, 80, 65, 120,
     0x50210002},
    {"calendar-rules", ControlKind::ReportList, nullptr, Text::Untranslated, 15, 105, 190, 90,
     0x50818201},
    {"add-calendar-rule", ControlKind::PushButton, L"+", Text::Untranslated, 207, 140, 22, 20},
    {"remove-calendar-rule", ControlKind::PushButton, L"-", Text::Untranslated, 207, 170, 22, 20},
    {"category-keyboard", ControlKind::PushButton, L"abc", Text::Untranslated, 206, 105, 24, 20},
};
static_assert(std::size(kFirstLayout) + std::size(kLayout) == kKeyboard + 1);

// The status list's entries and the busy status each stands for (-1: any).
struct StatusEntry {
    const wchar_t* name;
    int code;
};
constexpr StatusEntry kStatuses[] = {
    {L"", -1}, {L"Busy", 2}, {L"Free", 0}, {L"Tentative", 1}, {L"Out of office", 3},
};
constexpr int kNoEntry = -1;

// The entry that shows a stored busy status; 4 is shown as "Out of office" too.
int StatusPosition(int code) {
    if (code == 4)
        code = 3;
    for (int position = 0; position < static_cast<int>(std::size(kStatuses)); ++position)
        if (kStatuses[position].code == code)
            return position;
    return kNoEntry;
}

// A row keeps the numbers it is stored with, so it keeps its mode however the modes are named.
// status is what the row is stored with: the busy status of its entry, -1 for one that no
// entry shows.
struct RuleRow {
    int mode = 0;
    int status = -1;
    std::wstring category;
};

std::wstring StoredEntry(const RuleRow& row) {
    return std::to_wstring(row.mode) + L":" + std::to_wstring(row.status) + L":" + row.category +
           L"/";
}

// A category that the value can hold: "/" would end the entry inside it, and "<", ">" or a line
// end would break the mode file's line.
bool IsStorableCategory(const std::wstring& category) {
    return category.find(L'/') == std::wstring::npos && IsKeyLineValue(category);
}

// The category list as FillCategoryList fills it: each name once, letter case aside.
class CategoryEntries final : public CategoryList {
  public:
    CategoryEntries(ui::PanelWindow& window, QWidget* list) : window_(window), list_(list) {}
    void AddString(const std::wstring& text) override {
        window_.AddEntry(list_, text);
        names_.insert(platform::FoldCase(text));
    }
    bool ContainsExact(const std::wstring& text) override {
        return names_.count(platform::FoldCase(text)) != 0;
    }

  private:
    ui::PanelWindow& window_;
    QWidget* list_;
    std::set<std::wstring> names_;
};

class CalendarPage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> FirstLayout() const override { return kFirstLayout; }
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    void FillLists(EditorHost& host, const ui::LanguageFile& language) override {
        ui::PanelWindow& window = host.Window();
        for (const ListedMode& mode : host.Modes())
            window.AddEntry(Control(kRuleMode), mode.name, mode.number);
        window.SelectEntry(Control(kRuleMode), 0);
        for (const StatusEntry& status : kStatuses)
            window.AddEntry(Control(kStatus), language.Translate(status.name));
        window.SelectEntry(Control(kStatus), 0);
        window.AddColumn(Control(kList), language.Translate(L"Mode"), 60);
        window.AddColumn(Control(kList), language.Translate(L"Status"), 58);
        window.AddColumn(Control(kList), language.Translate(L"Category"), 70);
    }

    // Entries are read as the scheduled run reads them; a mode number that no listed mode has
    // and a status that no entry shows are shown as the numbers they are. The rows stand in the
    // order of the value, which is the order in which the run tries the rules (the first that
    // matches wins), so the value written from the rows keeps every rule's rank.
    void Fill(EditorHost& host, int) override {
        rows_.DeleteAll(host.Window(), Control(kList));
        for (const CalendarRule& rule : ParseCalendarRules(host.Value(L"Calendar Rule"))) {
            RuleRow row{DecimalValue(rule.mode), -1, rule.category};
            std::wstring modeText = std::to_wstring(row.mode);
            for (const ListedMode& mode : host.Modes())
                if (mode.number == row.mode)
                    modeText = mode.name;
            const int busy = DecimalValue(rule.busy);
            const int position = StatusPosition(busy);
            std::wstring statusText = std::to_wstring(busy);
            if (position != kNoEntry) {
                row.status = kStatuses[position].code;
                statusText = host.Window().EntryText(Control(kStatus), position);
            }
            rows_.InsertAtBottom(host.Window(), Control(kList),
                                 {modeText, statusText, row.category}, row);
        }
    }

    void Command(EditorHost& host, int row, WORD) override {
        if (row == kAdd) {
            Add(host);
        } else if (row == kRemove) {
            rows_.DeleteMarked(host.Window(), Control(kList));
            Rebuild(host);
        } else if (row == kKeyboard) {
            host.ToggleInputPanel(Control(kCategory));
        }
    }

    // A page shown off empties its list; the stored value stays until the next "+" or "-".
    void Shown(EditorHost& host, int flag) override {
        if (flag != 1)
            rows_.DeleteAll(host.Window(), Control(kList));
        FillCategories(host.Window());
    }

  private:
    // The categories the calendar has now, each time the page shows: a calendar imported while
    // the editor is open offers its own. The entry chosen, or the text typed, stays.
    void FillCategories(ui::PanelWindow& window) {
        QWidget* list = Control(kCategory);
        const std::wstring kept = window.TextOf(list);
        const bool chosen = window.SelectedEntry(list) >= 0;
        window.ResetEntries(list);
        CalendarConnection holder;
        CategoryEntries categories(window, list);
        FillCategoryList(&holder, categories);
        for (int position = 0; chosen && position < window.EntryCount(list); ++position) {
            if (window.EntryText(list, position) == kept) {
                window.SelectEntry(list, position);
                return;
            }
        }
        window.SetText(list, kept);
    }

    // The category is the entry chosen in the category list or, when none is, the text typed
    // into its field. Without a mode in the rule-mode list the rule names mode 0.
    void Add(EditorHost& host) {
        ui::PanelWindow& window = host.Window();
        const std::wstring category = window.TextOf(Control(kCategory));
        if (!IsStorableCategory(category)) {
            ui::AskConfirm(L"A category cannot contain \"/\", \"<\" or \">\".", L"OK", L"");
            return;
        }
        // The mode file would hold "?" for a character its code page lacks: a rule that matches
        // no appointment.
        if (!host.Document().Keeps(category)) {
            ui::AskConfirm(L"The phone cannot store some characters of this category.", L"OK", L"");
            return;
        }
        RuleRow added{0, -1, category};
        const int mode = window.SelectedEntry(Control(kRuleMode));
        if (mode >= 0)
            added.mode = window.EntryData(Control(kRuleMode), mode);
        const int status = window.SelectedEntry(Control(kStatus));
        if (status >= 0)
            added.status = kStatuses[status].code;
        rows_.InsertAtTop(
            window, Control(kList),
            {mode >= 0 ? window.EntryText(Control(kRuleMode), mode) : L"",
             status >= 0 ? window.EntryText(Control(kStatus), status) : L"", category},
            added);
        Rebuild(host);
    }

    void Rebuild(EditorHost& host) {
        std::wstring value;
        for (const RuleRow& row : rows_.Records())
            value += StoredEntry(row);
        host.Store(L"Calendar Rule", value);
    }

    ReportRows<RuleRow> rows_;
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Calendar>() {
    return std::make_unique<CalendarPage>();
}

}  // namespace editor
