// The device's journal: one line for every effect a platform call has on the device,
//   SEQ TIME PID OPERATION ARGUMENTS
// with the platform function's own name as OPERATION. Secrets never reach it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace platform {

// Appends one line (inside the current write batch, if any). Without a device nothing happens.
void Journal(std::string_view operation, std::string_view arguments);

struct JournalLine {
    std::int64_t seq = 0;
    std::string time;
    long pid = 0;
    std::string operation;
    std::string arguments;
    std::string Format() const;  // the printed form
};

// Lines after sinceSeq, oldest first, at most limit of them (0: all).
std::vector<JournalLine> ReadJournal(std::int64_t sinceSeq, std::size_t limit = 0);

// The newest line's seq, 0 for an empty journal: where a reader of what comes next starts.
std::int64_t LastJournalSeq();

// Argument spellings shared by the services, so every line reads alike.
std::string JournalHex(DWORD value, int digits = 8);  // 0x66666666
std::string JournalText(std::wstring_view text);      // "text", quoted so blanks show
// The text of a JournalText spelling at the start of `arguments`, and in *rest what follows it
// (its blank left out); nullopt when the arguments do not start with one.
std::optional<std::string> ReadJournalText(std::string_view arguments,
                                           std::string_view* rest = nullptr);

// Keeps at least this many of the newest lines.
constexpr std::int64_t kJournalKeep = 100000;

}  // namespace platform
