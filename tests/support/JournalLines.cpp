/*
 * Reads the journal afresh on each call and keeps nothing in between. A test can take JournalEnd
 * before an action and pass it to JournalSince afterwards, to get just the lines that came after
 * it.
 */
#include "support/JournalLines.h"

#include "platform/storage/Journal.h"

namespace mxbtest {

namespace {

std::string Compared(const platform::JournalLine& line) {
    return line.operation + " " + line.arguments;
}

}  // namespace

std::int64_t JournalEnd() {
    auto lines = platform::ReadJournal(0);
    return lines.empty() ? 0 : lines.back().seq;
}

std::vector<std::string> JournalSince(std::int64_t seq) {
    std::vector<std::string> lines;
    for (const auto& line : platform::ReadJournal(seq))
        lines.push_back(Compared(line));
    return lines;
}

std::string LastJournalLine() {
    auto lines = platform::ReadJournal(0);
    return lines.empty() ? "" : Compared(lines.back());
}

// The operation must match in full, the arguments only as a part: "b c" is found in "a b c d".
bool JournalHas(const std::string& operation, const std::string& arguments, long pid) {
    for (const auto& line : platform::ReadJournal(0))
        if (line.operation == operation && line.arguments.find(arguments) != std::string::npos &&
            (pid == 0 || line.pid == pid))
            return true;
    return false;
}

}  // namespace mxbtest
