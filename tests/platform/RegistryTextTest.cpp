// The registry as text: value lines, REGEDIT4 export and import, the data of `reg set`, and the
// export of a new standard device against its golden file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/registry/RegistryText.h"
#include "platform/storage/Journal.h"
#include "support/Golden.h"
#include "support/TempDevice.h"

namespace {

using platform::RegDwordData;
using platform::RegMultiSzData;
using platform::RegSzData;
using platform::RegValue;

// Unwraps the parse result unchecked, so it is just for paths written out in a test. Both root
// spellings used here, HKCU and HKEY_CURRENT_USER, parse.
platform::RegKeyPath KeyPath(const wchar_t* text) {
    return platform::ParseRegistryPath(text).value();
}

// Without a key the whole registry is exported. A failure is recorded with EXPECT, because ASSERT
// cannot be used in a function that returns a value. The caller then goes on with an empty text.
std::string Export(platform::Device& device, const wchar_t* key = L"") {
    auto text = platform::ExportRegistry(device, key);
    EXPECT_TRUE(text) << text.message();
    return text ? text.value() : std::string();
}

TEST(RegistryText, ValueLines) {
    // The byte lists count on a wchar_t of four bytes. The REG_MULTI_SZ holding "a" is therefore
    // twelve bytes: the letter, the NUL that ends it and the NUL that ends the list. A REG_SZ is
    // written in quotes only when it ends with a NUL and fits on one line; otherwise it becomes
    // hex(1), so that no byte is lost.
    struct Case {
        RegValue value;
        // The line comes without a line break.
        const char* line;
    } cases[] = {
        {{L"Volume", REG_DWORD, RegDwordData(0x66666666)}, "\"Volume\"=dword:66666666"},
        {{L"", REG_SZ, RegSzData(L"Reminders")}, "@=\"Reminders\""},
        {{L"Name", REG_SZ, RegSzData(L"a \\ b \"c\"")}, "\"Name\"=\"a \\\\ b \\\"c\\\"\""},
        {{L"Say \"x\"", REG_DWORD, RegDwordData(1)}, "\"Say \\\"x\\\"\"=dword:00000001"},
        {{L"Bytes", REG_BINARY, {0x00, 0xAB, 0x10}}, "\"Bytes\"=hex:00,ab,10"},
        {{L"None", REG_BINARY, {}}, "\"None\"=hex:"},
        {{L"List", REG_MULTI_SZ, RegMultiSzData({L"a"})},
         "\"List\"=hex(7):61,00,00,00,00,00,00,00,00,00,00,00"},
        // Data that is not what its type promises keeps its bytes.
        {{L"NoNul", REG_SZ, {'a', 0, 0, 0}}, "\"NoNul\"=hex(1):61,00,00,00"},
        {{L"Lines", REG_SZ, RegSzData(L"a\nb")},
         "\"Lines\"=hex(1):61,00,00,00,0a,00,00,00,62,00,00,00,00,00,00,00"},
        {{L"Short", REG_DWORD, {1, 2}}, "\"Short\"=hex(4):01,02"},
        {{L"Expand", REG_EXPAND_SZ, {0x41, 0, 0, 0}}, "\"Expand\"=hex(2):41,00,00,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::FormatRegValue(c.value), c.line);
    }
}

TEST(RegistryText, AnExportReadsBackToTheSameRegistry) {
    std::string exported;
    {
        // The block ends the first device before the second is made, so only the text passes from
        // one to the other.
        mxbtest::TempDevice device;
        auto& d = device.Device();
        auto key = KeyPath(L"HKCU\\Round\\Trip");
        // These values strain the format: the default value with its empty name, quotes and
        // backslashes in names and data, characters beyond ASCII, the largest DWORD and a long
        // byte list. "Odd" is a REG_SZ of three bytes, which is not even one whole character, so
        // it has to travel as hex.
        for (const RegValue& v : std::vector<RegValue>{
                 {L"", REG_SZ, RegSzData(L"default")},
                 {L"Text", REG_SZ, RegSzData(L"\\Windows\\Rings\\Classic Ring.wav")},
                 {L"Quote\"d", REG_SZ, RegSzData(L"\"\\\"")},
                 {L"Wide", REG_SZ, RegSzData(L"\u00e9\u20ac\u4e2d")},
                 {L"Number", REG_DWORD, RegDwordData(0xFFFFFFFF)},
                 {L"Bytes", REG_BINARY, std::vector<BYTE>(100, 0x5A)},
                 {L"List", REG_MULTI_SZ, RegMultiSzData({L"one", L"two"})},
                 {L"Odd", REG_SZ, {1, 2, 3}},
             })
            ASSERT_TRUE(platform::PutRegistryValue(d, key, v));
        // A key without values has to appear in the export as a bare key line, or the import could
        // not make it again.
        ASSERT_TRUE(platform::PutRegistryKey(d, KeyPath(L"HKLM\\Empty\\Key")));
        exported = Export(d);
    }
    mxbtest::TempDevice fresh;
    auto& d = fresh.Device();
    // A new device already has keys of its own. They are deleted first, because otherwise the
    // final comparison would pass even if the import had skipped them. Each delete takes the whole
    // tree under the key.
    ASSERT_TRUE(platform::DeleteRegistryKey(d, KeyPath(L"HKCU\\ControlPanel")));
    ASSERT_TRUE(platform::DeleteRegistryKey(d, KeyPath(L"HKCU\\System")));
    ASSERT_TRUE(platform::DeleteRegistryKey(d, KeyPath(L"HKCU\\Software")));
    ASSERT_TRUE(platform::DeleteRegistryKey(d, KeyPath(L"HKLM\\System")));
    platform::Status imported = platform::ImportRegistry(d, exported);
    ASSERT_TRUE(imported) << imported.message();
    // Comparing the two texts also checks the order of keys and values, not only their contents.
    EXPECT_EQ(Export(d), exported);
    // The journal is read from its start, so this covers the four deletes as well as the import.
    EXPECT_TRUE(platform::ReadJournal(0).empty()) << "an import is the device's own change";
}

TEST(RegistryText, ImportReadsWhatOtherWritersWrite) {
    mxbtest::TempDevice device;
    auto& d = device.Device();
    // The value sits one level below the key that the text deletes, which shows that [-key]
    // removes subkeys too.
    ASSERT_TRUE(platform::PutRegistryValue(d, KeyPath(L"HKCU\\Old\\Below"),
                                           {L"x", REG_DWORD, RegDwordData(1)}));
    ASSERT_TRUE(platform::PutRegistryValue(d, KeyPath(L"HKCU\\Keep"),
                                           {L"Drop", REG_DWORD, RegDwordData(1)}));
    // One text gathers the variations: a byte order mark, CRLF line ends, a comment, a byte list
    // continued after a backslash, blanks around the equals sign and a dword of fewer than eight
    // digits. Deleting a key or value that does not exist is no error. In the first literal the R
    // ends the escape \xBF; a hex digit in its place would be read as part of the escape.
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\r\n"
        "\r\n"
        "; a comment line\r\n"
        "[HKEY_CURRENT_USER\\New\\Deep]\r\n"
        "\"Bytes\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "@=\"default\"\r\n"
        "\"Spaced\" = dword:1f\r\n"
        "[-HKEY_CURRENT_USER\\Old]\r\n"
        "[-HKEY_CURRENT_USER\\NeverWas]\r\n"
        "[HKCU\\Keep]\r\n"
        "\"Drop\"=-\r\n"
        "\"NotThere\"=-\r\n";
    platform::Status imported = platform::ImportRegistry(d, text);
    ASSERT_TRUE(imported) << imported.message();
    // New is listed although the text names only New\Deep, since making a key makes its parents.
    // The values keep the order of the text, with the default value in the middle, and 1f is
    // written back as 0000001f.
    EXPECT_EQ(Export(d, L"HKEY_CURRENT_USER\\New"),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\New]\n\n[HKEY_CURRENT_USER\\New\\Deep]\n\"Bytes\"="
              "hex:01,02,03,04\n"
              "@=\"default\"\n\"Spaced\"=dword:0000001f\n\n");
    // A deleted key makes the read fail, while a key that has merely lost its last value reads as
    // an empty list, as Keep does below.
    EXPECT_FALSE(platform::RegistryValues(d, KeyPath(L"HKCU\\Old")));
    auto kept = platform::RegistryValues(d, KeyPath(L"HKCU\\Keep"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->empty());
}

TEST(RegistryText, ABadImportChangesNothingAndNamesItsLine) {
    mxbtest::TempDevice device;
    auto& d = device.Device();
    const std::string before = Export(d);
    using namespace std::string_literals;
    struct Case {
        // A std::string, because the last two texts contain a NUL. Their s suffix keeps the full
        // length, where a plain literal would be cut off at the NUL.
        std::string text;
        const char* error;  // a part of the message
    } cases[] = {
        {"[HKEY_CURRENT_USER\\A]\n", "line 1: a REGEDIT4 text starts"},
        {"", "not a REGEDIT4 text"},
        {"REGEDIT4\n\"x\"=dword:1\n", "line 2: a value comes before any key"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:123456789\n",
         "line 3: dword: needs 1 to 8 hex digits"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:12g\n",
         "line 3: \"12g\" is not a hex number"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:1,02\n", "line 3: \"1\" is not a byte"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\n",
         "line 3: a byte list ends with a comma"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\\n\"\n",
         "line 3: only \\\\ and \\\" may follow"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"open\n",
         "line 3: a quoted text has no closing quote"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\" b\n",
         "line 3: unexpected text after a quoted value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=word:1\n", "line 3: the data is none of"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\nx=dword:1\n", "line 3: neither a [key] nor"},
        {"REGEDIT4\n[HKEY_USERS\\A]\n", "line 2: \"HKEY_USERS\\A\" does not start with"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A\n", "line 2: a key line ends with ]"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex(z):01\n",
         "line 3: \"z\" is not a hex number"},
        // No call can name such a key or value again: its name would end at the NUL.
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n[HKEY_CURRENT_USER\\A\\B\0C]\n"s,
         "line 3: a key name cannot hold a NUL character"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\0y\"=dword:1\n"s,
         "line 3: a value name cannot hold a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text begins with good lines, so a half-done import would show.
        std::string text = c.text;
        platform::Status imported = platform::ImportRegistry(d, text);
        // Stops the test at the first text that is wrongly accepted, because the registry would
        // then no longer match the state the later checks start from.
        ASSERT_FALSE(imported);
        EXPECT_NE(imported.message().find(c.error), std::string::npos) << imported.message();
    }
    platform::Status late = platform::ImportRegistry(
        d,
        "REGEDIT4\n[HKEY_CURRENT_USER\\Made]\n\"ok\"=dword:1\n[HKEY_CURRENT_USER\\Made\\\\Bad]\n");
    ASSERT_FALSE(late);
    // Compared once at the end, this covers the texts of the loop as well.
    EXPECT_EQ(Export(d), before) << "nothing of a failed import stays";
}

TEST(RegistryText, OneKeysValuesAsRegLines) {
    mxbtest::TempDevice device;
    auto& d = device.Device();
    // With nullopt the values of the key are all returned, one per line, without a header or key
    // line. They are not sorted by name.
    auto text =
        platform::RegistryValueText(d, L"HKEY_CURRENT_USER\\ControlPanel\\Volume", std::nullopt);
    ASSERT_TRUE(text) << text.message();
    EXPECT_EQ(text.value(),
              "\"Volume\"=dword:cccccccc\n\"Mute\"=dword:00000007\n\"Screen\"=dword:00000001\n"
              "\"Key\"=dword:00000001\n\"Ringer\"=dword:cccccccc\n");
    // The name is matched without regard to case, and the answer shows the stored spelling, Mute.
    auto one = platform::RegistryValueText(d, L"HKCU\\ControlPanel\\Volume", std::wstring(L"mute"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one.value(), "\"Mute\"=dword:00000007\n");
    auto missing =
        platform::RegistryValueText(d, L"HKCU\\ControlPanel\\Volume", std::wstring(L"Nope"));
    ASSERT_FALSE(missing);
    // The message spells the root out in full although the call used HKCU, but repeats the value
    // name as it was typed.
    EXPECT_EQ(missing.message(), "no value Nope in HKEY_CURRENT_USER\\ControlPanel\\Volume");
    auto noKey = platform::RegistryValueText(d, L"HKCU\\Nowhere", std::nullopt);
    ASSERT_FALSE(noKey);
    EXPECT_EQ(noKey.message(), "no key HKEY_CURRENT_USER\\Nowhere");
}

TEST(RegistryText, DataAsAPersonTypesIt) {
    struct Case {
        const char* typed;
        // When false, type and data are not compared.
        bool ok;
        DWORD type;
        // The sz: form adds the closing NUL itself, while hex(7) takes the bytes exactly as typed:
        // eight here, without the second NUL that RegMultiSzData would append.
        std::vector<BYTE> data;
    } cases[] = {
        {"dword:66666666", true, REG_DWORD, RegDwordData(0x66666666)},
        {"dword:0x1F", true, REG_DWORD, RegDwordData(0x1F)},
        {"sz:mystic ", true, REG_SZ, RegSzData(L"mystic ")},  // stored with its NUL, blank kept
        {"sz:", true, REG_SZ, RegSzData(L"")},
        {"hex:01,ff", true, REG_BINARY, {0x01, 0xFF}},
        {"hex(7):61,00,00,00,00,00,00,00", true, REG_MULTI_SZ, {0x61, 0, 0, 0, 0, 0, 0, 0}},
        {"dword:", false, 0, {}},           // no digits
        {"dword:123456789", false, 0, {}},  // more than a DWORD
        {"text:abc", false, 0, {}},         // no such type
        {"hex:zz", false, 0, {}},           // not hex
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto value = platform::ParseValueSpec(L"Name", c.typed);
        ASSERT_EQ(value.ok(), c.ok) << (value ? "" : value.message());
        // A refused text yields no value, so the fields below must not be read.
        if (!c.ok)
            continue;
        EXPECT_EQ(value->name, L"Name");
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
}

TEST(RegistryText, ANewStandardDeviceExportsAsItsGoldenFile) {
    mxbtest::TempDevice device;
    // The golden file is found through __FILE__, so the source tree must still be reachable under
    // the path used at compile time when the test runs.
    EXPECT_TRUE(mxbtest::MatchesGolden(
        Export(device.Device()),
        std::filesystem::path(__FILE__).parent_path() / "golden" / "standard-profile.reg"));
}

}  // namespace
