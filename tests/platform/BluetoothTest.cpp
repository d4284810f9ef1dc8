/*
 * Sets the Bluetooth mode on temporary devices and reads it back, comparing result codes, the
 * value read, the journal and the status text. Each device is built from a profile that names its
 * stacks, and the Bth calls then act on that device.
 */
#include <gtest/gtest.h>

#include "platform/bluetooth/Bluetooth.h"
#include "platform/storage/Journal.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::TempDevice;

TEST(BluetoothTest, ThePlatformStackIsSwitchedWhereThePhoneHasIt) {
    struct Case {
        const char* name;
        platform::BluetoothStacks stacks;
        int result;
    };
    const Case cases[] = {
        {"the platform's stack", platform::BluetoothStacks::Microsoft, ERROR_SUCCESS},
        {"both stacks", platform::BluetoothStacks::Both, ERROR_SUCCESS},
        {"only the other maker's stack", platform::BluetoothStacks::Widcomm, ERROR_NOT_SUPPORTED},
        {"no Bluetooth", platform::BluetoothStacks::None, ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DeviceProfile profile;
        profile.bluetooth = c.stacks;
        TempDevice device(profile);
        for (DWORD mode : {BTH_DISCOVERABLE, BTH_CONNECTABLE, BTH_POWER_OFF}) {
            EXPECT_EQ(BthSetMode(mode), c.result);
            // 99 is none of the three modes, so finding it unchanged shows that a refused read
            // leaves the caller's variable alone.
            DWORD read = 99;
            EXPECT_EQ(BthGetMode(&read), c.result);
            EXPECT_EQ(read, c.result == ERROR_SUCCESS ? mode : 99u);
        }
        auto journal = platform::ReadJournal(0);
        if (c.result == ERROR_SUCCESS) {
            // Three entries for three sets: the reads in between are not journalled. The first is
            // mode 2, BTH_DISCOVERABLE, which the loop sets first.
            ASSERT_EQ(journal.size(), 3u);
            EXPECT_EQ(journal[0].operation + " " + journal[0].arguments, "BthSetMode 2");
        } else {
            EXPECT_TRUE(journal.empty());
        }
    }
}

TEST(BluetoothTest, UnknownModesAreRefused) {
    TempDevice device;
    ASSERT_EQ(BthSetMode(BTH_CONNECTABLE), ERROR_SUCCESS);
    // The refused 3 must not replace the connectable mode set before it.
    EXPECT_EQ(BthSetMode(3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(BthGetMode(nullptr), ERROR_INVALID_PARAMETER);
    DWORD mode = 0;
    ASSERT_EQ(BthGetMode(&mode), ERROR_SUCCESS);
    EXPECT_EQ(mode, BTH_CONNECTABLE);
    EXPECT_EQ(platform::BluetoothStatus()[0].value, "connectable");
}

}  // namespace
