// The two steps of a scheduled run that decide what to switch: calendar rules first, then
// switch times.
#pragma once

void RunCalendarSwitch();
void RunTimeSwitch();
