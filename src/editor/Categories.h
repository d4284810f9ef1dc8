// The mode editor's eleven categories: the order of its category selector, the Enable key that
// says whether applying the mode applies the category, and the height of the group frame that
// holds the category's page.
#pragma once

#include <cstddef>

namespace editor {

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
};
inline constexpr int kCategoryCount = 11;

struct CategoryInfo {
    const wchar_t* name;       // the selector's entry, translated
    const wchar_t* enableKey;  // the mode file's flag: "1" applies the category
    int frameHeight;           // in layout units; the frame starts at (5, 60), 230 wide
};

// By category, in the selector's order. "EnableProgrammedSwitches" and "EnableOutlook" are read
// by the editor only: switching looks at the switch times and calendar rules themselves.
inline constexpr CategoryInfo kCategories[kCategoryCount] = {
    {L"Volumes", L"EnableVolume", 120},
    {L"Phone", L"EnableRing", 140},
    {L"Notifications", L"EnableNotifs", 137},
    {L"Communication", L"EnableRadioBT", 99},
    {L"Sounds", L"Enablesound", 130},
    {L"Backlight Battery", L"EnableBckLightBatt", 145},
    {L"Backlight Power", L"EnableBckLightAC", 145},
    {L"Power", L"EnablePower", 140},
    {L"Misc", L"EnableProgramRun", 130},
    {L"Time", L"EnableProgrammedSwitches", 145},
    {L"Calendar", L"EnableOutlook", 145},
};

inline const CategoryInfo& InfoOf(Category category) {
    return kCategories[static_cast<std::size_t>(category)];
}

}  // namespace editor
