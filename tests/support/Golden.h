// Texts compared with their golden files byte for byte. A difference fails with the unified
// diff of the golden file against the text, not the two whole texts; carriage returns, NULs and
// other control bytes show as \r, \0 and \xNN, so a line that differs only in them is seen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mxbtest {

// EXPECT_TRUE(MatchesGolden(text, file)).
::testing::AssertionResult MatchesGolden(const std::string& actual,
                                         const std::filesystem::path& golden);

}  // namespace mxbtest
