// The device database's transactions: what the device refuses fails the whole transaction and
// batch it happens in and is noted, and a write is all or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/storage/Database.h"
#include "platform/storage/DeviceFaults.h"
#include "support/BrokenStorage.h"
#include "support/TempDevice.h"

namespace {

// What the device refuses (here a damaged page of the journal, which every write of the
// program's calls joins) fails the whole transaction it happens in and the whole batch, and is
// noted with its reason; the ordinary answers (a key or a file that is not there) note nothing.
TEST(Database, ARefusedStatementFailsItsWholeTransactionAndIsNoted) {
    mxbtest::TempDevice device;
    platform::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.Put(), nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    auto set = [&](const wchar_t* name) {
        return RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                              sizeof one);
    };
    auto present = [&](const wchar_t* name) {
        return RegQueryValueExW(key.Get(), name, nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    };
    ASSERT_EQ(set(L"Before"), ERROR_SUCCESS);
    {
        platform::DeviceFaultWatch watch;
        HKEY missing = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"No\\Such\\Key", 0, 0, &missing),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_FALSE(platform::ReadDeviceFile(L"\\No such file.txt"));
        EXPECT_FALSE(watch.Fault()) << *watch.Fault();
    }

    mxbtest::DamageTable(device, "journal");
    platform::DeviceFaultWatch watch;
    EXPECT_EQ(set(L"Alone"), ERROR_REGISTRY_IO_FAILED) << "a write that cannot be journaled";
    {
        platform::WriteBatch batch;
        EXPECT_EQ(set(L"First"), ERROR_REGISTRY_IO_FAILED);
        EXPECT_FALSE(present(L"First")) << "a write reported failed is not seen inside its batch";
        EXPECT_EQ(set(L"Second"), ERROR_REGISTRY_IO_FAILED) << "the batch is refused from then on";
    }
    EXPECT_FALSE(present(L"Alone"));
    EXPECT_FALSE(present(L"First"));
    EXPECT_FALSE(present(L"Second"));
    EXPECT_TRUE(present(L"Before"));
    ASSERT_TRUE(watch.Fault());
    const std::string reason = "cannot write the device database " +
                               (device.Folder() / "device.db").string() +
                               ": the database is damaged";
    EXPECT_EQ(*watch.Fault(), reason);
    const std::vector<std::string> noted = platform::DeviceFaults();
    EXPECT_NE(std::find(noted.begin(), noted.end(), reason), noted.end())
        << "the process keeps it for its end";
}

TEST(Database, WritesAreAllOrNothing) {
    mxbtest::TempDevice device;
    auto& db = device.Device().Db();
    auto count = [&] {
        return mxbtest::CountRows(db, "SELECT COUNT(*) FROM state WHERE name LIKE 't.%'");
    };
    EXPECT_FALSE(db.Write([&] { return device.Device().SetState("t.undone", "1") && false; }));
    EXPECT_EQ(count(), 0u) << "a write that fails is rolled back";
    {
        platform::WriteBatch batch;
        EXPECT_TRUE(device.Device().SetState("t.kept", "1"));
        EXPECT_FALSE(db.Write([&] { return device.Device().SetState("t.undone", "1") && false; }));
        EXPECT_TRUE(device.Device().SetState("t.also", "1"));
        {
            platform::WriteBatch inner;  // batches nest; the outer one commits
            EXPECT_TRUE(device.Device().SetState("t.inner", "1"));
        }
    }
    EXPECT_EQ(count(), 3u) << "a failed write in a batch takes only itself back";

    // Statements are kept by their text, wherever the text lives.
    std::string a = "SELECT 1", b = "SELECT 1";
    EXPECT_EQ(&db.Prepare(a.c_str()), &db.Prepare(b.c_str()));
}

}  // namespace
