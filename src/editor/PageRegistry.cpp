#include "editor/PageRegistry.h"

namespace editor {

// A page that exists returns its factory's page here: one line per page, each in its own case,
// so pages written side by side never change the same line.
std::unique_ptr<CategoryPage> MakeCategoryPage(Category category) {
    switch (category) {
        case Category::Volumes:
            return MakeVolumesPage();
        case Category::Phone:
            return MakePhonePage();
        case Category::Notifications:
            return MakeNotificationsPage();
        case Category::Communication:
            return MakeCommunicationPage();
        case Category::Sounds:
            return MakeSoundsPage();
        case Category::BacklightBattery:
            return MakeBacklightBatteryPage();
        case Category::BacklightPower:
            return MakeBacklightPowerPage();
        case Category::Power:
            return MakePowerPage();
        case Category::Misc:
            return MakeMiscPage();
        case Category::Time:
            return MakeTimePage();
        case Category::Calendar:
            return MakeCalendarPage();
    }
    return nullptr;
}

}  // namespace editor
