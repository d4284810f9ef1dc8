// The registry of the editor's pages: the factory of each category's page. A category without
// a page yet shows its frame empty.
#pragma once

#include <memory>

#include "editor/Categories.h"
#include "editor/CategoryPage.h"

namespace editor {

// A new page of the category, or null when it has none.
std::unique_ptr<CategoryPage> MakeCategoryPage(Category category);

// One factory per page, each defined in its page's file. The two backlight pages may share a
// file.
std::unique_ptr<CategoryPage> MakeVolumesPage();
std::unique_ptr<CategoryPage> MakePhonePage();
std::unique_ptr<CategoryPage> MakeNotificationsPage();
std::unique_ptr<CategoryPage> MakeCommunicationPage();
std::unique_ptr<CategoryPage> MakeSoundsPage();
std::unique_ptr<CategoryPage> MakeBacklightBatteryPage();
std::unique_ptr<CategoryPage> MakeBacklightPowerPage();
std::unique_ptr<CategoryPage> MakePowerPage();
std::unique_ptr<CategoryPage> MakeMiscPage();
std::unique_ptr<CategoryPage> MakeTimePage();
std::unique_ptr<CategoryPage> MakeCalendarPage();

}  // namespace editor
