// The mode's volume levels (0 to 5) in the phone's own units: the system volume, the ringer
// volume and the in-call (earpiece) volume, and the mask of the system sounds, which the audio
// system keeps beside the volumes.
#pragma once

#include "platform/base/Types.h"

namespace apply {

struct VolumeOfLevel {
    DWORD wave16;  // the wave output's volume, one channel
    DWORD wave32;  // both channels, as the shell stores "Volume" and "Ringer"
    DWORD inCall;  // the handset in calls
};

// A level outside 0 to 5 gives 0 in all three. The lowest in-call volume is 0x1111, not
// silence: the phone would make a call inaudible otherwise.
VolumeOfLevel VolumesOfLevel(int level);
// The level of a 32-bit volume of the table; any other volume is level 0.
int LevelOfWaveVolume(DWORD wave32);

// Each gives 0, or -1 when a key opened but did not take a value (or, for the system volume,
// when the wave output reports an error).
int ApplySystemVolume(int level);
int ApplyPhoneVolume(int level);
// The handset volume is set through the telephony phone device "Cellular Phone" as well, so a
// call under way hears it at once; a phone without that device keeps what the registry says.
int ApplySpeakerVolume(int level);
// mask: the system-sound classes (0 to 7), then the audio system reloads its settings.
int ApplySoundMask(int mask);

}  // namespace apply
