// The mode editor's pages, one row each: the category's place in the category selector, its
// name, the Enable key that says whether applying the mode applies the category, the height of
// the group frame that holds its page, where its page is filled, and the factory of the page.
// The checks below the table refuse to compile a table that leaves a category out, lists one
// twice or out of order, or fills a page at no step or two pages at one.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace editor {

class CategoryPage;

// The position of a category's entry in the category selector.
enum class Category {
    Volumes,
    Phone,
    Notifications,
    Communication,
    Sounds,
    BacklightBattery,
    BacklightPower,
    Power,
    Misc,
    Time,
    Calendar,
    Count,  // keep last: the table below must have a row for every category before it
};

// One factory per page, each defined in its page's file (the two backlight pages share one).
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

// A page part that is never filled (every page but the Phone page has part 0 only).
inline constexpr int kNoFill = -1;

struct CategoryInfo {
    Category category;
    const wchar_t* name;       // the selector's entry, translated
    const wchar_t* enableKey;  // the mode file's flag: "1" applies the category
    int frameHeight;           // in layout units; the frame starts at (5, 60), 230 wide
    // The steps of FillEditorPages (ModeEditor.cpp) at which the page's parts 0 and 1 are
    // filled, counted from 0 over all pages; kNoFill for a part the page does not have.
    std::array<int, 2> fillSteps;
    std::unique_ptr<CategoryPage> (*make)();
};

// By category, in the selector's order. "EnableProgrammedSwitches" and "EnableOutlook" are read
// by the editor only: switching looks at the switch times and calendar rules themselves.
// The fill order: the Phone page in two parts (0: ring tone and ring mode; 1: auto pick-up and
// SIM code) with the Communication page between them, the Notifications page last, since it
// first adds to the document a section for every notification of the device that the document
// lacks.
// clang-format off
inline constexpr CategoryInfo kCategories[] = {
    {Category::Volumes, L"Volumes", L"EnableVolume", 120, {0, kNoFill}, MakeVolumesPage},
    {Category::Phone, L"Phone", L"EnableRing", 140, {1, 3}, MakePhonePage},
    {Category::Notifications, L"Notifications", L"EnableNotifs", 137, {11, kNoFill},
     MakeNotificationsPage},
    {Category::Communication, L"Communication", L"EnableRadioBT", 99, {2, kNoFill},
     MakeCommunicationPage},
    {Category::Sounds, L"Sounds", L"Enablesound", 130, {4, kNoFill}, MakeSoundsPage},
    {Category::BacklightBattery, L"Backlight Battery", L"EnableBckLightBatt", 145, {6, kNoFill},
     MakeBacklightBatteryPage},
    {Category::BacklightPower, L"Backlight Power", L"EnableBckLightAC", 145, {7, kNoFill},
     MakeBacklightPowerPage},
    {Category::Power, L"Power", L"EnablePower", 140, {8, kNoFill}, MakePowerPage},
    {Category::Misc, L"Misc", L"EnableProgramRun", 130, {5, kNoFill}, MakeMiscPage},
    {Category::Time, L"Time", L"EnableProgrammedSwitches", 145, {9, kNoFill}, MakeTimePage},
    {Category::Calendar, L"Calendar", L"EnableOutlook", 145, {10, kNoFill}, MakeCalendarPage},
};
// clang-format on
inline constexpr int kCategoryCount = static_cast<int>(std::size(kCategories));

// One row per category before Count, in the enum's order, each with its page's factory.
constexpr bool EveryCategoryOnceInOrder(std::span<const CategoryInfo> table) {
    if (table.size() != static_cast<std::size_t>(Category::Count))
        return false;
    for (std::size_t c = 0; c < table.size(); ++c)
        if (table[c].category != static_cast<Category>(c) || table[c].make == nullptr)
            return false;
    return true;
}

constexpr std::size_t CountFillSteps(std::span<const CategoryInfo> table) {
    std::size_t count = 0;
    for (const CategoryInfo& info : table)
        for (int step : info.fillSteps)
            if (step != kNoFill)
                ++count;
    return count;
}

// Every page's part 0 has a step, and the steps of all parts are 0, 1, 2, ... each once.
constexpr bool FillStepsCoverEveryPage(std::span<const CategoryInfo> table) {
    for (const CategoryInfo& info : table)
        if (info.fillSteps[0] == kNoFill)
            return false;
    const std::size_t count = CountFillSteps(table);
    for (std::size_t wanted = 0; wanted < count; ++wanted) {
        std::size_t found = 0;
        for (const CategoryInfo& info : table)
            for (int step : info.fillSteps)
                if (step == static_cast<int>(wanted))
                    ++found;
        if (found != 1)
            return false;
    }
    return true;
}

static_assert(EveryCategoryOnceInOrder(kCategories),
              "kCategories: one row per category, in the enum's order, each with its factory");
static_assert(FillStepsCoverEveryPage(kCategories),
              "kCategories: every page filled, the fill steps 0, 1, 2, ... each once");

// One step of FillEditorPages: the page of the category, and its part.
struct FillStep {
    Category category;
    int part;
};

// The steps in their order, as the table's checks above let them be.
constexpr std::array<FillStep, CountFillSteps(kCategories)> MakeFillOrder() {
    std::array<FillStep, CountFillSteps(kCategories)> order{};
    for (const CategoryInfo& info : kCategories)
        for (std::size_t part = 0; part < info.fillSteps.size(); ++part)
            if (const int step = info.fillSteps[part]; step != kNoFill)
                order[static_cast<std::size_t>(step)] = {info.category, static_cast<int>(part)};
    return order;
}
inline constexpr auto kFillOrder = MakeFillOrder();

inline const CategoryInfo& InfoOf(Category category) {
    return kCategories[static_cast<std::size_t>(category)];
}

}  // namespace editor
