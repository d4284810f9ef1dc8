// The sounds a new device comes with, in \Windows, its ring tones' folder and the owner's.
#include <fstream>
#include <system_error>

#include "platform/sound/Sound.h"
#include "platform/sound/WaveFile.h"
#include "platform/storage/Device.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The sounds of \Windows, by the bare names the notification kinds give as their "Wave", and
// the ring tones. Each has a tone of its own, so a test can tell which one was played.
struct SoundFile {
    const char* path;  // below the device root
    ToneSpec tone;
};

const SoundFile kSounds[] = {
    {"Windows/alarm1.wav", {1320, 300, 8000, 8}},
    {"Windows/beep.wav", {1000, 120, 8000, 8}},
    {"Windows/chimes.wav", {660, 400, 8000, 8}},
    {"Windows/lowbatt.wav", {440, 300, 8000, 8}},
    {"Windows/newmail.wav", {990, 250, 8000, 8}},
    {"Windows/notify.wav", {880, 200, 8000, 8}},
    {"Windows/reminder.wav", {770, 300, 8000, 8}},
    {"Windows/voicemail.wav", {550, 300, 8000, 8}},
    // Ring tones of this generation are WMA; the device makes WAV ones, which it can write.
    {"Windows/Rings/Chime Ring.wav", {587, 600, 8000, 16}},
    {"Windows/Rings/Classic Ring.wav", {698, 600, 8000, 16}},
    {"Windows/Rings/Digital Ring.wav", {1175, 600, 8000, 16}},
    {"My Documents/My Ringtones/My Tune.wav", {523, 600, 8000, 16}},
};

const char* const kFolders[] = {"Windows/Rings", "My Documents/My Ringtones"};

// The device is made in a staging folder that becomes the device only once whole, so its files
// are written plainly: there is no reader yet to protect.
Status WriteStandardSounds(Device& device, const DeviceProfile&) {
    std::error_code ec;
    for (const char* folder : kFolders) {
        fs::create_directories(device.Root() / folder, ec);
        if (ec)
            return Status::Error("cannot make " + (device.Root() / folder).string() + ": " +
                                 ec.message());
    }
    for (const auto& sound : kSounds) {
        fs::path file = device.Root() / sound.path;
        std::string bytes = MakeToneWave(sound.tone);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return Status::Error("cannot write " + file.string());
    }
    return {};
}

}  // namespace

const ServiceDescriptor kSoundService{.status = SoundStatus, .seed = WriteStandardSounds};

}  // namespace platform
