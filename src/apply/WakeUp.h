// The first step of a scheduled run: the device may have been asleep when the platform started
// the program, so the system is switched on, a dark screen stays dark, and the idle timer is
// reset and kept reset for as long as the process takes messages.
#pragma once

#include "platform/base/Types.h"

namespace apply {

// The thread timer that repeats the activity key event every second.
constexpr UINT_PTR kKeepAwakeTimer = 12;
constexpr UINT kKeepAwakePeriodMs = 1000;

void WakeUpStep();

}  // namespace apply
