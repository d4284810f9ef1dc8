// The program a mode starts when it is applied ("ProgramToRun"), also started by the mode
// editor's run button to try it.
#pragma once

#include <string>

namespace apply {

// Starts the program with no command line and lets it run on its own; nothing is waited for.
// An empty or wrong path starts nothing.
void StartModeProgram(const std::wstring& program);

}  // namespace apply
