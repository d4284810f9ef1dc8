// The notification sections of a mode file: one group per notification kind of the device,
//
//     \t<Notification : Name>
//     \t\t<Options : 1073741832>
//     \t\t<Duration : 10>
//     \t\t<Wave : Alarm1>
//
// standing after the mode's value lines and before "<\Mode>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/SettingsFile.h"

namespace core {

// What a section added for a kind of the device starts with: the base value that every options
// number carries (0x40000000) with the message box shown (8), and a ten-minute duration.
constexpr int kNewSectionOptions = 1073741832;  // 0x40000008
constexpr int kNewSectionDuration = 10;

// The text of one section, as it stands in a mode file (LF line ends).
std::wstring NotificationSectionText(std::wstring_view name, int options, int duration,
                                     std::wstring_view wave);

// The n-th section in text order (n counted from 1): its name and, read by
// ReadNotificationSection, its options, duration and wave. options, duration and wave are
// reset first; without an n-th section the name is left as it was and the result is false.
bool NotificationSectionAt(SettingsFile& document, int n, std::wstring& name, int& options,
                           int& duration, std::wstring& wave);

// The names of sections 1, 2, ... as NotificationSectionAt gives them (a section without a name
// there is left out), found in one pass over the text, however many there are.
std::vector<std::wstring> NotificationSectionNames(const SettingsFile& document);

// Reads the first section whose heading names it, as NotificationSectionAt gives names: the name
// elsewhere in the text (in a sound's path, inside a longer name) is no section of it.
// options and duration start at 0, wave keeps what the caller gave unless the section has one.
// A name that no section has gets a new section with the caller's wave, before the first
// section or, in a mode without sections, before "<\Mode". -1 for an empty document, else 0.
int ReadNotificationSection(SettingsFile& document, std::wstring_view name, int& options,
                            int& duration, std::wstring& wave);

// Writes the three values into the first section whose heading names it, or adds a section
// before the first one. A mode without sections gets none from here.
void WriteNotificationSection(SettingsFile& document, std::wstring_view name, int options,
                              int duration, std::wstring_view wave);

}  // namespace core
