// Writes a mode's notification sections into the device's notification settings.
#pragma once

#include <string>

namespace apply {

// path: the mode file; every caller of ApplyMode calls this right after it with the same path.
void ApplyNotifications(const std::wstring& path);

}  // namespace apply
