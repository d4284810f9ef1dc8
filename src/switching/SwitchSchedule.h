// The one pending start registration of the program: its next switch time or calendar
// boundary.
#pragma once

// Computes the next moment and registers it with the platform, replacing the previous one.
void ScheduleNextSwitch();
