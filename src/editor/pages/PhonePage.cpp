// The Phone page: the ring mode, the ring tone, automatic pick-up after a number of rings, and
// the SIM code sent when the mode switches the radio on. The code is kept sealed in the mode
// file; the page unseals it only to put it into its password field.
#include <string>

#include "core/Decimal.h"
#include "core/SimCode.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "editor/RingModeTable.h"
#include "editor/RingToneFolder.h"
#include "platform/base/Text.h"

using namespace core;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

enum Row {
    kRingMode,
    kKeyboard,
    kRingTone,
    kRingToneBox,
    kRings,
    kAutoPickUp,
    kRingsLabel,
    kSimBox,
    kSimField,
};
const ui::ControlSpec kLayout[] = {
    {"ring-mode", ControlKind::DropDownList, nullptr, Text::Untranslated, 20, 78, 172, 100},
    {"sim-keyboard", ControlKind::PushButton, L"abc", Text::Untranslated, 198, 78, 30, 20},
    {"ring-tone", ControlKind::DropDownList, nullptr, Text::Untranslated, 20, 102, 190, 100,
     0x50210103},
    {"ring-tone-box", ControlKind::CheckBox, L"", Text::Untranslated, 212, 102, 15, 20, 0x50010003},
    {"rings", ControlKind::DropDownList, nullptr, Text::Untranslated, 175, 157, 35, 90},
    {"auto-pick-up", ControlKind::CheckBox, L"AutoPickUp after", Text::Translated, 20, 157, 120, 20,
     0x50010003},
    {"rings-label", ControlKind::Label, L"Rings", Text::Translated, 39, 177, 190, 20, 0x50010000},
    {"sim-code-box", ControlKind::CheckBox, L"Sim Code", Text::Translated, 20, 127, 80, 20,
     0x50010003},
    {"sim-code", ControlKind::EditBox, L"", Text::Untranslated, 150, 127, 60, 18, 0x50810001},
};
static_assert(std::size(kLayout) == kSimField + 1);

// A SIM PIN has at most eight digits.
constexpr int kSimCodeLength = 8;
constexpr int kMostRings = 10;

