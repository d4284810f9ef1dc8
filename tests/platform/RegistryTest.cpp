// The device registry through the platform's own functions: keys, values, sizes, enumeration,
// the journal of writes, and writers in several processes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/storage/Database.h"
#include "platform/storage/Journal.h"
#include "support/ChildTask.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::JournalSince;

using platform::RegDwordData;
using platform::RegMultiSzData;
using platform::RegSzData;

// A key made (with its parents) for the test, closed at the end.
class Key {
  public:
    // Uses EXPECT because the fatal ASSERT form returns from the function and does not compile in
    // a constructor. After a failure the test goes on, and later calls report the unusable key.
    Key(HKEY root, const wchar_t* path) {
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key_, nullptr),
                  ERROR_SUCCESS)
            << "creating";
    }
    ~Key() { RegCloseKey(key_); }
    // Lets a Key stand where a handle is expected. The object still owns the handle, so callers
    // must not close it or keep it longer than the object.
    operator HKEY() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

// Passes the exact byte count of the vector, so a test decides for itself whether a text carries
// its NUL. An empty vector writes a value of no bytes.
LONG Set(HKEY key, const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

TEST(Registry, OpenNeverCreatesAndFindsKeysWithoutRegardToCase) {
    mxbtest::TempDevice device;
    // Starts as something other than null, so the check below proves that a failed open clears the
    // handle.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\Made\\Here", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Made", 0, 0, &key), ERROR_FILE_NOT_FOUND)
        << "no parent was made";

    DWORD disposition = 0;
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"\\Made\\Here", 0, nullptr, 0, 0, nullptr, &made,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // The full path carries the long root name and has lost the leading backslash of the request.
    EXPECT_EQ(platform::RegistryKeyPath(made), L"HKEY_CURRENT_USER\\Made\\Here");
    RegCloseKey(made);

    struct Case {
        const wchar_t* path;
        const char* why;
    } cases[] = {
        {L"\\Made\\Here", "with a leading backslash"},
        {L"Made\\Here", "without one"},
        {L"\\MADE\\here", "in other letters: the names as first written stay"},
        {L"Made\\Here\\", "with a trailing backslash"},
    };
    // Different spellings must lead to one key, whose path is always reported as it was first
    // written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        HKEY opened = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, c.path, 0, KEY_READ, &opened), ERROR_SUCCESS);
        EXPECT_EQ(platform::RegistryKeyPath(opened), L"HKEY_CURRENT_USER\\Made\\Here");
        EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    }
    // Creating with other letters opens the existing key and does not rename it.
    HKEY twice = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"made\\HERE", 0, nullptr, 0, 0, nullptr, &twice,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(platform::RegistryKeyPath(twice), L"HKEY_CURRENT_USER\\Made\\Here");
    RegCloseKey(twice);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Made", 0, 0, &other), ERROR_FILE_NOT_FOUND)
        << "roots are apart";
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Made\\\\Here", 0, 0, &other), ERROR_FILE_NOT_FOUND)
        << "an empty name between backslashes names no key";
}

TEST(Registry, ValuesKeepTheirTypeAndTheBytesAsGiven) {
    mxbtest::TempDevice device;
    Key key(HKEY_CURRENT_USER, L"Values");
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {L"Number", REG_DWORD, RegDwordData(0x66666666)},
        {L"Text", REG_SZ, RegSzData(L"v3w3apw3r")},  // with its terminating NUL
        {L"Unterminated", REG_SZ, {'a', 0, 0, 0}},   // exactly as the caller counted
        {L"Bytes", REG_BINARY, {0x00, 0xFF, 0x10}},
        {L"List", REG_MULTI_SZ, RegMultiSzData({L"one", L"two"})},
        {L"Empty", REG_BINARY, {}},
        {L"", REG_SZ, RegSzData(L"Reminders")},  // the default value
    };
    // All values are written before the first is read, so a write that disturbed another value
    // would show.
    for (const auto& c : cases)
        ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.name));
        DWORD type = 0, size = 0;
        // A first call without a buffer asks for the type and size; the second one below fetches
        // the bytes.
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.data.size());
        // The 4 spare bytes keep the buffer pointer valid for the empty value too. The stated size
        // remains the exact one, and the spare bytes are dropped before comparing.
        std::vector<BYTE> read(size + 4, 0xEE);
        EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, nullptr, read.data(), &size),
                  ERROR_SUCCESS);
        read.resize(size);
        EXPECT_EQ(read, c.data);
    }
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS)
        << "a null name is the default value";
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
}

