// The mode's volumes and system-sound mask on a test device: the registry values the shell
// reads, the wave output and the handset volume of the telephony phone device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplyTesting.h"
#include "apply/Volumes.h"
#include "core/RegistryValues.h"
#include "platform/sound/Sound.h"
#include "platform/telephony/PhoneDevices.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

using namespace core;
using namespace apply;

namespace {

constexpr wchar_t kVolume[] = L"\\ControlPanel\\Volume";
constexpr wchar_t kRing[] = L"\\ControlPanel\\SoundCategories\\Ring";
constexpr wchar_t kPhone[] = L"\\ControlPanel\\Phone";

// A failing call is reported but still returns 0, which is also the right volume for level 0, so
// only the check on the result tells the two apart.
DWORD WaveVolume() {
    DWORD volume = 0;
    EXPECT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    return volume;
}

// Asks for the phone devices anew on each call, so it sees the state after the Apply calls. A
// device that is not there gives 0xDEAD, which no case expects, so it cannot pass for a silent
// phone.
DWORD HandsetVolume(std::size_t device = 0) {
    auto phones = platform::PhoneDevices();
    return device < phones.size() ? phones[device].handsetVolume : 0xDEAD;
}

// Opening never creates a key, so asking leaves the registry as it was. Any failure to open counts
// as absent.
bool KeyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// Deletion succeeds only for a key that was there, which gives the later checks for absence their
// meaning. The ASSERT leaves this helper only; the calling test runs on with the failure recorded.
void DeleteKey(const wchar_t* key) {
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
}

TEST(VolumesTest, LevelsBecomeThePhonesVolumes) {
    struct Case {
        const char* rule;
        int level;
        // Inside the table, level n gives n times 0x33333333 here and n times 0x3333 in wave16:
        // level 2 gives 0x66666666 and 0x6666.
        DWORD wave32;
        DWORD wave16;
        DWORD initVol;
        // Equal to wave16 except at level 0, where calls keep 0x1111. A level outside the table
        // gets 0 here too, so it is quieter in calls than level 0.
        DWORD inCall;
    };
    const Case cases[] = {
        {"level 0 is silence, but not in calls", 0, 0x00000000, 0x0000, 0, 0x1111},
        {"level 2", 2, 0x66666666, 0x6666, 2, 0x6666},
        {"level 5 is the loudest", 5, 0xFFFFFFFF, 0xFFFF, 5, 0xFFFF},
        {"level 7 is outside the table: 0 everywhere", 7, 0, 0, 0, 0},
        {"a negative level likewise", -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        // The result is 0 even for the levels 7 and -1, so it does not tell a caller that the
        // level was outside the table.
        EXPECT_EQ(ApplySystemVolume(c.level), 0);
        EXPECT_EQ(ApplyPhoneVolume(c.level), 0);
        EXPECT_EQ(ApplySpeakerVolume(c.level), 0);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kVolume, L"Volume"), c.wave32);
        // The whole DWORD is compared, so the high word must be 0: level 2 reads 0x00006666 here
        // while the registry holds 0x66666666.
        EXPECT_EQ(WaveVolume(), c.wave16) << "one channel, in the low word";
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kVolume, L"Ringer"), c.wave32);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kRing, L"InitVol"), c.initVol);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kPhone, L"Vol"), c.inCall);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kPhone, L"Ringer"), c.inCall);
        EXPECT_EQ(HandsetVolume(), c.inCall);
    }
}

TEST(VolumesTest, AMissingKeyIsNotCreatedAndTheRestIsStillSet) {
    mxbtest::TempDevice device;
    DeleteKey(kVolume);
    DeleteKey(kRing);
    DeleteKey(kPhone);
    EXPECT_EQ(ApplySystemVolume(3), 0) << "a missing key is no failure";
    EXPECT_EQ(ApplyPhoneVolume(3), 0);
    EXPECT_EQ(ApplySpeakerVolume(3), 0);
    EXPECT_EQ(ApplySoundMask(3), 0);
    EXPECT_FALSE(KeyExists(kVolume));
    EXPECT_FALSE(KeyExists(kRing));
    EXPECT_FALSE(KeyExists(kPhone));
    // Level 3 is 3 times 0x3333, so the wave output was set although its registry key is gone.
    EXPECT_EQ(WaveVolume(), 0x9999u);
    EXPECT_EQ(HandsetVolume(), 0x9999u) << "the phone device takes the volume all the same";
}

TEST(VolumesTest, TheHandsetVolumeGoesToTheLastPhoneDeviceNamedCellularPhone) {
    using Phones = std::vector<platform::PhoneDeviceConfig>;
    // The volume of level 3, while the test applies level 1 (0x3333), so a device that was set
    // differs from one left alone.
    constexpr DWORD kBefore = 0x9999;
    struct Case {
        const char* rule;
        Phones phones;
        std::vector<DWORD> volumes;  // each device's handset volume afterwards
    };
    const Case cases[] = {
        {"the standard phone", {{L"Cellular Phone", 0x00010000, kBefore}}, {0x3333}},
        {"of two with that name the last wins",
         {{L"Cellular Phone", 0x00010000, kBefore},
          {L"Headset", 0x00010000, kBefore},
          {L"Cellular Phone", 0x00010000, kBefore}},
         {kBefore, kBefore, 0x3333}},
        {"names are compared exactly",
         {{L"cellular phone", 0x00010000, kBefore}, {L"Cellular Phone 2", 0x00010000, kBefore}},
         {kBefore, kBefore}},
        {"a device without extensions cannot take the volume",
         {{L"Cellular Phone", 0, kBefore}},
         {kBefore}},
        {"a device of another extension version neither",
         {{L"Cellular Phone", 0x00020000, kBefore}},
         {kBefore}},
        {"a phone without phone devices", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        ASSERT_TRUE(platform::ConfigurePhoneDevices(c.phones));
        EXPECT_EQ(ApplySpeakerVolume(1), 0);
        std::vector<DWORD> volumes;
        for (const auto& phone : platform::PhoneDevices())
            volumes.push_back(phone.handsetVolume);
        // Comparing the whole list checks the devices that must keep their volume as well as the
        // one that takes it.
        EXPECT_EQ(volumes, c.volumes);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kPhone, L"Vol"), 0x3333u)
            << "the registry is written whatever the phone devices are";
    }
}

TEST(VolumesTest, TheSoundMaskIsWrittenAndReloaded) {
    mxbtest::TempDevice device;
    // Marked after the device is made, so that its set-up adds no lines to those counted below.
    std::int64_t since = mxbtest::JournalEnd();
    EXPECT_EQ(ApplySoundMask(5), 0);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kVolume, L"Mute"), 5u);
    auto lines = mxbtest::JournalSince(since);
    ASSERT_EQ(lines.size(), 2u);
    // The value has to be written before the reload, which reads the registry and would otherwise
    // pick up the old mask.
    EXPECT_EQ(lines[0],
              "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Mute dword:0x00000005");
    EXPECT_EQ(lines[1].rfind("AudioUpdateFromRegistry ", 0), 0u) << lines[1];
}

}  // namespace
