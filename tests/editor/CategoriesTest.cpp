// The page table's checks, which Categories.h asserts at compile time, shown refusing broken
// tables: rows that part from the enum or lack a factory, fill steps missing or given twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/Categories.h"

namespace {

using Table = std::vector<editor::CategoryInfo>;

// A copy of the real table, so that a case can break its rows without touching the constant one.
Table Current() {
    return Table(std::begin(editor::kCategories), std::end(editor::kCategories));
}

// The unbroken table has to pass both checks, or the refusals in the other tests would prove
// nothing.
TEST(Categories, TheTableHasEveryPageInOrderAndFillsEachAtItsOwnStep) {
    EXPECT_TRUE(editor::EveryCategoryOnceInOrder(Current()));
    EXPECT_TRUE(editor::FillStepsCoverEveryPage(Current()));
}

// Each case makes one break. The swapped rows still name every page once, so only a check of the
// order can refuse them.
TEST(Categories, ATableThatLeavesAPageOutOrMisplacesItIsRefused) {
    const std::vector<std::pair<std::string, std::function<void(Table&)>>> cases = {
        {"a category without its row", [](Table& t) { t.pop_back(); }},
        {"a row twice", [](Table& t) { t.push_back(t.back()); }},
        {"two rows swapped", [](Table& t) { std::swap(t[1], t[2]); }},
        {"a row without its factory", [](Table& t) { t[3].make = nullptr; }},
    };
    for (const auto& [name, breakIt] : cases) {
        // Taken anew for each case, so that no break adds to another.
        Table table = Current();
        breakIt(table);
        EXPECT_FALSE(editor::EveryCategoryOnceInOrder(table)) << name;
    }
}

// Row 4 is the one changed in every case. Giving it the first step of row 0 both repeats that step
// and takes away its own.
TEST(Categories, AFillOrderThatSkipsAPageOrGivesAStepTwiceIsRefused) {
    const std::vector<std::pair<std::string, std::function<void(Table&)>>> cases = {
        {"a page never filled",
         [](Table& t) {
             // Either part alone may go without a step; with both at kNoFill the page would never
             // be filled.
             t[4].fillSteps = {editor::kNoFill, editor::kNoFill};
         }},
        {"a step given twice", [](Table& t) { t[4].fillSteps[0] = t[0].fillSteps[0]; }},
        {"a step past the last", [](Table& t) { t[4].fillSteps[0] = 99; }},
        {"a second part at a step of its own beyond the others",
         [](Table& t) { t[4].fillSteps[1] = editor::kCategoryCount + 5; }},
    };
    for (const auto& [name, breakIt] : cases) {
        Table table = Current();
        breakIt(table);
        EXPECT_FALSE(editor::FillStepsCoverEveryPage(table)) << name;
    }
}

}  // namespace
