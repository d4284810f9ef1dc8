// The first step of a scheduled run: the device is switched on, a dark screen stays dark, the
// idle timer is reset and kept reset while the run lasts.
#pragma once

void WakeUpStep();