class PhonePage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    void FillLists(EditorHost& host, const ui::LanguageFile& language) override {
        ui::PanelWindow& w = host.Window();
        for (const RingMode& mode : kRingModeTable)
            w.AddEntry(Control(kRingMode), language.Translate(mode.label));
        // Sorted by the list, letter case aside; the first entry is the fallback.
        for (const std::wstring& path : RingToneFiles(RingToneFolder()))
            w.AddEntry(Control(kRingTone), path);
        w.SelectEntry(Control(kRingTone), 0);
        for (int rings = 1; rings <= kMostRings; ++rings)
            w.AddEntry(Control(kRings), std::to_wstring(rings));
        w.SelectEntry(Control(kRings), 0);
        w.LimitText(Control(kSimField), kSimCodeLength);
        w.SetPasswordChar(Control(kSimField), L'*');
    }

    void Fill(EditorHost& host, int part) override {
        if (part == 0) {
            FillRingTone(host);
            FillRingMode(host);
        } else {
            FillAutoPickUp(host);
            FillSimCode(host);
        }
    }

    void Command(EditorHost& host, int row, WORD code) override {
        ui::PanelWindow& w = host.Window();
        const bool chosen = code == ui::CBN_SELCHANGE;
        switch (static_cast<Row>(row)) {
            case kRingMode:
                if (const int position = w.SelectedEntry(Control(kRingMode));
                    chosen && position >= 0)
                    host.Store(L"Ring Mode", kRingModeTable[position].code);
                break;
            case kRingTone:
                if (chosen && w.SelectedEntry(Control(kRingTone)) >= 0)
                    host.Store(L"Ring Tone", SelectedText(w, kRingTone));
                break;
            case kRingToneBox: {
                const bool on = w.IsChecked(Control(kRingToneBox));
                w.SetEnabled(Control(kRingTone), on);
                host.Store(L"Ring Tone", on ? SelectedText(w, kRingTone) : std::wstring());
                break;
            }
            case kRings:
                if (chosen && w.SelectedEntry(Control(kRings)) >= 0)
                    host.Store(L"NbRingPickUp", SelectedText(w, kRings));
                break;
            case kAutoPickUp: {
                const bool on = w.IsChecked(Control(kAutoPickUp));
                w.SetEnabled(Control(kRings), on);
                host.Store(L"AutoPickUp", on ? L"1" : L"0");
                break;
            }
            case kSimBox:
                // Checking the box stores nothing yet: the code comes with typing it.
                if (w.IsChecked(Control(kSimBox))) {
                    w.SetEnabled(Control(kSimField), true);
                    w.SetFocus(Control(kSimField));
                } else {
                    w.SetEnabled(Control(kSimField), false);
                    w.SetText(Control(kSimField), L"");
                    host.Store(L"Sim Code", L"");
                }
                break;
            case kSimField:
                if (w.IsModifiedByUser(Control(kSimField)))
                    StoreSimCode(host, w.TextOf(Control(kSimField)).substr(0, kSimCodeLength));
                break;
            case kKeyboard:
                host.ToggleInputPanel(Control(kSimField));
                break;
            case kRingsLabel:
                break;
        }
    }

    // The SIM code field needs its box checked besides the category's flag.
    void Shown(EditorHost& host, int flag) override {
        host.Window().SetEnabled(Control(kSimField),
                                 flag != 0 && host.Window().IsChecked(Control(kSimBox)));
    }

  private:
    std::wstring SelectedText(const ui::PanelWindow& w, Row list) const {
        return w.EntryText(Control(list), w.SelectedEntry(Control(list)));
    }

    // A stored tone that begins no entry (the first-run "mystic ") shows the fallback, the
    // first entry, and stays stored until the user picks a tone.
    void FillRingTone(EditorHost& host) {
        ui::PanelWindow& w = host.Window();
        const std::wstring tone = host.Value(L"Ring Tone");
        w.SetChecked(Control(kRingToneBox), !tone.empty());
        w.SetEnabled(Control(kRingTone), !tone.empty());
        const int found = tone.empty() ? -1 : w.FindEntryStartingWith(Control(kRingTone), tone, 0);
        w.SelectEntry(Control(kRingTone), found < 0 ? 0 : found);
    }

    // An unknown or absent code shows "Display".
    void FillRingMode(EditorHost& host) {
        ui::PanelWindow& w = host.Window();
        const std::wstring stored = host.Value(L"Ring Mode");
        w.SelectEntry(Control(kRingMode), 0);
        for (std::size_t position = 0; position < std::size(kRingModeTable); ++position)
            if (platform::EqualsNoCase(stored, kRingModeTable[position].code))
                w.SelectEntry(Control(kRingMode), static_cast<int>(position));
    }

    // A count outside 1 to 10 selects no entry; with pick-up off the list keeps its entry.
    void FillAutoPickUp(EditorHost& host) {
        ui::PanelWindow& w = host.Window();
        const bool on = DecimalValue(host.Value(L"AutoPickUp")) == 1;
        w.SetChecked(Control(kAutoPickUp), on);
        if (on)
            w.SelectEntry(Control(kRings), DecimalValue(host.Value(L"NbRingPickUp")) - 1);
        w.SetEnabled(Control(kRings), on);
    }

    // A sealed code that does not unseal (sealed on another device, or changed) shows the box
    // checked and the field empty.
    void FillSimCode(EditorHost& host) {
        ui::PanelWindow& w = host.Window();
        const std::wstring stored = host.Value(L"Sim Code");
        w.SetChecked(Control(kSimBox), !stored.empty());
        w.SetText(Control(kSimField), stored.empty() ? std::wstring() : UnsealSimCode(stored));
        w.SetEnabled(Control(kSimField), !stored.empty());
    }

    // A code that cannot be sealed is not stored: the mode keeps the code it had, and the file
    // never holds one in clear.
    static void StoreSimCode(EditorHost& host, const std::wstring& code) {
        const std::wstring sealed = SealSimCode(code);
        if (code.empty() || !sealed.empty())
            host.Store(L"Sim Code", sealed);
    }
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Phone>() {
    return std::make_unique<PhonePage>();
}

}  // namespace editor
