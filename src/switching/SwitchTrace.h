// The scheduled run tells a debugger each step it takes (OutputDebugStringW, which the device
// journals), so that what a run did, and why, can be followed afterwards by a person or a tool
// (mxbdevice preview reads them from a copy of the phone, history from the phone's journal).
// One line a step, a switch record (core/SwitchRecord.h) with the fields
//
//   switch  ms  at  cause=time|start|end|released  mode  current  hold  back  applies
//           [days  time]  [rule]  [busy  categories  summary]
//
// days and time for a switch time, rule where a calendar entry decided the step, and the
// appointment's fields for its start or end.
#pragma once

#include <optional>
#include <string>

#include "switching/SwitchPlan.h"

namespace switching {

// The step's record, as traced; with the moment of the run that made its mode current, as kept
// in "ModeCause".
std::wstring DescribeSwitchStep(const SwitchStep& step, const RunInputs& inputs,
                                std::optional<ULONGLONG> ranAt = std::nullopt);

// Writes every step of a plan, in order, each with the moment of the run.
void TraceSwitchSteps(const RunPlan& plan, const RunInputs& inputs, ULONGLONG ranAt);

}  // namespace switching
