// 8-bit text in the device's code page (1252) and the platform's conversion calls.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/CodePage.h"
#include "support/TempDevice.h"

namespace {

// Byte 0 is left out, so the 255 bytes from 1 up stand in order and byte b is found at index b - 1
// of the decoded text: 0x80 at 127, for example. The round trip includes the bytes that 1252
// leaves undefined, so no byte of a file is lost by decoding it.
TEST(CodePage, EveryByteOf1252RoundTrips) {
    mxbtest::TempDevice device;
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::wstring wide = platform::DecodeAnsi(all);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(platform::EncodeAnsi(wide), all);
    struct Case {
        unsigned char byte;
        wchar_t character;
        const char* why;
    } cases[] = {
        {0x41, L'A', "ASCII is itself"},
        {0x80, L'\u20AC', "the euro sign"},
        {0x85, L'\u2026', "the ellipsis"},
        {0x9F, L'\u0178', "Y with diaeresis"},
        {0x81, L'\u0081', "undefined in 1252: the control character of the same value"},
        {0x8D, L'\u008D', "undefined"},
        {0x8F, L'\u008F', "undefined"},
        {0x90, L'\u0090', "undefined"},
        {0x9D, L'\u009D', "undefined"},
        {0xE9, L'\u00E9', "Latin-1 above 0xA0 is itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(wide[c.byte - 1], c.character);
    }
}

// One question mark stands for one character. The last one lies above U+FFFF but is a single
// wchar_t on Linux, so it gives one mark and not two.
TEST(CodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
    mxbtest::TempDevice device;
    const std::wstring text = L"a\u4E2D\u0100\u20AC\U0001F600";
    BOOL usedDefault = FALSE;
    char out[16] = {};
    int n =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, sizeof out, nullptr, &usedDefault);
    EXPECT_EQ(n, 6) << "five characters and the NUL";
    EXPECT_EQ(std::string(out), "a??\x80?");
    EXPECT_TRUE(usedDefault);
    // The flag is still TRUE from the call above, so this also shows that a conversion without
    // losses sets it back.
    WideCharToMultiByte(1252, 0, L"plain", 5, out, sizeof out, nullptr, &usedDefault);
    EXPECT_FALSE(usedDefault);
}

TEST(CodePage, TheDevicesCodePageIsItsSetting) {
    {
        mxbtest::TempDevice western;
        EXPECT_EQ(platform::EncodeAnsi(L"\u20AC"), "\x80");
    }
    mxbtest::TempDevice cyrillic;  // the next device: its own code page
    ASSERT_TRUE(cyrillic.Device().SetSetting("codepage", "1251"));
    EXPECT_EQ(platform::DecodeAnsi("\xC0"), L"\u0410") << "Cyrillic A";
    // The euro sign has a place in both code pages, but a different one: 0x88 in 1251 and 0x80 in
    // 1252.
    EXPECT_EQ(platform::EncodeAnsi(L"\u0410\u20AC"), "\xC0\x88");
    EXPECT_EQ(platform::EncodeIn(1252, L"\u0410"), "?") << "a named code page is that one";
}

// The text has 4 bytes, or 5 with its NUL. Nothing is cut to fit: a buffer that is one short
// yields 0 and an error.
TEST(CodePage, SizesAndBuffersFollowThePlatform) {
    mxbtest::TempDevice device;
    const char* text = "Caf\xE9";
    struct Case {
        int inCount;
        int outCount;
        int result;
        DWORD error;
        const char* why;
    } cases[] = {
        {-1, 0, 5, 0, "-1 counts the NUL, 0 asks for the size"},
        {4, 0, 4, 0, "a count without the NUL"},
        {-1, 5, 5, 0, "a buffer that fits"},
        {-1, 4, 0, ERROR_INSUFFICIENT_BUFFER, "a buffer one short"},
        {0, 8, 0, ERROR_INVALID_PARAMETER, "no input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        wchar_t out[8] = {};
        // Cleared first, so that an error left by an earlier case is not taken for one of this
        // call.
        SetLastError(0);
        EXPECT_EQ(
            MultiByteToWideChar(CP_ACP, 0, text, c.inCount, c.outCount ? out : nullptr, c.outCount),
            c.result);
        EXPECT_EQ(GetLastError(), c.error);
        if (c.result && c.outCount) {
            EXPECT_EQ(std::wstring(out, 4), L"Caf\u00E9");
        }
    }
}

}  // namespace
