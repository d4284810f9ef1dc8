// Sealing the SIM code with the device's data protection.
#include <gtest/gtest.h>

#include <string>

#include "core/SettingsFile.h"
#include "core/SimCode.h"
#include "platform/base/Text.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

// The range covers a four-digit code, longer ones and two characters beyond ASCII, so sealing has
// to keep whole wide characters and not only digits.
TEST(SimCode, SealedCodesUnsealToThemselves) {
    mxbtest::TempDevice device;
    for (const std::wstring code : {L"0000", L"1234", L"12345678", L"987654321", L"\u00e9\u20ac"}) {
        SCOPED_TRACE(platform::ToUtf8(code));
        std::wstring stored = SealSimCode(code);
        // With a start position of 0, rfind can match only at the very beginning, so a result of 0
        // means that the value starts with the mark.
        EXPECT_EQ(stored.rfind(L"sealed.", 0), 0u);
        EXPECT_EQ(stored.find(L'>'), std::wstring::npos) << "the value must fit a key line";
        EXPECT_EQ(UnsealSimCode(stored), code);
    }
}

// Equal codes give unequal stored values, so two stored values cannot be compared to learn whether
// the codes match; both have to be unsealed first.
TEST(SimCode, SealingTheSameCodeTwiceGivesDifferentValues) {
    mxbtest::TempDevice device;
    EXPECT_NE(SealSimCode(L"1234"), SealSimCode(L"1234"));
}

TEST(SimCode, StoredValuesThatDoNotUnseal) {
    mxbtest::TempDevice device;
    std::wstring sealed = SealSimCode(L"1234");
    std::wstring flipped = sealed;
    // The last digit becomes 1 if it was 0 and 0 otherwise, so it differs from the original in
    // every case and is still a hex digit. Only the content is wrong, not the form.
    flipped.back() = flipped.back() == L'0' ? L'1' : L'0';
    struct Case {
        const char* rule;
        std::wstring stored;
        std::wstring code;
    };
    // Clear text comes back as it is, while a value that carries the mark and cannot be unsealed
    // gives an empty code, not its raw text. Cutting two characters takes a whole byte off and
    // keeps the digit count even; cutting one leaves it odd. The mark is 7 characters long, so the
    // "zz" at positions 9 and 10 replaces the third and fourth digits and keeps the length.
    const Case cases[] = {
        {"empty stays empty", L"", L""},
        {"a code in clear text from an older file is the code", L"1234", L"1234"},
        {"clear text that merely looks like hex is the code", L"0a1b", L"0a1b"},
        {"one changed digit does not unseal", flipped, L""},
        {"a cut value does not unseal", sealed.substr(0, sealed.size() - 2), L""},
        {"an odd number of digits is no sealed value", sealed.substr(0, sealed.size() - 1), L""},
        {"a character that is no hex digit", sealed.substr(0, 9) + L"zz" + sealed.substr(11), L""},
        {"the mark alone", L"sealed.", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(UnsealSimCode(c.stored), c.code);
    }
}

TEST(SimCode, AValueSealedOnAnotherDeviceDoesNotUnseal) {
    std::wstring stored;
    {
        // The inner block ends the first device before the second is made, so the stored text is
        // all that passes from one to the other.
        mxbtest::TempDevice other;
        stored = SealSimCode(L"1234");
    }
    mxbtest::TempDevice device;
    EXPECT_EQ(UnsealSimCode(stored), L"");
}

TEST(SimCode, TheSealedValueTravelsWholeThroughAModeFile) {
    mxbtest::TempDevice device;
    const std::wstring path = L"\\My Documents\\Mode.txt";
    SettingsFile mode;
    mode.Load(path);
    mode.Text() = L"<Mode>\n\t<Sim Code : >\n\t<Notification : A>\n<\\Mode>";
    mode.Update(L"Sim Code", SealSimCode(L"4321"));
    ASSERT_TRUE(mode.Save());
    mode.Release();

    // Reading through the host path checks the bytes that Save wrote, apart from what the settings
    // object held in memory.
    std::string onDisk = mxbtest::ReadHostFile(device.Host(path));
    EXPECT_NE(onDisk.find("\t<Sim Code : sealed."), std::string::npos);
    EXPECT_EQ(onDisk.find("<Sim Code : 4321>"), std::string::npos) << "never in clear text";
    SettingsFile again;
    ASSERT_EQ(again.Load(path), 1);
    EXPECT_EQ(UnsealSimCode(again.Lookup(L"Sim Code")), L"4321");
}

}  // namespace
