// The subcommands of mxbdevice, one group of them per file, and the table that names them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "device/CommandLine.h"
#include "platform/storage/Device.h"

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
// A moment written as clock set takes it: a local time (its first pass, or the moment the
// clocks jump over it) or, with a final "Z", a time in UTC. Unix milliseconds.
std::optional<std::int64_t> MomentFromText(std::string_view text);
int RunClockSet(const Invocation&);
int RunClockZone(const Invocation&);
// JournalCommand.cpp
int RunJournal(const Invocation&);
// PreviewCommand.cpp
int RunPreview(const Invocation&);
int RunHistory(const Invocation&);
// RegistryCommands.cpp
int RunRegGet(const Invocation&);
int RunRegSet(const Invocation&);
int RunRegDelete(const Invocation&);
int RunRegExport(const Invocation&);
int RunRegImport(const Invocation&);
// StartCommand.cpp
int RunStart(const Invocation&);
// Waits for a started process (see WaitForEndOrWatcher) and says how it ended.
void ReportWait(long pid, bool untilShown = false);
// RuntimeCommands.cpp
int RunSchedule(const Invocation&);
int RunFire(const Invocation&);
int RunRuntime(const Invocation&);
// StatusCommand.cpp
int RunStatus(const Invocation&);
// WindowCommands.cpp
int RunWindows(const Invocation&);
int RunWindow(const Invocation&);
int RunSend(const Invocation&);
// CallCommands.cpp
int RunCallIncoming(const Invocation&);
int RunCallDial(const Invocation&);
int RunCallHangUp(const Invocation&);
// CalendarCommands.cpp
int RunCalendarImport(const Invocation&);
int RunCalendarShow(const Invocation&);
int RunCalendarClear(const Invocation&);
// UiCommands.cpp
int RunUiList(const Invocation&);
int RunUiClick(const Invocation&);
int RunUiSelect(const Invocation&);
int RunUiType(const Invocation&);
int RunUiRow(const Invocation&);
int RunUiLabel(const Invocation&);
int RunUiDropDown(const Invocation&);
int RunUiTree(const Invocation&);
int RunUiShot(const Invocation&);

}  // namespace mxbdevice
