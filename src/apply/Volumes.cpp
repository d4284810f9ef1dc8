/*
 * Translates a mode's volume level into the numbers kept in the registry and passes them on to the
 * running audio and phone services where a setting has one. A level is an index into kLevels;
 * VolumesOfLevel reads the row, and the Apply functions pick the member that suits their target.
 * The registry is written first, the live device after it. The handset is reached through TAPI:
 * start a session, find the phone by name, open it as owner, set the volume.
 */
#include "apply/Volumes.h"

#include <string_view>
#include <vector>

#include "apply/RegistryWrite.h"
#include "platform/sound/Sound.h"
#include "platform/telephony/PhoneDevices.h"

namespace apply {

namespace {

// The row number is the level, so the order of the rows matters. wave32 repeats wave16 in both
// halves: level 3 has 0x9999 and 0x99999999.
constexpr VolumeOfLevel kLevels[] = {
    {0x0000, 0x00000000, 0x1111}, {0x3333, 0x33333333, 0x3333}, {0x6666, 0x66666666, 0x6666},
    {0x9999, 0x99999999, 0x9999}, {0xCCCC, 0xCCCCCCCC, 0xCCCC}, {0xFFFF, 0xFFFFFFFF, 0xFFFF},
};
constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];

constexpr wchar_t kVolumeKey[] = L"\\ControlPanel\\Volume";
constexpr wchar_t kRingCategoryKey[] = L"\\ControlPanel\\SoundCategories\\Ring";
constexpr wchar_t kPhoneKey[] = L"\\ControlPanel\\Phone";

constexpr DWORD kTapi20 = 0x00020000;
constexpr DWORD kPhoneExtVersion = 0x00010000;
// The size of the capabilities record the phone's TAPI knows; the service says in dwNeededSize
// how much the whole record with its texts takes.
constexpr DWORD kPhoneCapsSize = 196;
constexpr std::wstring_view kCellularPhone = L"Cellular Phone";

// The phone's name in its capabilities, up to its NUL; "" when the record does not hold it.
std::wstring_view PhoneName(const std::vector<DWORD>& buffer) {
    const auto* caps = reinterpret_cast<const PHONECAPS*>(buffer.data());
    std::size_t bytes = buffer.size() * sizeof(DWORD);
    // The used size is cut to the buffer, and the name's size is compared with what remains after
    // the offset, since offset + size could wrap around. With 300 bytes used, offset 196 and size
    // 30, the name fits into the remaining 104.
    std::size_t used = caps->dwUsedSize < bytes ? caps->dwUsedSize : bytes;
    if (caps->dwPhoneNameSize == 0 || caps->dwPhoneNameOffset > used ||
        caps->dwPhoneNameSize > used - caps->dwPhoneNameOffset)
        return {};
    const auto* name = reinterpret_cast<const wchar_t*>(
        reinterpret_cast<const BYTE*>(buffer.data()) + caps->dwPhoneNameOffset);
    std::wstring_view text(name, caps->dwPhoneNameSize / sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

// Reads the capabilities twice: first the fixed record, to learn the size the texts need.
bool IsCellularPhone(HPHONEAPP app, DWORD device, DWORD apiVersion) {
    // DWORD elements keep the record aligned, and the extra one covers a size that is no multiple
    // of four: 250 needed bytes would give 62 + 1 elements, 252 bytes.
    std::vector<DWORD> buffer(kPhoneCapsSize / sizeof(DWORD) + 1, 0);
    auto* caps = reinterpret_cast<PHONECAPS*>(buffer.data());
    caps->dwTotalSize = kPhoneCapsSize;
    if (phoneGetDevCaps(app, device, apiVersion, 0, caps) != 0)
        return false;
    DWORD needed = caps->dwNeededSize < kPhoneCapsSize ? kPhoneCapsSize : caps->dwNeededSize;
    buffer.assign(needed / sizeof(DWORD) + 1, 0);
    caps = reinterpret_cast<PHONECAPS*>(buffer.data());
    // assign has zeroed the record, and TAPI must be told the room it has before each call.
    caps->dwTotalSize = needed;
    if (phoneGetDevCaps(app, device, apiVersion, 0, caps) != 0)
        return false;
    return PhoneName(buffer) == kCellularPhone;
}

void SetHandsetVolume(DWORD volume) {
    platform::UniquePhoneApp app;
    DWORD devices = 0;
    DWORD apiVersion = kTapi20;
    PHONEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = kPhoneInitializeExParamsSize;
    params.dwOptions = PHONEINITIALIZEEXOPTION_USEEVENT;
    if (phoneInitializeEx(app.Put(), nullptr, nullptr, L"MXBTools", &devices, &apiVersion,
                          &params) != 0) {
        // The start failed, so there is no session for the destructor to shut down.
        app.Detach();
        return;
    }
    // The last device of that name wins.
    bool found = false;
    DWORD cellular = 0;
    for (DWORD device = 0; device < devices; ++device) {
        DWORD negotiated = 0;
        PHONEEXTENSIONID extension{};
        if (phoneNegotiateAPIVersion(app.Get(), device, kTapi20, kTapi20, &negotiated,
                                     &extension) != 0)
            continue;
        if (IsCellularPhone(app.Get(), device, negotiated)) {
            found = true;
            cellular = device;
        }
    }
    if (!found)
        return;
    // Declared after app and so destroyed before it: the phone is closed while its TAPI session
    // still exists. It is opened as owner because phoneSetVolume demands that privilege.
    platform::UniquePhone phone;
    if (phoneOpen(app.Get(), cellular, phone.Put(), apiVersion, 0, 0, PHONEPRIVILEGE_OWNER) != 0) {
        phone.Detach();
        return;
    }
    DWORD extVersion = 0;
    if (phoneNegotiateExtVersion(app.Get(), cellular, apiVersion, kPhoneExtVersion,
                                 kPhoneExtVersion, &extVersion) == 0)
        phoneSetVolume(phone.Get(), PHONEHOOKSWITCHDEV_HANDSET, volume);
}

}  // namespace

VolumeOfLevel VolumesOfLevel(int level) {
    if (level < 0 || level >= kLevelCount)
        return {0, 0, 0};
    return kLevels[level];
}

int LevelOfWaveVolume(DWORD wave32) {
    for (int level = 0; level < kLevelCount; ++level)
        if (kLevels[level].wave32 == wave32)
            return level;
    return 0;
}

int ApplySystemVolume(int level) {
    VolumeOfLevel volume = VolumesOfLevel(level);
    if (WriteDwordValue(HKEY_CURRENT_USER, kVolumeKey, L"Volume", volume.wave32) ==
        RegWrite::Failed)
        return -1;
    return waveOutSetVolume(nullptr, volume.wave16 & 0xFFFF) == MMSYSERR_ERROR ? -1 : 0;
}

int ApplyPhoneVolume(int level) {
    DWORD ringer = VolumesOfLevel(level).wave32;
    if (WriteDwordValue(HKEY_CURRENT_USER, kVolumeKey, L"Ringer", ringer) == RegWrite::Failed)
        return -1;
    // Going back from the volume to a level turns a level outside the table into 0: 4 gives
    // 0xCCCCCCCC and again 4, while 9 gives volume 0 and so InitVol 0.
    DWORD initial = static_cast<DWORD>(LevelOfWaveVolume(ringer));
    return WriteDwordValue(HKEY_CURRENT_USER, kRingCategoryKey, L"InitVol", initial) ==
                   RegWrite::Failed
               ? -1
               : 0;
}

int ApplySpeakerVolume(int level) {
    DWORD volume = VolumesOfLevel(level).inCall;
    WriteDwordValue(HKEY_CURRENT_USER, kPhoneKey, L"Vol", volume);
    WriteDwordValue(HKEY_CURRENT_USER, kPhoneKey, L"Ringer", volume);
    SetHandsetVolume(volume);
    return 0;
}

int ApplySoundMask(int mask) {
    // The mask has to be in the registry before the audio system is told to read its settings
    // again.
    WriteDwordValue(HKEY_CURRENT_USER, kVolumeKey, L"Mute", static_cast<DWORD>(mask));
    AudioUpdateFromRegistry();
    return 0;
}

}  // namespace apply
