// Gives a mode document a notification section for every notification kind of the device that
// it lacks, so each mode can carry its own settings for all of them.
#pragma once

#include "core/SettingsFile.h"

namespace core {

// Kinds whose display name has five characters or fewer, and the "Phone" kind, are left out.
// A new section takes the device's current sound; sections that exist are not changed. The
// caller saves the document. Gives the number of kinds that qualified.
int CaptureNotifications(SettingsFile& document);

}  // namespace core
