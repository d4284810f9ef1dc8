// Small sound files that the device's file system is made with: mono PCM WAV of one short tone.
#pragma once

#include <string>

namespace platform {

struct ToneSpec {
    unsigned frequencyHz = 880;
    unsigned durationMs = 250;
    unsigned sampleRate = 8000;
    unsigned bitsPerSample = 8;  // 8 (unsigned samples) or 16 (signed, little-endian)
};

// The bytes of a complete RIFF/WAVE file holding the tone.
std::string MakeToneWave(const ToneSpec& tone);

}  // namespace platform
