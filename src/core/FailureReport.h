// What the program says when the device refused it: a line on standard error, which the device
// keeps in its programs.log for the programs it starts (nobody sees a short run's output
// otherwise), and a run that fails. Each reason is told once.
#pragma once

#include <string>

namespace core {

// Writes "MXBTools: what" to standard error.
void ReportFailure(const std::string& what);

// At the end of a run: tells each refusal of the device that no report has told of yet. Whether
// the device refused anything in this process, which then ends with a failure.
bool ReportDeviceFaults();

}  // namespace core
