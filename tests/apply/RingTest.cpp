// Ring script, ring tone and automatic pick-up on a test device.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ApplyTesting.h"
#include "apply/Ring.h"
#include "core/RegistryValues.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

using namespace core;
using namespace apply;

namespace {

constexpr wchar_t kRingTone[] = L"\\ControlPanel\\Sounds\\RingTone0";
constexpr wchar_t kAutoPickUp[] = L"\\ControlPanel\\AutoPickUp";
// The tone the device starts with, expected again where an empty tone is applied.
constexpr wchar_t kStandardTone[] = L"\\Windows\\Rings\\Classic Ring.wav";

TEST(RingTest, ScriptAndToneAreWrittenAsTheyStand) {
    struct Case {
        const char* rule;
        std::wstring script;
        std::wstring tone;
        std::wstring scriptAfter;
        std::wstring toneAfter;
    };
    const Case cases[] = {
        {"a script and a tone", L"v3w3apw3r", L"\\Windows\\Rings\\Chime Ring.wav", L"v3w3apw3r",
         L"\\Windows\\Rings\\Chime Ring.wav"},
        {"the first-run tone keeps its trailing blank", L"av0pw3r", L"mystic ", L"av0pw3r",
         L"mystic "},
        {"an empty script is written empty", L"", L"mystic ", L"", L"mystic "},
        {"an empty tone leaves the phone's tone", L"av3w3r", L"", L"av3w3r", kStandardTone},
        {"a tone longer than the phone's paths is written whole", L"r",
         L"\\My Documents\\" + std::wstring(300, L'x') + L".wav", L"r",
         L"\\My Documents\\" + std::wstring(300, L'x') + L".wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        EXPECT_EQ(ApplyRingMode(c.script), 0);
        // Script and tone are two values of one key. Both are written before either is read, so a
        // write that disturbed the other value would be noticed.
        EXPECT_EQ(ApplyRingTone(c.tone), 0);
        // The read gives no value if it is missing, and that does not equal an empty text. The row
        // with the empty script therefore asks for a value that is present and empty.
        EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kRingTone, L"Script"), c.scriptAfter);
        EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kRingTone, L"Sound"), c.toneAfter);
    }
}

TEST(RingTest, TheNumberOfRingsIsWrittenBeforeThePickUpFlag) {
    mxbtest::TempDevice device;
    std::int64_t since = mxbtest::JournalEnd();
    // The flag is the first argument and the number of rings the second, while the writes go the
    // other way round: with the number in place first, the flag is never on with an old number
    // beside it.
    EXPECT_EQ(ApplyAutoPickUp(1, 3), 0);
    // Compared with everything journaled since the mark, so an additional write or a notice to
    // others would fail here as well as a wrong order.
    EXPECT_EQ(
        mxbtest::JournalSince(since),
        (std::vector<std::string>{
            "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\AutoPickUp Ring dword:0x00000003",
            "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\AutoPickUp AutoPickUp "
            "dword:0x00000001"}));
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kAutoPickUp, L"Ring"), 3u);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kAutoPickUp, L"AutoPickUp"), 1u);
}

TEST(RingTest, WithoutTheKeysNothingIsWrittenOrCreated) {
    mxbtest::TempDevice device;
    // The parent key is deleted, and RingTone0 below it goes too, so neither the script nor the
    // tone has a place to be written to.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"\\ControlPanel\\Sounds"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kAutoPickUp), ERROR_SUCCESS);
    std::int64_t since = mxbtest::JournalEnd();
    // A missing key is not reported as an error. The result is 0 as after a successful write, so a
    // caller cannot tell the two apart by it.
    EXPECT_EQ(ApplyRingMode(L"v3"), 0);
    EXPECT_EQ(ApplyRingTone(L"mystic "), 0);
    EXPECT_EQ(ApplyAutoPickUp(1, 2), 0);
    EXPECT_TRUE(mxbtest::JournalSince(since).empty());
    // An apply that created the key in order to write would leave a value here.
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kRingTone, L"Script"), std::nullopt);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kAutoPickUp, L"Ring"), std::nullopt);
}

}  // namespace
