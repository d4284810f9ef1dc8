// The Sounds page: which classes of system sounds the mode turns on, stored in "Sound" as the sum
// of the weights of the checked boxes.
#include <algorithm>
#include <string>

#include "core/Decimal.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"

using namespace core;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

enum Row { kEventsBox, kProgramsBox, kNotificationsBox };
const ui::ControlSpec kLayout[] = {
    {"sound-events", ControlKind::CheckBox, L"Events (warnings, system events ...)",
     Text::Translated, 20, 78, 180, 38},
    {"sound-programs", ControlKind::CheckBox, L"Programs", Text::Translated, 20, 113, 180, 38},
    {"sound-notifications", ControlKind::CheckBox, L"Notifications (alarms, reminders)",
     Text::Translated, 40, 148, 180, 38},
};
static_assert(std::size(kLayout) == kNotificationsBox + 1);

struct Weight {
    Row box;
    int weight;
};
constexpr Weight kWeights[] = {{kEventsBox, 4}, {kProgramsBox, 2}, {kNotificationsBox, 1}};

// The values the page can produce, each with its boxes: notifications sound only along with
// programs, so 1 and 5 are no such value.
constexpr int kShownValues[] = {0, 2, 3, 4, 6, 7};

class SoundsPage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    // A value the page cannot produce leaves the boxes as the mode shown before left them.
    void Fill(EditorHost& host, int) override {
        ui::PanelWindow& w = host.Window();
        const int sound = DecimalValue(host.Value(L"Sound"));
        if (std::find(std::begin(kShownValues), std::end(kShownValues), sound) !=
            std::end(kShownValues))
            for (const Weight& box : kWeights)
                w.SetChecked(Control(box.box), (sound & box.weight) != 0);
        FollowPrograms(w);
    }

    // Showing the page enables its boxes by the Enable flag; the notifications box still waits
    // for the programs box, or a person could check it alone and store a value (1 or 5) that
    // the page cannot show again.
    void Shown(EditorHost& host, int flag) override {
        if (flag != 0)
            FollowPrograms(host.Window());
    }

    void Command(EditorHost& host, int row, WORD) override {
        ui::PanelWindow& w = host.Window();
        if (row == kProgramsBox) {
            if (!w.IsChecked(Control(kProgramsBox)))
                w.SetChecked(Control(kNotificationsBox), false);
            FollowPrograms(w);
        }
        int sound = 0;
        for (const Weight& box : kWeights)
            if (w.IsChecked(Control(box.box)))
                sound += box.weight;
        host.Store(L"Sound", std::to_wstring(sound));
    }

  private:
    // The notifications box can be checked only while the programs box is.
    void FollowPrograms(ui::PanelWindow& w) {
        w.SetEnabled(Control(kNotificationsBox), w.IsChecked(Control(kProgramsBox)));
    }
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Sounds>() {
    return std::make_unique<SoundsPage>();
}

}  // namespace editor
