// The subcommands of mxbdevice, one group of them per file, and the table that names them.
#pragma once

#include <vector>

#include "device/CommandLine.h"
#include "platform/Device.h"

namespace mxbdevice {

struct CommandGroup {
    const char* word;  // "reg"
    const char* summary;
};

const std::vector<CommandSpec>& Commands();
const std::vector<CommandGroup>& CommandGroups();

// The device the command works on, made with the standard profile when it does not exist yet,
// as every program of the project does. nullptr after telling why on standard error.
platform::Device* OpenDevice();

// InitCommand.cpp
int RunInit(const Invocation&);
int RunInstall(const Invocation&);
// ClockCommand.cpp
int RunClockShow(const Invocation&);
int RunClockSet(const Invocation&);
// JournalCommand.cpp
int RunJournal(const Invocation&);

}  // namespace mxbdevice
