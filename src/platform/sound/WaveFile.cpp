/*
 * Builds a tone in memory as a 44-byte header followed by computed samples; the header's sizes
 * come from the sample count, so the loop must write exactly that many.
 */
#include "platform/sound/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {

namespace {

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MakeToneWave(const ToneSpec& tone) {
    const unsigned bits = tone.bitsPerSample == 16 ? 16 : 8;
    const unsigned bytesPerSample = bits / 8;
    const std::uint32_t samples = tone.sampleRate * tone.durationMs / 1000;
    const std::uint32_t dataSize = samples * bytesPerSample;

    std::string out;
    out.reserve(44 + dataSize);
    out += "RIFF";
    PutLe(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);  // the PCM format block
    PutLe(out, 1, 2);   // PCM
    PutLe(out, 1, 2);   // mono
    PutLe(out, tone.sampleRate, 4);
    PutLe(out, tone.sampleRate * bytesPerSample, 4);
    PutLe(out, bytesPerSample, 2);
    PutLe(out, bits, 2);
    out += "data";
    PutLe(out, dataSize, 4);

    // A short fade at both ends keeps the tone from starting and stopping with a click.
    const double fade = tone.sampleRate / 100.0;
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The lowest of full level, ramp up and ramp down wins. At 8000 Hz the fade spans 80
        // samples, so sample 40 has half the level, and the first and last are silent.
        double envelope = std::min({1.0, i / fade, (samples - 1 - i) / fade});
        double level = 0.6 * envelope *
                       std::sin(2 * std::numbers::pi * tone.frequencyHz * i / tone.sampleRate);
        // Eight-bit samples are centred on 128, sixteen-bit ones on zero; the 0.6 peak keeps both
        // within range, at about 52 to 204 for eight bits.
        if (bits == 8)
            PutLe(out, static_cast<std::uint32_t>(std::lround(128 + 127 * level)), 1);
        else
            PutLe(out,
                  static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(32767 * level))),
                  2);
    }
    return out;
}

}  // namespace platform