TEST(Registry, QuerySizesFollowThePlatform) {
    mxbtest::TempDevice device;
    Key key(HKEY_CURRENT_USER, L"Sizes");
    ASSERT_EQ(Set(key, L"Text", REG_SZ, RegSzData(L"abc")), ERROR_SUCCESS);
    // Three letters and the NUL, counted in bytes because the query works in bytes, not
    // characters.
    const DWORD needed = 4 * sizeof(wchar_t);
    struct Case {
        const char* why;
        bool withBuffer;
        bool withSize;
        DWORD given;
        LONG result;
        DWORD sizeAfter;
    } cases[] = {
        {"no buffer: the size", false, true, 0, ERROR_SUCCESS, needed},
        {"a buffer one byte short", true, true, needed - 1, ERROR_MORE_DATA, needed},
        {"a buffer that fits exactly", true, true, needed, ERROR_SUCCESS, needed},
        {"a larger buffer: the size used", true, true, needed + 8, ERROR_SUCCESS, needed},
        {"a buffer without its size is a fault of the caller", true, false, 0,
         ERROR_INVALID_PARAMETER, 0},
    };
    // The size goes in as the room available and comes out as the size of the value, also when the
    // buffer was too short. One byte less than needed gives ERROR_MORE_DATA, and the caller can
    // repeat the call with the returned size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<BYTE> buffer(64, 0);
        DWORD size = c.given;
        EXPECT_EQ(
            RegQueryValueExW(key, L"Text", nullptr, nullptr, c.withBuffer ? buffer.data() : nullptr,
                             c.withSize ? &size : nullptr),
            c.result);
        // Without a size pointer there is nothing to read back.
        if (c.withSize) {
            EXPECT_EQ(size, c.sizeAfter);
        }
    }
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST(Registry, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    mxbtest::TempDevice device;
    Key key(HKEY_CURRENT_USER, L"Names");
    ASSERT_EQ(Set(key, L"BrightNess", REG_DWORD, RegDwordData(5)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, L"Other", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
    // Writes to the value made first, not to a third one: the data changes, while the name and the
    // position stay.
    ASSERT_EQ(Set(key, L"BRIGHTNESS", REG_DWORD, RegDwordData(8)), ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueExW(key, L"brightness", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 8u);

    // Enumeration: first-written order, first spelling; a rewrite keeps the value's place.
    wchar_t name[32];
    // The length goes in as the room in characters with the NUL, and comes out as 10 for
    // "BrightNess", without it.
    DWORD length = 32;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), L"BrightNess");
    EXPECT_EQ(length, 10u);
    // Must be set again before each call, since the call before left the length of its name there.
    length = 32;
    ASSERT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), L"Other");
    length = 32;
    // Two values have the numbers 0 and 1; number 2 is past the end and shows that no third one
    // was made.
    EXPECT_EQ(RegEnumValueW(key, 2, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST(Registry, SubkeysEnumerateInCreationOrder) {
    mxbtest::TempDevice device;
    Key parent(HKEY_CURRENT_USER, L"Kinds");
    // The object ends with each pass, so the handle is closed while the key itself remains.
    for (const wchar_t* name : {L"Zulu", L"alpha", L"Mike"})
        Key child(parent, name);
    // Lies one level further down and must appear neither in the list nor in the counts of the
    // parent.
    Key grandchild(HKEY_CURRENT_USER, L"Kinds\\alpha\\Deeper");
    ASSERT_EQ(Set(parent, L"LongerValueName", REG_BINARY, std::vector<BYTE>(40, 1)), ERROR_SUCCESS);

    std::vector<std::wstring> names;
    // Has no upper bound of its own: the only regular way out is the result that says there are no
    // more items.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        LONG rc = RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        // Compares the reported length with the text itself, which also shows that the name ends
        // with a NUL.
        EXPECT_EQ(length, std::wcslen(name));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Zulu", L"alpha", L"Mike"}))
        << "creation order, not sorted";

    wchar_t small[4];
    DWORD length = 4;
    EXPECT_EQ(RegEnumKeyExW(parent, 0, small, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA)
        << "\"Zulu\" and its NUL need 5 characters";

    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr,
                               &values, &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 3u) << "children only, not the grandchild";
    // The longest names are counted in characters without the NUL: "alpha" has 5, and
    // "LongerValueName" below has 15. The data size is in bytes.
    EXPECT_EQ(maxSubkey, 5u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(maxName, 15u);
    EXPECT_EQ(maxData, 40u);
}

TEST(Registry, DeletesTakeValuesAndWholeKeys) {
    mxbtest::TempDevice device;
    {
        // The inner block closes this handle before its key is deleted from above.
        Key deep(HKEY_CURRENT_USER, L"Tree\\Branch\\Leaf");
        ASSERT_EQ(Set(deep, L"Value", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
    }
    Key tree(HKEY_CURRENT_USER, L"Tree");
    ASSERT_EQ(Set(tree, L"Kept", REG_DWORD, RegDwordData(2)), ERROR_SUCCESS);
    ASSERT_EQ(Set(tree, L"Gone", REG_DWORD, RegDwordData(3)), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(tree, L"GONE"), ERROR_SUCCESS);
    // The same value under its first spelling is gone as well, so the deletion in capitals removed
    // it and not a copy.
    EXPECT_EQ(RegDeleteValueW(tree, L"Gone"), ERROR_FILE_NOT_FOUND);
    // With no place for type, data or size, the query only asks whether the value exists.
    EXPECT_EQ(RegQueryValueExW(tree, L"Kept", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    // The branch still has a leaf below it, and deleting it takes that along without a separate
    // call.
    EXPECT_EQ(RegDeleteKeyW(tree, L"Branch"), ERROR_SUCCESS);
    HKEY leaf = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Tree\\Branch\\Leaf", 0, 0, &leaf),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(tree, L"Branch"), ERROR_FILE_NOT_FOUND);
    // Nothing of the deleted tree is left behind in the database.
    auto& st = device.Device().Db().Prepare("SELECT COUNT(*) FROM reg_values WHERE name = 'Value'");
    // A count gives one row even when nothing matches, so a failed step means a failed query and
    // not an empty result.
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 0);
    // The statement is only borrowed by reference. It is reset so that its read has ended before
    // the registry is used again.
    st.Reset();
    // An empty path names the key passed in, here the root.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED)
        << "a root cannot be deleted";
}

TEST(Registry, HandlesThatAreNotOpenAreRefused) {
    mxbtest::TempDevice device;
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Closing", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The number of a closed handle must not be accepted again, neither here nor in the calls
    // below.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(key, L"Late", REG_DWORD, RegDwordData(1)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(HKEY_CLASSES_ROOT, L"x", nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE)
        << "the device has HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE only";
    // A key's path has no result code, so a closed handle is answered with an empty text.
    EXPECT_EQ(platform::RegistryKeyPath(key), L"");
}

// Runs in a child process and reports through its exit status: 0 only if the key was deleted. Any
// first argument other than HKLM means the current user's root.
MXB_CHILD_TASK(DeleteRegistryKey) {
    HKEY root = args.at(0) == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    return RegDeleteKeyW(root, platform::FromUtf8(args.at(1)).c_str()) == ERROR_SUCCESS ? 0 : 1;
}

TEST(Registry, AKeyDeletedByAnotherProcessReportsItselfDeleted) {
    mxbtest::TempDevice device;
    Key open(HKEY_CURRENT_USER, L"Shared\\Open");
    ASSERT_EQ(Set(open, L"Before", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
    // The child deletes the parent key, so the open key disappears along with its tree. Waiting
    // for the exit makes sure the deletion is done before the handle is tried.
    ASSERT_EQ(mxbtest::WaitChild(mxbtest::StartChild("DeleteRegistryKey", {"HKCU", "Shared"})), 0);

    DWORD size = 0;
    // The handle itself is still open here, hence a different error from the one for a closed
    // handle. Writing, reading, listing and creating below must all give it.
    EXPECT_EQ(Set(open, L"After", REG_DWORD, RegDwordData(2)), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(open, L"Before", nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    wchar_t name[16];
    DWORD length = 16;
    EXPECT_EQ(RegEnumKeyExW(open, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    HKEY below = nullptr;
    EXPECT_EQ(RegCreateKeyExW(open, L"Child", 0, nullptr, 0, 0, nullptr, &below, nullptr),
              ERROR_KEY_DELETED);
    // A key made again under the same name is a new key: the old handle stays dead.
    Key again(HKEY_CURRENT_USER, L"Shared\\Open");
    // The handle stands for the key it was opened on and not for the path, so it does not attach
    // itself to the new key.
    EXPECT_EQ(Set(open, L"After", REG_DWORD, RegDwordData(2)), ERROR_KEY_DELETED);
    EXPECT_EQ(Set(again, L"After", REG_DWORD, RegDwordData(2)), ERROR_SUCCESS);
}

TEST(Registry, KeysFoundInABatchFollowDeletionsHereAndInOtherProcesses) {
    mxbtest::TempDevice device;
    Key made(HKEY_CURRENT_USER, L"Known\\Shared");
    // Opened before the batch and deleted within it, while the other key is deleted by a child
    // process.
    Key mine(HKEY_CURRENT_USER, L"Mine\\Inner");
    // Stays open until the end of the test, so all the calls below run inside it.
    platform::WriteBatch batch;
    HKEY open = nullptr;
    // Looks the key up inside the batch, so that anything remembered about it there has to give
    // way when another process deletes it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Known\\Shared", 0, 0, &open), ERROR_SUCCESS);
    ASSERT_EQ(Set(open, L"A", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
    ASSERT_EQ(Set(mine, L"A", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);

    // Another process deletes a key while the batch waits for it (waiting commits the batch).
    device.Device().Db().FlushBatch();
    ASSERT_EQ(mxbtest::WaitChild(mxbtest::StartChild("DeleteRegistryKey", {"HKCU", "Known"})), 0);
    // The old handle reports the deletion, and a new open by path finds nothing: both ways to the
    // key must notice the other process.
    EXPECT_EQ(Set(open, L"B", REG_DWORD, RegDwordData(2)), ERROR_KEY_DELETED);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Known\\Shared", 0, 0, &again),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(open);

    // This process deletes one inside the batch.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Mine"), ERROR_SUCCESS);
    // The same two checks for a deletion made by this process, without a flush in between.
    EXPECT_EQ(Set(mine, L"B", REG_DWORD, RegDwordData(2)), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Mine\\Inner", 0, 0, &again), ERROR_FILE_NOT_FOUND);

    // Made again under the same names, they are new keys without the old values.
    Key remade(HKEY_CURRENT_USER, L"Known\\Shared");
    DWORD size = 0;
    // Value "A" was written to the key that was deleted. Finding it here would mean that the new
    // key had taken over the contents of the old one.
    EXPECT_EQ(RegQueryValueExW(remade, L"A", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Set(remade, L"B", REG_DWORD, RegDwordData(2)), ERROR_SUCCESS);
}

TEST(Registry, EveryWriteIsOneJournalLine) {
    mxbtest::TempDevice device;
    EXPECT_TRUE(platform::ReadJournal(0).empty()) << "a new device's journal starts empty";
    HKEY volume = nullptr;
    // Succeeds without creating anything, so a new device already has this key. Opening it adds no
    // journal line.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", 0, 0, &volume),
              ERROR_SUCCESS);
    // Makes its missing parents too, yet the journal gets one line, for the whole path.
    Key made(HKEY_CURRENT_USER, L"\\ControlPanel\\Sounds\\RingTone1");
    // Data that fits its type is shown in readable form, with quotes and backslashes escaped: \a
    // "b" becomes "\\a \"b\"". Data that does not fit is shown as bytes with the type number, such
    // as hex(4):01,02 for a two-byte REG_DWORD, so the line loses nothing. The default value
    // appears as @, and a name with a blank in quotes.
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        const char* line;
    } cases[] = {
        {L"Volume", REG_DWORD, RegDwordData(0x66666666),
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Volume dword:0x66666666"},
        {L"Script", REG_SZ, RegSzData(L"v3w3apw3r"),
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Script sz:\"v3w3apw3r\""},
        {L"Tone", REG_SZ, RegSzData(L"mystic "),  // the blank shows inside the quotes
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Tone sz:\"mystic \""},
        {L"Path", REG_SZ, RegSzData(L"\\a \"b\""),
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Path sz:\"\\\\a \\\"b\\\"\""},
        {L"NoNul",
         REG_SZ,
         {'a', 0, 0, 0, 'b', 0, 0, 0},  // no terminating NUL: the bytes show it
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume NoNul "
         "hex(1):61,00,00,00,62,00,00,00"},
        {L"Short",
         REG_DWORD,
         {1, 2},  // two bytes are no DWORD
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Short hex(4):01,02"},
        {L"Bytes",
         REG_BINARY,
         {0x0A, 0xFF},
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Bytes hex:0a,ff"},
        {L"List", REG_MULTI_SZ, RegMultiSzData({L"a", L"b c"}),
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume List multi_sz:\"a\",\"b c\""},
        {L"", REG_SZ, RegSzData(L"Reminders"),
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume @ sz:\"Reminders\""},
        {L"Two words", REG_DWORD, RegDwordData(1),
         "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume \"Two words\" dword:0x00000001"},
    };
    // Starts with the creation of the ringtone key, which happened before the first value is
    // written.
    std::vector<std::string> expected = {
        "RegCreateKeyExW HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone1"};
    for (const auto& c : cases) {
        ASSERT_EQ(Set(volume, c.name, c.type, c.data), ERROR_SUCCESS);
        expected.push_back(c.line);
    }
    ASSERT_EQ(RegDeleteValueW(volume, L"Bytes"), ERROR_SUCCESS);
    expected.push_back("RegDeleteValueW HKEY_CURRENT_USER\\ControlPanel\\Volume Bytes");
    // The request is in small letters, but the expected line has the spelling stored when the key
    // was made.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"controlpanel\\sounds\\ringtone1"), ERROR_SUCCESS);
    expected.push_back("RegDeleteKeyW HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone1");

    // Reads, failed writes and opening an existing key leave no line.
    DWORD size = 0;
    // The results do not matter here; the calls are made only to see that they add no line.
    RegQueryValueExW(volume, L"Volume", nullptr, nullptr, nullptr, &size);
    RegDeleteValueW(volume, L"Missing");
    Key existing(HKEY_CURRENT_USER, L"ControlPanel\\Volume");
    RegCloseKey(volume);
    // Compares the whole journal from its start, so an extra line, a missing one or a changed
    // order would fail.
    EXPECT_EQ(JournalSince(0), expected);
}

TEST(Registry, TheDevicesOwnAccessMakesKeysAndWritesNoJournal) {
    mxbtest::TempDevice device;
    // Parsing can fail, so the result is checked before its value is used; on failure it carries a
    // message instead.
    auto key = platform::ParseRegistryPath(L"HKLM\\SOFTWARE\\Tool\\Made");
    ASSERT_TRUE(key) << key.message();
    // Neither the key nor its parent was made before, so this one call creates the path and stores
    // the value.
    ASSERT_TRUE(platform::PutRegistryValue(device.Device(), key.value(),
                                           {L"StackMode", REG_DWORD, RegDwordData(1)}));
    // Reads the value through the platform's functions, which shows that both ways of access work
    // on the same data.
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tool\\Made", 0, 0, &opened),
              ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(opened, L"StackMode", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(opened);
    auto values = platform::RegistryValues(device.Device(), key.value());
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ(values->at(0).name, L"StackMode");
    // Small letters remove the value named StackMode, so the second deletion finds nothing and
    // fails.
    ASSERT_TRUE(platform::DeleteRegistryValue(device.Device(), key.value(), L"stackmode"));
    EXPECT_FALSE(platform::DeleteRegistryValue(device.Device(), key.value(), L"StackMode"));
    // Deletes the parent; the key made above goes with it.
    ASSERT_TRUE(platform::DeleteRegistryKey(
        device.Device(), platform::ParseRegistryPath(L"HKLM\\SOFTWARE\\Tool").value()));
    // A deleted key gives an error and not an empty list, so a caller can tell it from a key
    // without subkeys. The message names the full path.
    auto gone = platform::RegistrySubkeys(device.Device(), key.value());
    ASSERT_FALSE(gone);
    EXPECT_NE(gone.message().find("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tool\\Made"), std::string::npos)
        << gone.message();
    // An empty journal at the end covers the writes and the deletions alike.
    EXPECT_TRUE(platform::ReadJournal(0).empty());
}

TEST(Registry, PathsOfTheDevicesOwnAccess) {
    // The root may be given in short or long form and in any letters, and one trailing backslash
    // is dropped. A root alone gives an empty path.
    struct Case {
        const wchar_t* text;
        bool ok;
        HKEY root;
        const wchar_t* path;
    } cases[] = {
        {L"HKEY_CURRENT_USER\\ControlPanel\\Volume", true, HKEY_CURRENT_USER,
         L"ControlPanel\\Volume"},
        {L"hkcu\\ControlPanel", true, HKEY_CURRENT_USER, L"ControlPanel"},
        {L"HKLM\\System\\", true, HKEY_LOCAL_MACHINE, L"System"},
        {L"HKEY_LOCAL_MACHINE", true, HKEY_LOCAL_MACHINE, L""},
        {L"HKEY_CLASSES_ROOT\\x", false, nullptr, nullptr},    // not a root of the device
        {L"\\ControlPanel\\Volume", false, nullptr, nullptr},  // no root at all
        {L"HKCU\\A\\\\B", false, nullptr, nullptr},            // an empty key name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.text));
        auto parsed = platform::ParseRegistryPath(c.text);
        ASSERT_EQ(parsed.ok(), c.ok);
        // A refused text has no root or path to compare, only a message that must say something.
        if (!c.ok) {
            EXPECT_FALSE(parsed.message().empty());
            continue;
        }
        EXPECT_EQ(parsed->root, c.root);
        EXPECT_EQ(parsed->path, c.path);
    }
}

TEST(Registry, WritesOfABatchLandTogether) {
    mxbtest::TempDevice device;
    Key key(HKEY_CURRENT_USER, L"Batch");
    {
        // The inner block ends the batch before the values are counted below.
        platform::WriteBatch batch;
        for (DWORD i = 0; i < 40; ++i)
            ASSERT_EQ(Set(key, (L"V" + std::to_wstring(i)).c_str(), REG_DWORD, RegDwordData(i)),
                      ERROR_SUCCESS);
        // V39 is the last value written, so reading it here shows that even the newest write need
        // not wait for the end of the batch.
        DWORD value = 0, size = sizeof value;
        EXPECT_EQ(
            RegQueryValueExW(key, L"V39", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS)
            << "the batch's own writes are visible inside it";
    }
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 40u);
    // A batch joins the writes but not their journal lines: 1 creation and 40 values make 41.
    EXPECT_EQ(platform::ReadJournal(0).size(), 41u) << "the key's creation and the forty writes";
}

// One writer of the loop test: its own values, and a value that every writer overwrites.
MXB_CHILD_TASK(RegistryWriter) {
    const std::wstring prefix = platform::FromUtf8(args.at(0));
    const int count = std::stoi(args.at(1));
    // Failures are counted rather than ending the loop, so the other writer keeps its competition
    // to the end. One failure is enough for a non-zero exit.
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        HKEY key = nullptr;
        // Creates the key or opens it, on every pass. Both writers may find it missing at the same
        // moment, which is the race the test is after.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Loop\\Shared", 0, nullptr, 0, 0, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            ++failures;
            // Without a key there is nothing to write or to close in this pass.
            continue;
        }
        DWORD value = static_cast<DWORD>(i);
        auto name = prefix + std::to_wstring(i);
        if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                           sizeof value) != ERROR_SUCCESS)
            ++failures;
        // Both writers write this value, so its final content depends on timing and is not checked
        // by the test.
        if (RegSetValueExW(key, L"Last", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                           sizeof value) != ERROR_SUCCESS)
            ++failures;
        RegCloseKey(key);
    }
    return failures == 0 ? 0 : 1;
}

TEST(Registry, TwoProcessesWritingInALoopLoseNothing) {
    mxbtest::TempDevice device;
    constexpr int kCount = 300;
    // Both children are started before either is waited for, so that they can overlap.
    pid_t a = mxbtest::StartChild("RegistryWriter", {"A", std::to_string(kCount)});
    pid_t b = mxbtest::StartChild("RegistryWriter", {"B", std::to_string(kCount)});
    // An exit status of 0 already says that no call in that child failed; the rest of the test
    // checks that what was reported as written is really there.
    EXPECT_EQ(mxbtest::WaitChild(a), 0);
    EXPECT_EQ(mxbtest::WaitChild(b), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Loop\\Shared", 0, 0, &key), ERROR_SUCCESS);
    // Each writer used its own prefix, so 600 values must exist, and V in A0 to A299 equals the
    // number in the name.
    for (const wchar_t* prefix : {L"A", L"B"}) {
        for (int i = 0; i < kCount; ++i) {
            DWORD value = 0, size = sizeof value;
            auto name = prefix + std::to_wstring(i);
            ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&value), &size),
                      ERROR_SUCCESS)
                << platform::ToUtf8(name);
            EXPECT_EQ(value, static_cast<DWORD>(i));
        }
    }
    DWORD subkeys = 0;
    // The subkeys are counted from the parent, where a second key of the same name would show up.
    HKEY loop = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Loop", 0, 0, &loop), ERROR_SUCCESS);
    RegQueryInfoKeyW(loop, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr);
    EXPECT_EQ(subkeys, 1u) << "both made the same key: one key";
    RegCloseKey(loop);
    RegCloseKey(key);

    std::size_t fromA = 0, fromB = 0, created = 0;
    for (const auto& line : platform::ReadJournal(0)) {
        if (line.operation == "RegCreateKeyExW")
            ++created;
        if (line.operation != "RegSetValueExW")
            continue;
        // The blank separates the key path from the value name, so this finds names that start
        // with A. The contested value "Last" belongs to neither count.
        if (line.arguments.find("\\Shared A") != std::string::npos)
            ++fromA;
        if (line.arguments.find("\\Shared B") != std::string::npos)
            ++fromB;
    }
    EXPECT_EQ(fromA, static_cast<std::size_t>(kCount));
    EXPECT_EQ(fromB, static_cast<std::size_t>(kCount));
    // The two children asked for the key 600 times in all, but only the call that really made it
    // leaves a line.
    EXPECT_EQ(created, 1u);
}

}  // namespace
