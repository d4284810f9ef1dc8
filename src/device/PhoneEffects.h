// What a switch did to the phone that a person notices: the settings it changed (volumes, the
// ring, the backlight, the screen, the radio, Bluetooth, ...) and what it did once (a sound it
// played, a program it started, a number it called). The settings are followed through the
// device's journal, one line at a time, from a state read off the device (a copy before its
// runs) or from nothing (the journal's past), so that only what changed is an effect.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/storage/Journal.h"

namespace mxbdevice {

struct PhoneEffect {
    std::string kind;  // "volume", "ring", ..., "plays", "starts", "calls"
    std::string what;  // "1 -> 5", "Vibrate", "\Windows\alarm1.wav"
    std::string Text() const { return kind + " " + what; }
};

// The noticed settings by name, in words ("volume" -> "5", "radio" -> "off"); a setting that is
// not known yet is missing.
using PhoneSettings = std::map<std::string, std::string>;

// The selected device's settings now.
PhoneSettings ReadPhoneSettings();

// Follows one journal line: a setting it writes changes `settings`, and what it does once is
// given back.
std::optional<PhoneEffect> FollowJournalLine(const platform::JournalLine& line,
                                             PhoneSettings& settings);

// The settings that differ, in the order a person reads them (volumes first), as before and
// after where the before is known and a number.
std::vector<PhoneEffect> SettingChanges(const PhoneSettings& before, const PhoneSettings& after);

// The level (0 to 5) of a volume as the modes set it, nullopt for a volume set otherwise: the
// system and phone volumes, and the speaker's.
std::optional<int> WaveVolumeLevel(DWORD value);
std::optional<int> SpeakerVolumeLevel(DWORD value);

}  // namespace mxbdevice
