// Wide texts and UTF-8, and the case folding with which the device compares names.
#include <gtest/gtest.h>

#include "platform/base/Text.h"

namespace {

// The sample holds one character of each UTF-8 length: A takes one byte, U+00E9 two, U+20AC three
// and U+1F600 four, so both directions meet each form.
TEST(Text, Utf8BothWays) {
    const std::wstring text = L"A\u00E9\u20AC\U0001F600";
    EXPECT_EQ(platform::ToUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
    // Each byte that can't belong to a valid sequence gives its own U+FFFD: after E0 the byte 80
    // is not allowed, so E0 80 AF gives three. The literal "a\xFF" "b" is split because b is a hex
    // digit and would join the escape.
    struct Case {
        const char* bytes;
        const wchar_t* text;
        const char* why;
    } cases[] = {
        {"a\xFF"
         "b",
         L"a\uFFFDb", "a byte that starts nothing"},
        {"\xC3", L"\uFFFD", "a sequence cut short"},
        {"ab\xC3", L"ab\uFFFD", "a sequence cut short after ASCII"},
        {"\\Windows\\", L"\\Windows\\", "ASCII alone"},
        {"\xC0\x80", L"\uFFFD\uFFFD", "an overlong NUL"},
        {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD", "an overlong slash"},
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", "a surrogate"},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", "beyond Unicode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(platform::FromUtf8(c.bytes), c.text);
    }
    EXPECT_EQ(platform::ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    // ASCII before, after and between other characters, and a wide character below zero.
    EXPECT_EQ(platform::ToUtf8(L"\\Windows\\Chime.wav"), "\\Windows\\Chime.wav");
    // Here ASCII follows other characters and comes between them, so a shortcut for plain ASCII
    // must also stop and resume correctly.
    EXPECT_EQ(platform::ToUtf8(L"\u00E9t\u00E9 x"), "\xC3\xA9t\xC3\xA9 x");
    EXPECT_EQ(platform::ToUtf8(L"ab" + std::wstring(1, static_cast<wchar_t>(-1))),
              "ab\xEF\xBF\xBD");
    EXPECT_EQ(platform::ToUtf8(L""), "");
}

TEST(Text, NamesCompareWithoutRegardToCase) {
    EXPECT_EQ(platform::FoldCase(L"My Documents\\RING.WAV"), L"my documents\\ring.wav");
    EXPECT_EQ(platform::FoldCase(L"\u00C9T\u00C9 \u03A3"), L"\u00E9t\u00E9 \u03C3")
        << "every letter, not only ASCII";
    EXPECT_TRUE(platform::EqualsNoCase(L"BrightNess", L"brightness"));
    // A common beginning is not enough; the lengths must agree too.
    EXPECT_FALSE(platform::EqualsNoCase(L"Bright", L"Brightness"));
}

}  // namespace
