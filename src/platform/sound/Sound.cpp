/*
 * Turns sound calls into stored device state and journal lines instead of audio. Calls that change
 * something first settle what they can without the state (the handle, the file and its length, the
 * registry values), then store the result inside a DeviceEffect and journal it once storing has
 * succeeded. State keys such as "wave.volume", "sound.last" and "beep.count" are the link between
 * calls: SoundStatus builds its report from what the others left there. The wave volume has a
 * second source, the registry, which counts until a volume is stored.
 */
#include "platform/sound/Sound.h"

#include <optional>
#include <sstream>
#include <string>

#include "platform/base/Text.h"
#include "platform/files/DevicePaths.h"
#include "platform/files/Files.h"
#include "platform/files/HostRead.h"
#include "platform/registry/Registry.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"

using namespace platform;

namespace {

// The audio system's settings as the phone's shell keeps them; the wave volume starts from
// "Volume" until someone sets it.
constexpr wchar_t kVolumeKey[] = L"\\ControlPanel\\Volume";

std::optional<DWORD> ReadVolumeValue(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kVolumeKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, value = 0, size = sizeof value;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A short value of another type could also fit the four bytes and be read without an error, so
    // type and size are checked as well.
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

DWORD WaveVolume(Device& device) {
    // -1 stands for "not stored yet". A stored 0 is a real volume and must not fall through to the
    // registry, and the wide type keeps 0xFFFFFFFF positive (4294967295) so that it is not taken
    // for unset.
    long long stored = device.StateInt("wave.volume", -1);
    if (stored >= 0)
        return static_cast<DWORD>(stored);
    return ReadVolumeValue(L"Volume").value_or(0xFFFFFFFF);
}

std::uint32_t Le32(const unsigned char* p) {
    // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24 would
    // not fit a signed int. The bytes 40 1F 00 00 give 0x1F40, which is 8000.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The playing time of a RIFF WAVE file in milliseconds, or nothing when the file is not one:
// a format chunk that describes real audio must come before the data chunk.
std::optional<std::uint64_t> WaveDurationMs(std::istream& in) {
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    if (std::string(reinterpret_cast<char*>(header), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(header) + 8, 4) != "WAVE")
        return std::nullopt;
    std::uint32_t bytesPerSecond = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        std::string id(reinterpret_cast<char*>(chunk), 4);
        std::uint32_t size = Le32(chunk + 4);
        // Chunks are padded to an even length: a body of 5 bytes takes 6. The position is worked
        // out before the body is read, so a format chunk longer than the 16 bytes used here is
        // still skipped whole.
        std::streamoff next = static_cast<std::streamoff>(in.tellg()) + size + (size & 1);
        if (id == "fmt ") {
            unsigned char format[16];
            if (size < sizeof format || !in.read(reinterpret_cast<char*>(format), sizeof format))
                return std::nullopt;
            std::uint16_t channels = Le16(format + 2);
            std::uint32_t rate = Le32(format + 4);
            bytesPerSecond = Le32(format + 8);
            std::uint16_t blockAlign = Le16(format + 12);
            // The byte rate is the divisor of the playing time below, so a zero must not get past
            // here.
            if (channels == 0 || rate == 0 || bytesPerSecond == 0 || blockAlign == 0)
                return std::nullopt;
        } else if (id == "data") {
            if (bytesPerSecond == 0)
                return std::nullopt;
            // A file cut short plays what it holds.
            std::streamoff start = in.tellg();
            // The distance to the end of the stream is what the file really holds after the data
            // header. If the header claims 8000 bytes, 4000 are there and the rate is 8000 bytes a
            // second, the result is 500 ms.
            in.seekg(0, std::ios::end);
            std::uint64_t held = static_cast<std::uint64_t>(in.tellg() - start);
            std::uint64_t bytes = std::min<std::uint64_t>(size, held);
            return bytes * 1000 / bytesPerSecond;
        }
        // When a chunk's size points past the end, this seek or the next read fails and the loop
        // ends without a duration.
        in.seekg(next);
    }
    return std::nullopt;
}

// A name with a backslash is taken as it stands, with no extension added. A bare "chimes" becomes
// "\Windows\chimes.wav", while "chimes.wav" only gets the folder.
std::wstring SoundPath(const std::wstring& sound) {
    if (sound.find(L'\\') != std::wstring::npos)
        return sound;
    std::wstring path = L"\\Windows\\" + sound;
    if (sound.find(L'.') == std::wstring::npos)
        path += L".wav";
    return path;
}

}  // namespace

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
    if (device != nullptr)
        return MMSYSERR_INVALHANDLE;
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.SetState("wave.volume", std::to_string(volume)))
            return false;
        Journal("waveOutSetVolume", "0 " + JournalHex(volume));
        return true;
    });
    return ok ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
    if (device != nullptr)
        return MMSYSERR_INVALHANDLE;
    if (!volume)
        return MMSYSERR_INVALPARAM;
    Device* d = Device::Current();
    if (!d)
        return MMSYSERR_ERROR;
    *volume = WaveVolume(*d);
    return MMSYSERR_NOERROR;
}

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
    if (!sound)
        return TRUE;  // nothing keeps playing on this device, so there is nothing to stop
    // SND_RESOURCE includes the bit of SND_MEMORY, so one mask test for any of these bits covers
    // them all. Other flags, such as SND_LOOP, change nothing but the journal line.
    if (flags & (SND_MEMORY | SND_ALIAS | SND_RESOURCE))
        return FALSE;
    std::wstring path = SoundPath(sound);
    auto host = HostPath(path);
    if (!host)
        return FALSE;
    // Read as every device file is, so that no FIFO in a sound's place holds the caller up.
    std::string bytes;
    if (ReadRegularFile(*host, bytes) != 0)
        return FALSE;
    std::istringstream in(bytes);
    auto duration = WaveDurationMs(in);
    if (!duration)
        return FALSE;
    // The duration is known by now, so a file that was turned down leaves the record of the
    // previous sound as it was.
    bool ok = DeviceEffect([&](Device& d) {
        bool stored = d.SetState("sound.last", ToUtf8(path)) &&
                      d.SetState("sound.last.time", DeviceTimeText()) &&
                      d.SetState("sound.last.ms", std::to_string(*duration));
        if (stored)
            Journal("PlaySoundW", JournalText(path) + " " + JournalHex(flags));
        return stored;
    });
    return ok ? TRUE : FALSE;
}

