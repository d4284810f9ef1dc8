// The phone's sound services: the wave output volume, playing sound files, the audio system's
// reload of its registry settings, and message beeps. The emulated device plays nothing aloud:
// it keeps what a listener would notice (volume, the last sound played, beeps) and journals it.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/storage/ServiceDescriptor.h"

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// The handle of a wave output device may be its device number; the phone has device 0 only,
// so a null handle names it.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// Plays a WAV file without waiting for it. The sound is a device path, or a bare name of a
// sound in \Windows (".wav" is added when it has no extension). A file that is missing,
// unreadable or not a WAV plays nothing and gives FALSE, as do sounds from memory or resources,
// which this device does not keep. A null sound stops the one playing.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

// Re-reads HKEY_CURRENT_USER \ControlPanel\Volume ("Volume", "Ringer", "Mute") into the audio
// state; values that are missing keep what the audio system had.
void AudioUpdateFromRegistry();

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;

BOOL MessageBeep(UINT type);

namespace platform {

// Wave volume, audio settings, the last sound played and the beeps.
std::vector<StatusLine> SoundStatus();
extern const ServiceDescriptor kSoundService;

}  // namespace platform
