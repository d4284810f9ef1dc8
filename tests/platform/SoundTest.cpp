/*
 * Exercises wave volume, the reload of volumes from the registry, PlaySoundW and MessageBeep, none
 * of which is judged by ear. The calls leave their effect in device states, journal lines and the
 * status list, and the tests read it back from there. Sounds to be played are first written as
 * host files into the temporary device, some generated, some taken from test data.
 */
#include <gtest/gtest.h>

#include "platform/base/Text.h"
#include "platform/registry/Registry.h"
#include "platform/sound/Sound.h"
#include "platform/sound/WaveFile.h"
#include "platform/storage/Journal.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::LastJournalLine;
using mxbtest::TempDevice;

// Returns void because the ASSERT macros need that. A failed assertion therefore leaves this
// helper only, and the calling test goes on.
void SetVolumeValue(const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                             sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(SoundTest, WaveVolumeOfDeviceZeroIsKeptAndJournaled) {
    TempDevice device;
    // A null handle stands for device 0, which is how the journal names it. The low word is the
    // left channel and the high word the right, so this sets the left to 0x6666 and the right to
    // 0.
    ASSERT_EQ(waveOutSetVolume(nullptr, 0x00006666), MMSYSERR_NOERROR);
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x00006666u);
    EXPECT_EQ(LastJournalLine(), "waveOutSetVolume 0 0x00006666");

    // The phone has one output device: any other handle names nothing.
    EXPECT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(1), 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetVolume(nullptr, nullptr), MMSYSERR_INVALPARAM);
    // Reads the volume again to show that the refused calls above did not change it.
    ASSERT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x00006666u);
}

TEST(SoundTest, AudioReloadTakesTheRegistryVolumes) {
    TempDevice device;
    SetVolumeValue(L"Volume", 0x99999999);
    SetVolumeValue(L"Ringer", 0x33333333);
    SetVolumeValue(L"Mute", 5);
    // Writing the values is not enough for this test: the reload is the call that takes them over
    // and records all three in one line.
    AudioUpdateFromRegistry();
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x99999999u);
    EXPECT_EQ(LastJournalLine(),
              "AudioUpdateFromRegistry Volume=0x99999999 Ringer=0x33333333 Mute=0x00000005");
    auto status = platform::SoundStatus();
    // The first line with the label decides; a missing label counts as a mismatch.
    auto has = [&](const std::string& label, const std::string& value) {
        for (const auto& line : status)
            if (line.label == label)
                return line.value == value;
        return false;
    };
    EXPECT_TRUE(has("Audio ringer", "0x33333333"));
    EXPECT_TRUE(has("Audio sound mask", "5"));
}

