#include "switching/SwitchSchedule.h"

// FIXME: arrives with the apply / automatic-switching work
void ScheduleNextSwitch() {}
