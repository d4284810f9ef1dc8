// The mode editor's pages, one row each in MXB_EDITOR_PAGES: the category, its name, the Enable
// key that says whether applying the mode applies the category, the height of the group frame
// that holds its page, and where its page is filled. A row makes the category's enumerator,
// its page factory's declaration and its entry of kCategories, so a page is its row and its
// file (CategoryPage.h has the recipe). The checks below the table refuse to compile a table
// that does not follow the enum, or fills a page at no step or two pages at one.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace editor {

class CategoryPage;

// A page part that is never filled (every page but the Phone page has part 0 only).
inline constexpr int kNoFill = -1;

// In the category selector's order. The fill steps are the steps of FillEditorPages
// (ModeEditor.cpp) at which the page's parts 0 and 1 are filled, counted from 0 over all pages;
// kNoFill for a part the page does not have. The Phone page is filled in two parts (0: ring
// tone and ring mode; 1: auto pick-up and SIM code) with the Communication page between them,
// the Notifications page last, since it first adds to the document a section for every
// notification of the device that the document lacks. "EnableProgrammedSwitches" and
// "EnableOutlook" are read by the editor only: switching looks at the switch times and
// calendar rules themselves.
// clang-format off
#define MXB_EDITOR_PAGES(PAGE)                                                                   \
    /*   category          name                  Enable key                  frame  fill steps */ \
    PAGE(Volumes,          L"Volumes",           L"EnableVolume",             120,  0, kNoFill)   \
    PAGE(Phone,            L"Phone",             L"EnableRing",               140,  1, 3)         \
    PAGE(Notifications,    L"Notifications",     L"EnableNotifs",             137, 11, kNoFill)   \
    PAGE(Communication,    L"Communication",     L"EnableRadioBT",             99,  2, kNoFill)   \
    PAGE(Sounds,           L"Sounds",            L"Enablesound",              130,  4, kNoFill)   \
    PAGE(BacklightBattery, L"Backlight Battery", L"EnableBckLightBatt",       145,  6, kNoFill)   \
    PAGE(BacklightPower,   L"Backlight Power",   L"EnableBckLightAC",         145,  7, kNoFill)   \
    PAGE(Power,            L"Power",             L"EnablePower",              140,  8, kNoFill)   \
    PAGE(Misc,             L"Misc",              L"EnableProgramRun",         130,  5, kNoFill)   \
    PAGE(Time,             L"Time",              L"EnableProgrammedSwitches", 145,  9, kNoFill)   \
    PAGE(Calendar,         L"Calendar",          L"EnableOutlook",            145, 10, kNoFill)
// clang-format on

// The position of a category's entry in the category selector.
// clang-format off
enum class Category {
#define MXB_CATEGORY_ENUMERATOR(category, ...) category,
    MXB_EDITOR_PAGES(MXB_CATEGORY_ENUMERATOR)
#undef MXB_CATEGORY_ENUMERATOR
    Count,  // keep last: the number of categories
};
// clang-format on

// The page of a category, defined in its page's file as
//   template <> std::unique_ptr<CategoryPage> MakePage<Category::Name>() { ... }
// A category whose page no file defines fails to link.
template <Category>
std::unique_ptr<CategoryPage> MakePage();
#define MXB_DECLARE_PAGE_FACTORY(category, ...) \
    template <>                                 \
    std::unique_ptr<CategoryPage> MakePage<Category::category>();
MXB_EDITOR_PAGES(MXB_DECLARE_PAGE_FACTORY)
#undef MXB_DECLARE_PAGE_FACTORY

struct CategoryInfo {
    Category category;
    const wchar_t* name;       // the selector's entry, translated
    const wchar_t* enableKey;  // the mode file's flag: "1" applies the category
    int frameHeight;           // in layout units; the frame starts at (5, 60), 230 wide
    std::array<int, 2> fillSteps;
    std::unique_ptr<CategoryPage> (*make)();
};

// By category, in the selector's order.
inline constexpr CategoryInfo kCategories[] = {
#define MXB_CATEGORY_ROW(category, name, key, height, part0, part1) \
    {Category::category, name, key, height, {part0, part1}, &MakePage<Category::category>},
    MXB_EDITOR_PAGES(MXB_CATEGORY_ROW)
#undef MXB_CATEGORY_ROW
};
inline constexpr int kCategoryCount = static_cast<int>(std::size(kCategories));

// One row per category before Count, in the enum's order, each with its page's factory: what
// InfoOf and the editor rely on when they index the table by category.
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
