// The device journal as tests compare it: each line as "OPERATION ARGUMENTS", without the
// number, time and process that differ from run to run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mxbtest {

// The number of the newest line (0 for an empty journal), to read what comes after it.
std::int64_t JournalEnd();
// The lines after line seq, oldest first.
std::vector<std::string> JournalSince(std::int64_t seq);
// The newest line, "" for an empty journal.
std::string LastJournalLine();
// Whether a line of the operation has the arguments within its own (of the process pid, unless
// pid is 0).
bool JournalHas(const std::string& operation, const std::string& arguments, long pid = 0);

}  // namespace mxbtest
