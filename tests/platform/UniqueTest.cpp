// The owners of platform handles: each handle is closed once, when its owner's scope ends or
// when the owner is given another, and never when it was given up or moved on.
#include <gtest/gtest.h>

#include <utility>

#include "platform/events/Events.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "support/TempDevice.h"

namespace {

HANDLE NewEvent() {
    return CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Whether a handle is still open: closing it works only then (the check closes it).
bool WasOpen(HANDLE handle) {
    return CloseHandle(handle) != FALSE;
}

TEST(UniqueTest, AHandleIsClosedOnceWhateverBecomesOfItsOwner) {
    mxbtest::TempDevice device;
    HANDLE first = NewEvent();
    HANDLE second = NewEvent();
    HANDLE kept = NewEvent();
    HANDLE moved = NewEvent();
    ASSERT_TRUE(first && second && kept && moved);
    {
        platform::UniqueHandle owner(first);
        EXPECT_EQ(owner.Get(), first);
        *owner.Put() = second;  // a new handle for the same owner closes the one it had
        EXPECT_FALSE(WasOpen(first));
        platform::UniqueHandle givenUp(kept);
        EXPECT_EQ(givenUp.Detach(), kept);
        EXPECT_FALSE(givenUp);
        platform::UniqueHandle from(moved);
        platform::UniqueHandle to(std::move(from));
        EXPECT_FALSE(from);
        EXPECT_EQ(to.Get(), moved);
    }
    EXPECT_FALSE(WasOpen(second)) << "the scope's end closed it";
    EXPECT_FALSE(WasOpen(moved)) << "closed once, by the owner it moved to";
    EXPECT_TRUE(WasOpen(kept)) << "a handle given up stays open";
}

TEST(UniqueTest, AKeyOpenedIntoItsOwnerIsClosedAtTheScopesEnd) {
    mxbtest::TempDevice device;
    HKEY seen = nullptr;
    {
        platform::UniqueKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"ControlPanel\\Volume", 0, KEY_READ, key.Put()),
                  ERROR_SUCCESS);
        seen = key.Get();
        EXPECT_EQ(RegQueryValueExW(seen, L"Volume", nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(RegCloseKey(seen), ERROR_INVALID_HANDLE) << "the key was closed with its owner";
    platform::UniqueKey missing;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"No Such Key", 0, KEY_READ, missing.Put()),
              ERROR_SUCCESS);
    EXPECT_FALSE(missing) << "a key that did not open leaves nothing to close";
}

}  // namespace
