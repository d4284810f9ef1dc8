// The Communication page: what the mode does with the phone radio, Bluetooth and the headset,
// each a list whose position is the stored number. "No Change" is the third entry of the radio
// and headset lists but the fourth of the Bluetooth list. The page has no Wi-Fi list: "Wifi
// State" is never applied, and the page leaves it as it is.
#include <vector>

#include "editor/Categories.h"
#include "editor/CategoryPage.h"

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

enum Row { kRadio, kBluetooth, kHeadset };
const ui::ControlSpec kLayout[] = {
    {"radio", ControlKind::DropDownList, nullptr, Text::Untranslated, 20, 78, 200, 140},
    {"bluetooth", ControlKind::DropDownList, nullptr, Text::Untranslated, 20, 103, 200, 140},
    {"headset", ControlKind::DropDownList, nullptr, Text::Untranslated, 20, 128, 200, 140},
};
static_assert(std::size(kLayout) == kHeadset + 1);

struct StateList {
    Row row;
    const wchar_t* key;
    std::vector<const wchar_t*> entries;  // translated; an entry's position is its value
};
const StateList kStateLists[] = {
    {kRadio, L"Radio State", {L"Radio Off", L"Radio On", L"No Change"}},
    {kBluetooth,
     L"BT State",
     {L"BT Off", L"BT Connectable (MS)", L"BT Discoverable (MS)", L"No Change", L"BT On (Widcomm)",
      L"Turn on BT/Headset On Call (MS)", L"Turn on BT/Headset On Call (Widcomm)"}},
    {kHeadset, L"Headset State", {L"Headset Off", L"Headset On", L"No Change"}},
};

class CommunicationPage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    // No entry is selected until the fill.
    void FillLists(EditorHost& host, const ui::LanguageFile& language) override {
        for (const StateList& list : kStateLists)
            for (const wchar_t* entry : list.entries)
                host.Window().AddEntry(Control(list.row), language.Translate(entry));
    }

    void Fill(EditorHost& host, int) override {
        for (const StateList& list : kStateLists)
            host.SelectStoredPosition(Control(list.row), list.key);
    }

    void Command(EditorHost& host, int row, WORD code) override {
        for (const StateList& list : kStateLists)
            if (row == list.row && code == ui::CBN_SELCHANGE)
                host.StoreChosenPosition(Control(list.row), list.key);
    }
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Communication>() {
    return std::make_unique<CommunicationPage>();
}

}  // namespace editor
