// Settings documents against real files on a fresh device.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/SettingsFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

using mxbtest::ReadHostFile;
using mxbtest::TempDevice;
using mxbtest::WriteHostFile;

// Device path shared by the load and save tests. device.Host(kPath) gives the matching host path,
// so a test can prepare or check the raw bytes without going through SettingsFile.
const std::wstring kPath = L"\\My Documents\\Settings.txt";

// Fills a document through the reference that Text() returns, without a Load. Lookup, Update and
// CountNotifications work on that text alone, so the tests built on this helper need neither a
// file nor a TempDevice.
SettingsFile WithText(std::wstring text) {
    SettingsFile document;
    document.Text() = std::move(text);
    return document;
}

// A value runs from the key's colon to the next >, less one character directly after the colon. In
// "\t<Key :   x>" three blanks follow the colon; one is dropped and the value is two blanks and x.
TEST(SettingsFileLookup, FindsTheValueOfTheFirstExactKey) {
    struct Case {
        const char* rule;
        std::wstring text;
        std::wstring key;
        // Second argument of Lookup: true returns the key itself when no value can be read. A key
        // that is there with an empty value still gives an empty text, so the default does not
        // hide a value that was cleared on purpose.
        bool keyAsDefault;
        std::wstring expected;
    };
    // The character dropped after the colon need not be a blank. In "\t<Key :\r\n\t<Other :
    // 1>\r\n" it is the CR, so the value begins with the LF and runs on to the > of the next line.
    const Case cases[] = {
        {"a key gives its value", L"\t<System Volume : 4>\r\n", L"System Volume", false, L"4"},
        {"the pattern starts with <, so a key's tail is not the key", L"\t<System Volume : 4>\r\n",
         L"Volume", false, L""},
        {"a key that ends another key is not matched", L"\t<SwitchMode : -1>\r\n", L"Mode", false,
         L""},
        {"keys are case-sensitive", L"\t<System Volume : 4>\r\n", L"system volume", false, L""},
        {"one blank after the colon is skipped, a trailing blank is kept",
         L"\t<Ring Tone : mystic >\r\n", L"Ring Tone", false, L"mystic "},
        {"further blanks belong to the value", L"\t<Key :   x>", L"Key", false, L"  x"},
        {"an empty value", L"\t<Sim Code : >\r\n", L"Sim Code", false, L""},
        {"a > directly after the colon gives an empty value", L"\t<Key :>", L"Key", true, L""},
        {"a line without > gives the default", L"\t<Key : value", L"Key", true, L"Key"},
        {"a key line without > runs into the next line's value", L"\t<Key :\r\n\t<Other : 1>\r\n",
         L"Key", false, L"\n\t<Other : 1"},
        {"a missing key gives the key when asked to", L"\t<Headset Off : Casque>\r\n",
         L"Headset On", true, L"Headset On"},
        {"a missing key gives empty otherwise", L"\t<Headset Off : Casque>\r\n", L"Headset On",
         false, L""},
        {"the first of two occurrences counts", L"\t<A : 1>\r\n\t<A : 2>\r\n", L"A", false, L"1"},
        {"%, < and : inside a value are plain characters", L"\t<Key : 50%s <b> c>", L"Key", false,
         L"50%s <b"},
        {"a colon inside the value is kept", L"\t<Calendar Rule : 5:-1:Meeting/>", L"Calendar Rule",
         false, L"5:-1:Meeting/"},
        {"grouping lines are passed over", L"<Mode>\r\n\t<Mode Name : Quiet>\r\n<\\Mode>",
         L"Mode Name", false, L"Quiet"},
        {"an empty document gives the default", L"", L"Key", true, L"Key"},
        {"a key with a % is matched verbatim", L"\t<100% : full>", L"100%", false, L"full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(WithText(c.text).Lookup(c.key, c.keyAsDefault), c.expected);
    }
}

// Update either exchanges the value of the first line with the key or, if no line has the key,
// puts a new line in front of a marker line. A key that is found but has no replaceable value gets
// neither: the text stays as it is, and no second line with the same key appears.
TEST(SettingsFileUpdate, ReplacesOrAddsExactlyOneValue) {
    // Two Notification lines and no SwitchMode: a new key must land once, in front of the first
    // section, and not again before the second.
    const std::wstring mode =
        L"<Mode>\n\t<Sim Code : >\n\t<Mode Name : Normal>\n\t<Notification : "
        L"Reminders>\n\t\t<Options : "
        L"8>\n\t<Notification : Alarm>\n<\\Mode>";
    // The only marker here is the SwitchMode line, so a new key goes directly above it.
    // DefaultMode and SwitchMode both end in Mode, which makes this text fit for the whole-key
    // case as well.
    const std::wstring global =
        L"<Moxabell>\n\t<DefaultMode : 3>\n\t<SwitchMode : -1>\n<\\Moxabell>";
    struct Case {
        const char* rule;
        std::wstring text;
        std::wstring key;
        std::wstring value;
        std::wstring expected;
    };
    // The two markers are served independently. With both in the text, K is written above each and
    // Lookup would read the upper one; with neither, there is no place for the line and the new
    // key is dropped.
    const Case cases[] = {
        {"an empty value grows, the rest stays", mode, L"Sim Code", L"1234",
         L"<Mode>\n\t<Sim Code : 1234>\n\t<Mode Name : Normal>\n\t<Notification : "
         L"Reminders>\n\t\t<Options : "
         L"8>\n\t<Notification : Alarm>\n<\\Mode>"},
        {"a value shrinks, the rest stays", mode, L"Mode Name", L"N",
         L"<Mode>\n\t<Sim Code : >\n\t<Mode Name : N>\n\t<Notification : Reminders>\n\t\t<Options "
         L": "
         L"8>\n\t<Notification : Alarm>\n<\\Mode>"},
        {"a value can become empty", L"\t<Sim Code : 1234>\n", L"Sim Code", L"",
         L"\t<Sim Code : >\n"},
        {"a new mode key goes before the first notification section", mode, L"ModeSound",
         L"\\Windows\\a.wav",
         L"<Mode>\n\t<Sim Code : >\n\t<Mode Name : Normal>\n\t<ModeSound : "
         L"\\Windows\\a.wav>\n\t<Notification : "
         L"Reminders>\n\t\t<Options : 8>\n\t<Notification : Alarm>\n<\\Mode>"},
        {"a new global key goes before SwitchMode", global, L"WatchPhone", L"0",
         L"<Moxabell>\n\t<DefaultMode : 3>\n\t<WatchPhone : 0>\n\t<SwitchMode : -1>\n<\\Moxabell>"},
        {"a text with both markers gets the line twice",
         L"\t<Notification : A>\n\t<SwitchMode : -1>\n", L"K", L"v",
         L"\t<K : v>\n\t<Notification : A>\n\t<K : v>\n\t<SwitchMode : -1>\n"},
        {"a text with neither marker cannot take a new key", L"<Mode>\n\t<A : 1>\n<\\Mode>", L"B",
         L"2", L"<Mode>\n\t<A : 1>\n<\\Mode>"},
        {"an empty key changes nothing", global, L"", L"x", global},
        {"a line with > directly after the colon is left alone",
         L"\t<Key :>\n\t<SwitchMode : -1>\n", L"Key", L"x", L"\t<Key :>\n\t<SwitchMode : -1>\n"},
        {"a line without > is left alone", L"\t<SwitchMode : -1>\n\t<Key : v", L"Key", L"x",
         L"\t<SwitchMode : -1>\n\t<Key : v"},
        {"only the first occurrence changes", L"\t<A : 1>\n\t<A : 2>\n", L"A", L"9",
         L"\t<A : 9>\n\t<A : 2>\n"},
        {"% in a value is copied verbatim", L"\t<A : 1>\n", L"A", L"%s%d%%", L"\t<A : %s%d%%>\n"},
        {"a key is matched whole, not as the tail of another", global, L"Mode", L"7",
         L"<Moxabell>\n\t<DefaultMode : 3>\n\t<Mode : 7>\n\t<SwitchMode : -1>\n<\\Moxabell>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SettingsFile document = WithText(c.text);
        document.Update(c.key, c.value);
        // Comparing the whole text, not just the looked-up value, also catches damage to
        // neighbouring lines, tabs and line ends.
        EXPECT_EQ(document.Text(), c.expected);
    }
}

TEST(SettingsFileUpdate, HoldsTextsOfAnyLengthWhole) {
    // Far beyond what fits in a phone's fixed document: nothing is cut and no update is lost.
    std::wstring filler(60000, L'x');
    // The Notification line stands behind Big. The second Update can find its insertion point only
    // if the 60000 characters written before it were kept whole.
    SettingsFile document = WithText(L"<Mode>\n\t<Big : >\n\t<Notification : A>\n<\\Mode>");
    document.Update(L"Big", filler);
    document.Update(L"Added", L"1");
    EXPECT_EQ(document.Lookup(L"Big"), filler);
    EXPECT_EQ(document.Lookup(L"Added"), L"1");
}

// Load returns 1 when it has read some text and 0 otherwise, in which case the text is empty. The
// encoding is chosen by the first bytes: a byte-order mark means UTF-16 in that byte order,
// anything else is read in the device's code page.
TEST(SettingsFileLoad, ReadsEveryByteOfTheFile) {
    TempDevice device;
    struct Case {
        const char* rule;
        std::optional<std::string> bytes;  // nullopt: no file
        int result;
        std::wstring text;
    };
    // Strings with a NUL inside are given their length, because a plain literal would end at the
    // NUL: "\t<A : 1>\0\t<B : 2>" is 8 + 1 + 8 = 17 characters. In the UTF-16 cases the bytes AC
    // 20 form the unit 0x20AC, the euro sign, in little-endian order; the big-endian file holds
    // them as 20 AC.
    const Case cases[] = {
        {"a missing file does not load", std::nullopt, 0, L""},
        {"an empty file does not load", std::string(), 0, L""},
        {"CR LF line ends stay in memory", std::string("<Mode>\r\n\t<A : 1>\r\n<\\Mode>"), 1,
         L"<Mode>\r\n\t<A : 1>\r\n<\\Mode>"},
        {"bare LF line ends are read as they are", std::string("\t<A : 1>\n"), 1, L"\t<A : 1>\n"},
        {"a file without line ends is one line", std::string("\t<A : 1>\t<B : 2>"), 1,
         L"\t<A : 1>\t<B : 2>"},
        {"a NUL is an ordinary character", std::string("\t<A : 1>\0\t<B : 2>", 17), 1,
         std::wstring(L"\t<A : 1>\0\t<B : 2>", 17)},
        {"a file that starts with a NUL holds text all the same", std::string("\0\t<A : 1>", 9), 1,
         std::wstring(L"\0\t<A : 1>", 9)},
        {"a little-endian byte-order mark makes the file UTF-16",
         std::string("\xFF\xFE<\0\xAC\x20>\0", 8), 1, L"<\u20ac>"},
        {"so does a big-endian one", std::string("\xFE\xFF\0<\x20\xAC\0>", 8), 1, L"<\u20ac>"},
        {"a pair of surrogates is one character", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), 1,
         L"\U0001F600"},
        {"a byte-order mark alone is an empty file", std::string("\xFF\xFE"), 0, L""},
        {"a file of NUL bytes alone holds no text", std::string(16, '\0'), 0, L""},
        {"8-bit characters are read in the device's code page",
         std::string("\t<Price : 5\x80 \xe9t\xe9>"), 1, L"\t<Price : 5\u20ac \u00e9t\u00e9>"},
        {"binary noise loads as text without harm", std::string("\x01\xff\x7f<:>\x90\x81\x8d"), 1,
         L"\x01\u00ff\x7f<:>\x90\x81\x8d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // All cases share one path. Without the removal, a case with no bytes would load whatever
        // file was there before it.
        std::filesystem::remove(device.Host(kPath));
        if (c.bytes)
            WriteHostFile(device.Host(kPath), *c.bytes);
        SettingsFile document;
        EXPECT_EQ(document.Load(kPath), c.result);
        EXPECT_EQ(document.Text(), c.text);
        // The path is kept even when Load returns 0. Save depends on that to create a file that
        // did not exist at load time.
        EXPECT_EQ(document.Path(), kPath);
    }
}

// A folder's path gives the same outcome as a missing file: result 0 and no text.
TEST(SettingsFileLoad, AFolderIsNoFile) {
    TempDevice device;
    SettingsFile document;
    EXPECT_EQ(document.Load(L"\\My Documents"), 0);
    EXPECT_EQ(document.Text(), L"");
}

TEST(SettingsFileLoad, ReadsFiftyKilobytesAndLongPathsWhole) {
    TempDevice device;
    // The full path comes to 14 + 120 + 1 + 60 + 4 = 199 characters, so a short fixed path buffer
    // anywhere on the way would fail the load.
    std::wstring folder = L"\\My Documents\\" + std::wstring(120, L'f');
    std::wstring path = folder + L"\\" + std::wstring(60, L'n') + L".txt";
    std::string bytes = "<Mode>\r\n";
    // The size is tested before each line is added, so the loop ends with the first line that
    // reaches 51200 bytes. The first line, with Key0, takes 52 bytes: 9 up to the value, 40 for it
    // and 3 for > and CR LF.
    for (int i = 0; bytes.size() < 50 * 1024; ++i)
        bytes += "\t<Key" + std::to_string(i) + " : " + std::string(40, 'v') + ">\r\n";
    bytes += "\t<Last : end>\r\n<\\Mode>";
    WriteHostFile(device.Host(path), bytes);
    SettingsFile document;
    ASSERT_EQ(document.Load(path), 1);
    // The file is plain ASCII without a mark, so each byte becomes one character and the sizes
    // must agree, CRs included. The Last key sits at the very end, so finding it shows that the
    // tail was read too.
    EXPECT_EQ(document.Text().size(), bytes.size());
    EXPECT_EQ(document.Lookup(L"Last"), L"end");
}

// Save puts a CR before an LF only where none stands there yet. In "a\rb\r\r\nc\r" the LF already
// follows a CR, so nothing is added and the lone CRs stay; "a\n" would become "a\r\n".
TEST(SettingsFileSave, WritesCrLfOnceAndLeavesFilesAloneWhenEmpty) {
    using namespace std::string_literals;
    TempDevice device;
    struct Case {
        const char* rule;
        std::wstring text;
        // Written before the document is loaded, so each save meets an existing file that it must
        // replace, or in the last case leave alone.
        std::string before;  // the file's content before the save
        std::string after;
    };
    const Case cases[] = {
        {"CR LF in memory is written once as CR LF", L"<A>\r\n\t<B : 1>\r\n<\\A>", "old",
         "<A>\r\n\t<B : 1>\r\n<\\A>"},
        {"LF in memory is written as CR LF", L"<A>\n\t<B : 1>\n<\\A>", "old",
         "<A>\r\n\t<B : 1>\r\n<\\A>"},
        {"a lone CR is kept", L"a\rb\r\r\nc\r", "old", "a\rb\r\r\nc\r"},
        {"a NUL is written as it stands", std::wstring(L"\t<A : 1>\0\n", 10), "old",
         std::string("\t<A : 1>\0\r\n", 11)},
        {"% is written verbatim", L"\t<A : 100%s%d>\n", "old", "\t<A : 100%s%d>\r\n"},
        {"characters are written in the device's code page", L"\t<A : \u20ac\u00e9>", "old",
         "\t<A : \x80\xe9>"},
        {"a character the code page lacks becomes ?", L"\t<A : \u4e2d>", "old", "\t<A : ?>"},
        // The file holds a NUL: a std::string literal keeps what follows it.
        {"an empty document leaves the file byte for byte", L"", "keep\r\n\0me"s, "keep\r\n\0me"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        WriteHostFile(device.Host(kPath), c.before);
        SettingsFile document;
        // Load is needed for the path that Save writes to; the text it reads is replaced on the
        // next line.
        document.Load(kPath);
        document.Text() = c.text;
        // An empty text makes Save return false and touch nothing. A document that was released or
        // failed to load therefore cannot wipe the file it names.
        EXPECT_EQ(document.Save(), !c.text.empty()) << "only a text is written";
        EXPECT_EQ(ReadHostFile(device.Host(kPath)), c.after);
        // The CRs are added on the way to the file only. If Save changed the text in memory, the
        // caller's next Update or comparison would meet different line ends.
        EXPECT_EQ(document.Text(), c.text) << "the text stays in memory after saving";
    }
}

// Follows one document from a failed load through two saves and a release, then reads the result
// with a second document, so nothing held in memory can stand in for the file.
TEST(SettingsFileSave, RoundTripsEveryRuleOfTheText) {
    TempDevice device;
    SettingsFile document;
    EXPECT_EQ(document.Load(kPath), 0);
    // A document whose load failed can be filled and saved: the file is created.
    document.Text() =
        L"<Mode>\n\t<Ring Tone : mystic >\n\t<Sim Code : >\n\t<Name : 50% <b>\n<\\Mode>";
    EXPECT_TRUE(document.Save());
    // The second save goes to a file that now exists, and its text is the one kept in memory since
    // the first save.
    document.Update(L"Sim Code", L"1234");
    EXPECT_TRUE(document.Save());
    document.Release();
    EXPECT_EQ(document.Text(), L"");

    SettingsFile again;
    ASSERT_EQ(again.Load(kPath), 1);
    // The text was set with bare LF but comes back with CR LF: Save adds the CRs and Load does not
    // take them out again.
    EXPECT_EQ(again.Text(),
              L"<Mode>\r\n\t<Ring Tone : mystic >\r\n\t<Sim Code : 1234>\r\n\t<Name : 50% "
              L"<b>\r\n<\\Mode>");
    EXPECT_EQ(again.Lookup(L"Ring Tone"), L"mystic ");
    // The line is "<Name : 50% <b>": the value ends at its first >, so the < before the b belongs
    // to it and the > does not.
    EXPECT_EQ(again.Lookup(L"Name"), L"50% <b");
}

// The files other programs left behind: each survives any number of saves byte for byte, apart
// from the value that was changed.
TEST(SettingsFileSave, KeepsEveryByteOfTheFileApartFromTheEditedValue) {
    TempDevice device;
    // Writes each 16-bit unit as two bytes in the chosen order and does not look at surrogates, so
    // pairs and lone halves go out as given. The caller must pass the mark that fits the order.
    auto utf16 = [](std::string_view mark, std::u16string_view text, bool big) {
        std::string bytes(mark);
        for (char16_t unit : text) {
            char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += big ? high : low;
            bytes += big ? low : high;
        }
        return bytes;
    };
    // The name mixes a letter the code page has, one it lacks and a surrogate pair. Writing this
    // file back in 8 bits would turn at least the second into ?, so Save must keep the encoding
    // found by Load.
    const std::u16string text =
        u"<Moxabell>\r\n\t<DefaultMode : 3>\r\n\t<Name : \u00e9\u4e2d\U0001F600>\r\n"
        u"\t<SwitchMode : -1>\r\n<\\Moxabell>\r\n";
    const std::u16string edited =
        u"<Moxabell>\r\n\t<DefaultMode : 4>\r\n\t<Name : \u00e9\u4e2d\U0001F600>\r\n"
        u"\t<SwitchMode : -1>\r\n<\\Moxabell>\r\n";
    const std::u16string lone = u"\t<DefaultMode : 3>\r\n\t<Odd : \xD800x\xDC00>\r\n";
    const std::u16string loneEdited = u"\t<DefaultMode : 4>\r\n\t<Odd : \xD800x\xDC00>\r\n";
    struct Case {
        const char* rule;
        std::string before;
        // An empty string means that the expected bytes are worked out from before, by changing
        // the first 3 to a 4.
        std::string after;  // DefaultMode set to 4
    };
    const Case cases[] = {
        {"a stray NUL after the fourth line",
         std::string("<Moxabell>\r\n\t<DefaultMode : 3>\r\n\t<A : 1>\r\n\t<B : 2>\r\n") + '\0' +
             "\t<C : 3>\r\n\t<SwitchMode : -1>\r\n<\\Moxabell>\r\n",
         std::string("<Moxabell>\r\n\t<DefaultMode : 4>\r\n\t<A : 1>\r\n\t<B : 2>\r\n") + '\0' +
             "\t<C : 3>\r\n\t<SwitchMode : -1>\r\n<\\Moxabell>\r\n"},
        {"UTF-16, little-endian", utf16("\xFF\xFE", text, false), utf16("\xFF\xFE", edited, false)},
        {"UTF-16, big-endian", utf16("\xFE\xFF", text, true), utf16("\xFE\xFF", edited, true)},
        {"UTF-16 with lone surrogates and an odd last byte", utf16("\xFF\xFE", lone, false) + "!",
         utf16("\xFF\xFE", loneEdited, false) + "!"},
        {"every 8-bit byte",
         "\t<DefaultMode : 3>" +
             [] {
                 std::string all;
                 // LF and CR become blanks because Save would turn a bare LF into CR LF, and the
                 // bytes would then rightly differ. Zero is left out here; the stray NUL case
                 // covers it.
                 for (int b = 1; b < 256; ++b)
                     all += static_cast<char>(b == '\n' || b == '\r' ? ' ' : b);
                 return all;
             }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        WriteHostFile(device.Host(kPath), c.before);
        std::string expected = c.after;
        if (expected.empty()) {
            expected = c.before;
            // The first 3 is the value of DefaultMode, which opens the text; the 3 in the run of
            // all bytes comes later.
            expected[expected.find('3')] = '4';
        }
        // Each round loads the file that the round before it saved. A conversion that adds or
        // loses a little on each pass would show up in the second or third round even if the first
        // looked right.
        for (int save = 0; save < 3; ++save) {
            SettingsFile document;
            ASSERT_EQ(document.Load(kPath), 1);
            // Only the first round finds the old value. Later rounds write 4 over 4, and such a
            // save must leave the bytes unchanged as well.
            EXPECT_EQ(document.Lookup(L"DefaultMode"), save == 0 ? L"3" : L"4");
            document.Update(L"DefaultMode", L"4");
            ASSERT_TRUE(document.Save());
            document.Release();
            EXPECT_EQ(ReadHostFile(device.Host(kPath)), expected) << "after save " << save + 1;
        }
    }
}

// The parent folder is missing, so Load fails but still sets the path. Save then reports false and
// must not create the folder in order to succeed.
TEST(SettingsFileSave, AFileThatCannotBeWrittenIsSkippedQuietly) {
    TempDevice device;
    SettingsFile document;
    document.Load(L"\\No Such Folder\\Settings.txt");
    document.Text() = L"\t<A : 1>";
    EXPECT_FALSE(document.Save()) << "the caller learns that nothing was written";
    EXPECT_FALSE(std::filesystem::exists(device.Host(L"\\No Such Folder")));
}

TEST(SettingsFileSave, AFailedSaveThatIsPassedOnSaysWhyAndNamesTheFile) {
    TempDevice device;
    struct Case {
        std::wstring path;
        std::wstring text;
        std::string reason;  // "" when the file is written
    };
    const Case cases[] = {
        {kPath, L"\t<A : 1>", ""},
        {kPath, L"", "nothing to write into \\My Documents\\Settings.txt"},
        {L"\\No Such Folder\\Settings.txt", L"\t<A : 1>",
         "cannot write \\No Such Folder\\Settings.txt"},
    };
    for (const Case& c : cases) {
        SettingsFile document;
        document.Load(c.path);
        document.Text() = c.text;
        const platform::Status saved = SaveSettings(document);
        EXPECT_EQ(saved.ok(), c.reason.empty()) << c.reason;
        if (!saved.ok()) {
            EXPECT_EQ(saved.message(), c.reason);
        }
    }
}

TEST(SettingsFileSave, TellsItsCallerWhenAFolderCannotBeWritten) {
    TempDevice device;
    const std::filesystem::path folder = device.Host(L"\\My Documents");
    struct Case {
        const char* rule;
        const wchar_t* path;
        bool readOnly;  // the folder
    };
    const Case cases[] = {
        {"a file in a read-only folder keeps its content", L"\\My Documents\\Settings.txt", true},
        {"a new file is not made in a read-only folder", L"\\My Documents\\New.txt", true},
        {"a folder in the file's place stays a folder", L"\\My Documents\\Folder", false},
    };
    // Made once for all cases: it is the target of the third case, and no save may replace it with
    // a file.
    std::filesystem::create_directories(folder / "Folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Restores the starting state in each round, because the last Save of a read-only case
        // succeeds: the first case overwrites Settings.txt and the second creates New.txt.
        WriteHostFile(folder / "Settings.txt", "old");
        std::filesystem::remove(folder / "New.txt");
        SettingsFile document;
        document.Load(c.path);
        document.Text() = L"\t<A : 1>";
        {
            // The optional makes the folder read-only just for the cases that ask for it. Leaving
            // the block ends that state before the checks below and before the second Save, which
            // needs a writable folder.
            std::optional<mxbtest::ReadOnlyFolder> readOnly;
            if (c.readOnly)
                readOnly.emplace(folder);
            EXPECT_FALSE(document.Save());
        }
        EXPECT_EQ(ReadHostFile(folder / "Settings.txt"), "old");
        EXPECT_FALSE(std::filesystem::exists(folder / "New.txt"));
        EXPECT_TRUE(std::filesystem::is_directory(folder / "Folder"));
        // Save stands first so that it runs in each case. It must succeed where only the read-only
        // state was in the way; the case with a folder in the file's place may fail again.
        EXPECT_TRUE(document.Save() || !c.readOnly)
            << "the same document is written once it can be";
    }
}

// One thread saves while another reads the same file. Each read must give the complete old or the
// complete new text, so Save has to put the new content in place in one step rather than empty the
// file and refill it.
TEST(SettingsFileSave, AReaderNeverSeesAShortenedFile) {
    TempDevice device;
    const std::wstring longText = L"<Mode>\n" + std::wstring(20000, L'l') + L"\n<\\Mode>";
    const std::wstring shortText = L"<Mode>\n\t<A : 1>\n<\\Mode>";
    const std::string longBytes = "<Mode>\r\n" + std::string(20000, 'l') + "\r\n<\\Mode>";
    const std::string shortBytes = "<Mode>\r\n\t<A : 1>\r\n<\\Mode>";
    SettingsFile document;
    document.Load(kPath);
    document.Text() = longText;
    // This save comes before the reader starts, so that its first read already finds one of the
    // two expected contents.
    ASSERT_TRUE(document.Save());

    // The reader reads the host file as any other process would, without the platform.
    std::atomic<bool> done{false};
    // torn and reads are plain variables: only the reader touches them while it runs, and the test
    // looks at them after join. Only done is shared during the run, hence the atomic.
    std::vector<std::string> torn;
    int reads = 0;
    std::thread reader([&] {
        std::filesystem::path file = device.Host(kPath);
        while (!done) {
            std::string seen = ReadHostFile(file);
            ++reads;
            // Any content other than the two full ones counts as torn, an empty one included. Five
            // samples of 40 bytes are enough to tell what went wrong without flooding the report.
            if (seen != longBytes && seen != shortBytes && torn.size() < 5)
                torn.push_back(seen.substr(0, 40));
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Round 0 writes the short text over the long one already on disk, and the rounds then
        // alternate, so each save changes the file's length and a partial state would be visible.
        document.Text() = i % 2 ? longText : shortText;
        ASSERT_TRUE(document.Save());
    }
    // Must be set before join, or the reader would loop on and join would not return.
    done = true;
    reader.join();
    // Without at least one read, an empty torn list would prove nothing.
    EXPECT_GT(reads, 0);
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(torn.empty()) << torn.size() << " reads saw a partial file, the first: \""
                              << torn.front() << "\"";
}

TEST(SettingsFileKeeps, ACharacterOutsideTheCodePageOnlyInUtf16) {
    TempDevice device;
    struct Case {
        const char* why;
        std::string file;
        std::wstring value;
        bool keeps;
    };
    const Case cases[] = {
        {"8-bit text, plain letters", "<Mode>\r\n", L"Quiet 100%", true},
        {"8-bit text, letters of the code page", "<Mode>\r\n", L"R\u00e9union \u20ac", true},
        {"8-bit text, an emoji", "<Mode>\r\n", L"Quiet \U0001F600", false},
        {"8-bit text, another script", "<Mode>\r\n", L"\u9759\u304b", false},
        {"no file yet: 8-bit text", "", L"\u9759", false},
        {"UTF-16, an emoji", std::string("\xFF\xFE<\0", 4), L"Quiet \U0001F600", true},
        {"UTF-16, another script", std::string("\xFE\xFF\0<", 4), L"\u9759\u304b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::remove(device.Host(kPath));
        if (!c.file.empty())
            WriteHostFile(device.Host(kPath), c.file);
        SettingsFile document;
        document.Load(kPath);
        EXPECT_EQ(document.Keeps(c.value), c.keeps);
    }
}

// The count goes by the bare text "<Notification", not by parsed lines. That is why the marker
// counts inside a value and without a closing >, while "<Notificatio" gives 0.
TEST(SettingsFileCount, CountsEveryNotificationMarker) {
    struct Case {
        const char* rule;
        std::wstring text;
        int expected;
    };
    const Case cases[] = {
        {"no sections", L"<Mode>\n\t<A : 1>\n<\\Mode>", 0},
        {"one per section", L"\t<Notification : A>\n\t<Notification : B>\n\t<Notification : C>\n",
         3},
        {"the marker inside a value counts too", L"\t<Name : <Notification>\n", 1},
        {"markers that touch are counted each", L"<Notification<Notification", 2},
        {"a cut marker does not count", L"<Notificatio", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(WithText(c.text).CountNotifications(), c.expected);
    }
}

}  // namespace
