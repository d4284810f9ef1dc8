// The SIM codes the SIM refused, kept sealed in the global settings file of a real device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FirstRun.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/RefusedSimCodes.h"
#include "platform/base/Text.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

TEST(RefusedSimCodes, AreTheCodesRecordedAndTheNewestSevenOfThem) {
    struct Case {
        const char* rule;
        std::vector<std::wstring> recorded;
        std::wstring asked;
        bool refused;
    };
    const std::vector<std::wstring> eight = {L"1001", L"1002", L"1003", L"1004",
                                             L"1005", L"1006", L"1007", L"1008"};
    const Case cases[] = {
        {"nothing recorded", {}, L"1234", false},
        {"the recorded code", {L"1234"}, L"1234", true},
        {"another code", {L"1234"}, L"4321", false},
        {"a code that begins the recorded one", {L"12345"}, L"1234", false},
        {"the empty code is never refused", {L""}, L"", false},
        {"an older code beside a newer one", {L"1111", L"2222"}, L"1111", true},
        {"the newest of eight", eight, L"1008", true},
        {"the oldest of eight is forgotten, one code a mode", eight, L"1001", false},
        {"the second oldest of eight stays", eight, L"1002", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        EnsureFirstRunFiles();
        for (const std::wstring& code : c.recorded)
            EXPECT_EQ(RecordRefusedSimCode(code).ok(), !code.empty());
        EXPECT_EQ(IsRefusedSimCode(c.asked), c.refused);
        // Each code kept is a word of its own, sealed: none stands in clear.
        const std::wstring kept = ReadGlobalValue(kRefusedSimCodesKey);
        for (std::size_t at = 0; at < kept.size(); at = kept.find(L' ', at) + 1) {
            EXPECT_EQ(kept.compare(at, 7, L"sealed."), 0) << platform::ToUtf8(kept);
            if (kept.find(L' ', at) == std::wstring::npos)
                break;
        }
    }
}

TEST(RefusedSimCodes, ARecordThatDoesNotUnsealHoldsNoCode) {
    mxbtest::TempDevice device;
    EnsureFirstRunFiles();
    // Changed by hand: a sealed value that does not unseal, and blanks around it.
    ASSERT_TRUE(WriteGlobalValues({{kRefusedSimCodesKey, L" sealed.00ff  "}}));
    EXPECT_FALSE(IsRefusedSimCode(L"1234"));
    ASSERT_TRUE(RecordRefusedSimCode(L"5678").ok());
    EXPECT_TRUE(IsRefusedSimCode(L"5678"));
    EXPECT_FALSE(IsRefusedSimCode(L"1234"));
}

TEST(RefusedSimCodes, WithoutTheProgramsFilesNothingIsRecordedAndTheReasonNamesTheFile) {
    mxbtest::TempDevice device;
    platform::Status kept = RecordRefusedSimCode(L"1234");
    ASSERT_FALSE(kept.ok());
    EXPECT_NE(kept.message().find(platform::ToUtf8(GlobalSettingsPath())), std::string::npos)
        << kept.message();
    EXPECT_FALSE(IsRefusedSimCode(L"1234"));
}

}  // namespace
