#include "switching/ScheduledRun.h"

// FIXME: arrives with the apply / automatic-switching work
void RunCalendarSwitch() {}
void RunTimeSwitch() {}
