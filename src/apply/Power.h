// The power manager's suspend time-outs, HKEY_LOCAL_MACHINE
// \System\CurrentControlSet\Control\Power\Timeouts, in seconds.
#pragma once

#include <array>

#include "apply/RegistryWrite.h"

namespace apply {

// On battery, then on external power.
extern const std::array<DwordSetting, 2> kSuspendTimeouts;

}  // namespace apply
