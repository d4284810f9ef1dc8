// The Volumes page: the system, phone and speaker volumes, each a level from 0 to 5 chosen in a
// list whose position is the stored level.
#include "editor/Categories.h"
#include "editor/CategoryPage.h"

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

// The values follow the order of kLayout, so kPhoneList (3) names the fourth entry. A control
// added or moved in one must be added or moved in the other; the assertion below notices only a
// differing count, not a swapped order.
enum Row { kSystemLabel, kSystemList, kPhoneLabel, kPhoneList, kSpeakerLabel, kSpeakerList };
const ui::ControlSpec kLayout[] = {
    {"system-volume-label", ControlKind::Label, L"System Volume", Text::Translated, 20, 85, 130, 30,
     0x50000000},
    {"system-volume", ControlKind::DropDownList, nullptr, Text::Untranslated, 167, 83, 40, 100},
    {"phone-volume-label", ControlKind::Label, L"Phone Volume", Text::Translated, 20, 115, 130, 30,
     0x50000000},
    {"phone-volume", ControlKind::DropDownList, nullptr, Text::Untranslated, 167, 113, 40, 100},
    {"speaker-volume-label", ControlKind::Label, L"Speaker Volume", Text::Translated, 20, 145, 130,
     30, 0x50000000},
    {"speaker-volume", ControlKind::DropDownList, nullptr, Text::Untranslated, 167, 143, 40, 100},
};
static_assert(std::size(kLayout) == kSpeakerList + 1);

struct VolumeList {
    Row row;
    const wchar_t* key;
};
// Ties each list to the key its level is stored under. Filling, showing and storing all walk this
// table, so a further volume needs an entry here besides its controls; the labels have none
// because they hold no value.
constexpr VolumeList kVolumeLists[] = {
    {kSystemList, L"System Volume"},
    {kPhoneList, L"Phone Volume"},
    {kSpeakerList, L"Speaker Volume"},
};

class VolumesPage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    void FillLists(EditorHost& host, const ui::LanguageFile&) override {
        for (const VolumeList& list : kVolumeLists) {
            // The position is what gets stored, so "03" must stay at position 3: an entry put in
            // front would shift the meaning of stored levels.
            host.Window().Fill(Control(list.row), {L"00", L"01", L"02", L"03", L"04", L"05"});
            host.Window().SelectEntry(Control(list.row), 0);
        }
    }

    void Fill(EditorHost& host, int) override {
        for (const VolumeList& list : kVolumeLists)
            host.SelectStoredPosition(Control(list.row), list.key);
    }

    void Command(EditorHost& host, int row, WORD code) override {
        // Other notifications of a list store nothing. A selection change on row kPhoneList
        // matches the second entry alone and writes only "Phone Volume".
        for (const VolumeList& list : kVolumeLists)
            if (row == list.row && code == ui::CBN_SELCHANGE)
                host.StoreChosenPosition(Control(list.row), list.key);
    }
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Volumes>() {
    return std::make_unique<VolumesPage>();
}

}  // namespace editor