void AudioUpdateFromRegistry() {
    auto volume = ReadVolumeValue(L"Volume");
    auto ringer = ReadVolumeValue(L"Ringer");
    auto mute = ReadVolumeValue(L"Mute");
    DeviceEffect([&](Device& d) {
        std::string args;
        // A missing value counts as success and adds nothing to the journal text, so the other
        // values are still taken. A store that fails ends the chain below before the journal line.
        auto take = [&](const char* label, const char* state, const std::optional<DWORD>& value) {
            if (!value)
                return true;
            args += (args.empty() ? "" : " ") + std::string(label) + "=" + JournalHex(*value);
            return d.SetState(state, std::to_string(*value));
        };
        // Storing "wave.volume" replaces what waveOutSetVolume left there, and WaveVolume answers
        // with the registry's value from then on.
        if (!take("Volume", "wave.volume", volume) || !take("Ringer", "audio.ringer", ringer) ||
            !take("Mute", "audio.mute", mute))
            return false;
        Journal("AudioUpdateFromRegistry", args);
        return true;
    });
}

BOOL MessageBeep(UINT type) {
    bool ok = DeviceEffect([&](Device& d) {
        if (!AddToState(d, "beep.count", 1) || !d.SetState("beep.last", std::to_string(type)))
            return false;
        Journal("MessageBeep", JournalHex(type, 2));
        return true;
    });
    return ok ? TRUE : FALSE;
}

namespace platform {

std::vector<StatusLine> SoundStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    std::vector<StatusLine> lines;
    lines.push_back({"Wave volume", JournalHex(WaveVolume(*d))});
    // Ringer and mute are listed only once stored; a stored 0 counts and is shown.
    if (long long ringer = d->StateInt("audio.ringer", -1); ringer >= 0)
        lines.push_back({"Audio ringer", JournalHex(static_cast<DWORD>(ringer))});
    if (long long mute = d->StateInt("audio.mute", -1); mute >= 0)
        lines.push_back({"Audio sound mask", std::to_string(mute)});
    std::string last = d->State("sound.last");
    lines.push_back({"Last sound played", last.empty()
                                              ? "none"
                                              : last + " at " + d->State("sound.last.time") + " (" +
                                                    d->State("sound.last.ms") + " ms)"});
    long long beeps = d->StateInt("beep.count", 0);
    lines.push_back(
        {"Message beeps",
         beeps == 0 ? "none"
                    : std::to_string(beeps) + " (last " +
                          JournalHex(static_cast<DWORD>(d->StateInt("beep.last", 0)), 2) + ")"});
    return lines;
}

}  // namespace platform
