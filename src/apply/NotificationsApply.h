// Writes a mode's notification sections into the device's notification settings.
#pragma once

#include <string>

#include "core/SettingsFile.h"

namespace apply {

// path: the mode file; every caller of ApplyMode calls this right after it with the same path.
void ApplyNotifications(const std::wstring& path);
// The same with the mode file loaded (empty when it did not load).
void ApplyNotifications(core::SettingsFile& mode);

}  // namespace apply
