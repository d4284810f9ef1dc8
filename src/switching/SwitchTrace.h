// The scheduled run tells a debugger each step it takes (OutputDebugStringW, which the device
// journals), so that what a run did, and why, can be followed afterwards by a person or a tool
// (mxbdevice preview reads them from a copy of the phone). One line a step, fields separated by
// tabs:
//
//   switch  ms=UNIX_MS  at=LOCAL_MOMENT  cause=time|start|end|released  mode=N  current=N
//           hold=0|1  back=SWITCHMODE  applies=0|1  [days=DAYS  time=HH:MM]
//           [rule=MODE:BUSY:CATEGORY/]  [busy=N  categories=TEXT  summary=TEXT]
//
// cause: a mode's switch time (mode is that mode, days and time its entry that fell due, as
// stored and as a time of day), an appointment's start or end, or a calendar's
// mode released because no running appointment holds it any more. current, hold and back are
// "DefaultMode", whether the calendar holds it and "SwitchMode" after the step; applies whether
// the step makes current the phone's mode. rule is the calendar entry that decided the step, and
// the appointment's fields follow for its start or end; summary comes last. Tabs and line breaks
// inside a text are written as blanks, so every field stays one field.
#pragma once

#include <string>

#include "switching/SwitchPlan.h"

namespace switching {

std::wstring DescribeSwitchStep(const SwitchStep& step, const RunInputs& inputs);

// Writes every step of a plan, in order.
void TraceSwitchSteps(const RunPlan& plan, const RunInputs& inputs);

}  // namespace switching