TEST(SoundTest, PlayedSoundsAreFilesThatHoldAWave) {
    struct Case {
        const char* name;
        const wchar_t* sound;  // as the caller names it
        std::string bytes;     // the file's content; empty: no file is made
        const wchar_t* file;   // where the file is made
        DWORD flags;
        BOOL played;
        std::string lastMs;  // the recorded playing time when played
    };
    platform::ToneSpec quarter;  // 250 ms at 8000 Hz, 8 bits
    // A full second at 16000 Hz with 16 bits. It differs from the default tone in length, rate and
    // sample size, so a playing time computed with fixed values would not give 1000.
    platform::ToneSpec wide{440, 1000, 16000, 16};
    std::string pcm = mxbtest::ReadHostFile(mxbtest::TestData("media/car_door.wav"));
    std::string adpcm = mxbtest::ReadHostFile(mxbtest::TestData("media/secosmic_lo-adpcm.wav"));
    std::string fuzzed = mxbtest::ReadHostFile(mxbtest::TestData("media/hound-oom-malformed.wav"));
    std::string bitmap = mxbtest::ReadHostFile(mxbtest::TestData("media/asprite-32x32-4bpp.bmp"));
    std::string tone = platform::MakeToneWave(quarter);
    // The first 12 bytes are "RIFF", the size and "WAVE", so the extra chunk lands before the
    // format. It has 4 bytes of name, 4 of size, 3 of data and 1 of padding, since chunks start at
    // even offsets: 12 again. The length is passed explicitly because the text contains NULs.
    std::string listFirst =
        tone.substr(0, 12) + std::string("LIST\x03\0\0\0abc\0", 12) + tone.substr(12);
    // A bare name is looked up in \Windows with .wav added, so "Ding" finds \Windows\Ding.wav. In
    // the SND_MEMORY row the file exists and is a good wave, so the flag alone causes the refusal.
    const Case cases[] = {
        {"full path", L"\\My Documents\\Tone.wav", tone, L"\\My Documents\\Tone.wav", SND_ASYNC,
         TRUE, "250"},
        {"names compared without case", L"\\my documents\\TONE.WAV", tone,
         L"\\My Documents\\Tone.wav", SND_ASYNC, TRUE, "250"},
        {"bare name found in \\Windows", L"Ding", platform::MakeToneWave(wide),
         L"\\Windows\\Ding.wav", SND_ASYNC, TRUE, "1000"},
        {"a chunk before the format is passed over", L"\\Listed.wav", listFirst, L"\\Listed.wav",
         SND_ASYNC, TRUE, "250"},
        {"a real PCM file", L"\\Door.wav", pcm, L"\\Door.wav", SND_ASYNC | SND_NODEFAULT, TRUE,
         "338"},
        {"a compressed wave plays too", L"\\Cosmic.wav", adpcm, L"\\Cosmic.wav", SND_ASYNC, TRUE,
         "3265"},
        {"missing file", L"\\Nothing.wav", "", nullptr, SND_ASYNC, FALSE, ""},
        {"not a wave", L"\\Picture.wav", bitmap, L"\\Picture.wav", SND_ASYNC, FALSE, ""},
        {"RIFF WAVE with garbage chunks", L"\\Fuzzed.wav", fuzzed, L"\\Fuzzed.wav", SND_ASYNC,
         FALSE, ""},
        {"a folder is not a sound", L"\\Windows", "", nullptr, SND_ASYNC, FALSE, ""},
        {"a path that leaves the device", L"\\..\\device.db", "", nullptr, SND_ASYNC, FALSE, ""},
        {"sounds in memory are not kept here", L"\\My Documents\\Tone.wav", tone,
         L"\\My Documents\\Tone.wav", SND_ASYNC | SND_MEMORY, FALSE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        if (c.file)
            mxbtest::WriteHostFile(device.Host(c.file), c.bytes);
        EXPECT_EQ(PlaySoundW(c.sound, nullptr, c.flags), c.played);
        if (c.played) {
            // A full path is recorded as the caller spelled it, so \my documents\TONE.WAV keeps
            // its own case; a bare name is recorded as the path of the file found.
            EXPECT_EQ(device.Device().State("sound.last"),
                      platform::ToUtf8(c.sound[0] == L'\\' ? std::wstring(c.sound)
                                                           : std::wstring(c.file)));
            EXPECT_EQ(device.Device().State("sound.last.ms"), c.lastMs);
            EXPECT_EQ(platform::ReadJournal(0).back().operation, "PlaySoundW");
        } else {
            // A refused sound leaves neither a state nor a journal line.
            EXPECT_EQ(device.Device().State("sound.last"), "");
            EXPECT_TRUE(platform::ReadJournal(0).empty());
        }
    }
}

TEST(SoundTest, MessageBeepsAreCounted) {
    TempDevice device;
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_TRUE(MessageBeep(MB_ICONASTERISK));
    // The beeps are counted together whatever their type; the type is kept for the last one only,
    // here 0x40 for MB_ICONASTERISK.
    EXPECT_EQ(device.Device().StateInt("beep.count", 0), 3);
    EXPECT_EQ(LastJournalLine(), "MessageBeep 0x40");
    bool shown = false;
    for (const auto& line : platform::SoundStatus())
        if (line.label == "Message beeps")
            shown = line.value == "3 (last 0x40)";
    EXPECT_TRUE(shown);
}

}  // namespace
