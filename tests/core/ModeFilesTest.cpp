// Where the program's files are, and the numbers that name them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Decimal.h"
#include "core/ModeFiles.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

// A test program lies outside the device, so the program's folder is the installed one.
const std::wstring kApp = L"\\Program Files\\MXBTools";

TEST(ModeFiles, PathsStartAtTheProgramFolder) {
    mxbtest::TempDevice device;
    EXPECT_EQ(IconsFolder(), kApp + L"\\MXBIcons");
    EXPECT_EQ(ModesFolder(), kApp + L"\\MXBModes");
    EXPECT_EQ(LanguageFolder(), kApp + L"\\MXBLang");
    EXPECT_EQ(GlobalSettingsPath(), kApp + L"\\MXBModes\\MXBPhone.txt");
    EXPECT_EQ(LanguageFilePath(), kApp + L"\\MXBLang\\MXBLang.txt");
    EXPECT_EQ(ModeFilePath(3), kApp + L"\\MXBModes\\MXBMode3.txt");
    // The number goes into the name unchecked, even a negative one. The form that takes text,
    // tested next, refuses "-1".
    EXPECT_EQ(ModeFilePath(-1), kApp + L"\\MXBModes\\MXBMode-1.txt");
}

TEST(ModeFiles, OnlyAPlainNumberTextNamesAModeFile) {
    mxbtest::TempDevice device;
    // What refused text gives: a path without a number, still inside the modes folder, instead of
    // an error. Callers therefore have to expect a path that names no mode.
    const std::wstring none = kApp + L"\\MXBModes\\MXBMode.txt";
    struct Case {
        const char* rule;
        std::wstring text;
        std::wstring path;
    };
    // The text is checked but not converted, so "03" names MXBMode03.txt, a different file from
    // the MXBMode3.txt of "3".
    const Case cases[] = {
        {"a number", L"3", kApp + L"\\MXBModes\\MXBMode3.txt"},
        {"a number is used as written", L"03", kApp + L"\\MXBModes\\MXBMode03.txt"},
        {"empty names no mode", L"", none},
        {"a sign is no plain number", L"-1", none},
        {"blanks are no plain number", L" 3", none},
        {"a path would leave the modes folder", L"3.txt\\..\\..\\..\\Windows\\x", none},
        {"a folder separator", L"1\\MXBPhone", none},
        {"letters", L"three", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(ModeFilePathFromText(c.text), c.path);
    }
}

// The two functions differ only outside the range of int: ParseDecimal gives nullopt and
// DecimalValue the nearest limit. Text without digits is no failure for either and gives 0.
TEST(Decimal, ReadsNumbersTheWayTheCLibraryDoes) {
    struct Case {
        const char* rule;
        std::wstring text;
        std::optional<int> parsed;
        int value;
    };
    // The smallest int is written as a subtraction because 2147483648, without its sign, does not
    // fit an int. The case 4294967298 would come out as 2 if the sum wrapped at 32 bits.
    const Case cases[] = {
        {"digits", L"42", 42, 42},
        {"leading zeros", L"007", 7, 7},
        {"leading blanks and tabs", L" \t 5", 5, 5},
        {"a plus sign", L"+5", 5, 5},
        {"a minus sign", L"-1", -1, -1},
        {"reading stops at the first non-digit", L"12ab3", 12, 12},
        {"no digits give 0", L"abc", 0, 0},
        {"empty gives 0", L"", 0, 0},
        {"a sign alone gives 0", L"-", 0, 0},
        {"a blank between sign and digits stops the reading", L"- 3", 0, 0},
        {"the largest int", L"2147483647", 2147483647, 2147483647},
        {"the smallest int", L"-2147483648", -2147483647 - 1, -2147483647 - 1},
        {"too large for an int", L"2147483648", std::nullopt, 2147483647},
        {"too large, and a multiple of 2^32 plus 2", L"4294967298", std::nullopt, 2147483647},
        {"too small for an int", L"-99999999999999999999", std::nullopt, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(ParseDecimal(c.text), c.parsed);
        EXPECT_EQ(DecimalValue(c.text), c.value);
    }
}

}  // namespace
