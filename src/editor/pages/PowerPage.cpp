// The Power page: after how many minutes unused the phone turns itself off, on battery and on
// external power.
#include <string>

#include "core/Decimal.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "editor/TimeoutChoice.h"

using namespace core;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

enum Row { kBatteryBox, kBatteryList, kExternalBox, kExternalList };
const ui::ControlSpec kLayout[] = {
    {"suspend-battery-box", ControlKind::CheckBox,
     L"On battery power - Turn off device if not used for", Text::Translated, 20, 84, 145, 52},
    {"suspend-battery", ControlKind::DropDownList, nullptr, Text::Untranslated, 170, 94, 45, 100},
    {"suspend-ac-box", ControlKind::CheckBox,
     L"On external power - Turn off device if not used for", Text::Translated, 20, 145, 145, 52},
    {"suspend-ac", ControlKind::DropDownList, nullptr, Text::Untranslated, 170, 155, 45, 100},
};
static_assert(std::size(kLayout) == kExternalList + 1);

constexpr TimeoutEntry kBatteryMinutes[] = {
    {L"1", 60}, {L"2", 120}, {L"3", 180}, {L"4", 240}, {L"5", 300},
};
constexpr TimeoutEntry kExternalMinutes[] = {
    {L"1", 60}, {L"2", 120}, {L"5", 300}, {L"10", 600}, {L"15", 900}, {L"30", 1800},
};

// The entry of the same whole minutes; other minutes keep the entry shown before.
std::optional<int> ExternalPosition(int seconds) {
    for (std::size_t position = 0; position < std::size(kExternalMinutes); ++position)
        if (kExternalMinutes[position].seconds / 60 == seconds / 60)
            return static_cast<int>(position);
    return std::nullopt;
}

struct Suspend {
    Row box;
    Row list;
    const wchar_t* key;
    TimeoutChoice choice;
};
const Suspend kSuspends[] = {
    {kBatteryBox, kBatteryList, L"PowerBatt", {kBatteryMinutes, 2, PositionByMinutes}},
    {kExternalBox, kExternalList, L"PowerAC", {kExternalMinutes, 4, ExternalPosition}},
};

class PowerPage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    void FillLists(EditorHost& host, const ui::LanguageFile&) override {
        for (const Suspend& suspend : kSuspends)
            FillTimeoutList(host.Window(), Control(suspend.list), suspend.choice);
    }

    void Fill(EditorHost& host, int) override {
        for (const Suspend& suspend : kSuspends)
            ShowTimeout(host.Window(), Control(suspend.box), Control(suspend.list), suspend.choice,
                        DecimalValue(host.Value(suspend.key)));
    }

    // The lists store their time-out whatever their box says.
    void Command(EditorHost& host, int row, WORD code) override {
        ui::PanelWindow& w = host.Window();
        for (const Suspend& suspend : kSuspends) {
            if (row == suspend.box) {
                host.Store(suspend.key,
                           std::to_wstring(TimeoutBoxClicked(
                               w, Control(suspend.box), Control(suspend.list), suspend.choice)));
            } else if (row == suspend.list && code == ui::CBN_SELCHANGE) {
                if (const std::optional<int> seconds =
                        SelectedSeconds(w, Control(suspend.list), suspend.choice))
                    host.Store(suspend.key, std::to_wstring(*seconds));
            }
        }
    }
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Power>() {
    return std::make_unique<PowerPage>();
}

}  // namespace editor
