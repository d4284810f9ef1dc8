/*
 * Holds the table of mxbdevice's commands and the list of its command groups, and opens the device
 * for the functions the table names. A row joins the path a user types with its word limits,
 * options and function. RunCommandLine finds the row, checks the call against it and calls the
 * function, while the help and usage lines are printed from the same row, so a change to a row
 * alters parsing and help together. The limits in a row are what a function relies on when it
 * reads its positional words, so the two must be changed together.
 */
#include "device/Commands.h"

#include <cstdio>

#include "device/OutputFormat.h"

namespace mxbdevice {

namespace {

// One row per command: its words, what it does, how many positional words it takes, its
// function and its options. The help is made from this table.
// clang-format off
const std::vector<CommandSpec> kCommands = {
    {"init", "", "creates a device of that profile (refuses an existing one without --force)", 0, 0, RunInit,
     {{"--dpi", "96|192", "screen density: 240 x 320 at 96, 480 x 640 at 192 (96)"},
      {"--bt", "ms|widcomm|both|none", "the Bluetooth stacks the phone has (ms)"},
      {"--headset-key", nullptr, "with the maker's headset profile key (the standard)"},
      {"--no-headset-key", nullptr, "without the maker's headset profile key"},
      {"--model", "TEXT", "the model name in the registry (MXB Phone 5)"},
      {"--no-power-escapes", nullptr, "a display driver without the power-management escapes"},
      {"--force", nullptr, "replaces a device that exists"}}},
    {"install", "", "renews the program links in \\Program Files\\MXBTools", 0, 0, RunInstall},
    {"status", "", "what the phone is set to now", 0, 0, RunStatus, {kFormatOption}},
    {"reg get", "KEY [NAME]", "prints values in .reg form (NAME '' is the default value)", 1, 2, RunRegGet},
    {"reg set", "KEY NAME dword:HEX|sz:TEXT|hex:BYTES", "sets a value, making the key when it is missing", 3, 3,
     RunRegSet},
    {"reg delete", "KEY [NAME]", "deletes a value, or the key with everything below it", 1, 2, RunRegDelete},
    {"reg export", "[KEY]", "prints the registry, or one key and what is below it, as REGEDIT4 text", 0, 1,
     RunRegExport},
    {"reg import", "FILE", "reads a REGEDIT4 file (- for standard input); a file with an error changes nothing",
     1, 1, RunRegImport},
    {"journal", "", "prints the journal, oldest first: SEQ TIME PID OPERATION ARGUMENTS", 0, 0, RunJournal,
     {{"--since", "SEQ", "only the lines after SEQ"},
      {"--follow", nullptr, "keeps printing new lines until stopped (SIGINT, SIGTERM)"},
      kFormatOption}},
    {"clock show", "", "prints the device's local time and its time zone", 0, 0, RunClockShow},
    {"clock set", "YYYY-MM-DDTHH:MM:SS", "sets the device's local time to that now; the clock then runs on (set "
     "back, the programs waiting for a time are told)", 1, 1, RunClockSet},
    {"clock zone", "NAME", "sets the device's time zone (an IANA name: Europe/Berlin); the programs waiting for a "
     "time are told", 1, 1, RunClockZone},
    {"calendar import", "FILE.ics", "makes an iCalendar file the device's calendar", 1, 1, RunCalendarImport},
    {"calendar show", "", "the appointments under way and to come: start, end, busy status, categories, summary",
     0, 0, RunCalendarShow, {{"--count", "N", "at most N of them (20)"}, kFormatOption}},
    {"calendar clear", "", "empties the device's calendar", 0, 0, RunCalendarClear},
    {"schedule", "", "the pending start registrations: time and program", 0, 0, RunSchedule, {kFormatOption}},
    {"fire", "", "sets the clock forward to the next registered start (one already due keeps the clock) and "
                 "starts it, as the runtime would; waits until it has ended or has become the watcher", 0, 0, RunFire},
    {"preview", "", "a dry run of the coming days on a copy of the device: when the phone will switch modes, why, "
                    "and what each switch does; the device stays as it is", 0, 0, RunPreview,
     {{"--days", "N", "how many days ahead, 1 to 366 (7)"},
      {"--from", "YYYY-MM-DDTHH:MM:SS[Z]", "the moment to start from (the device clock's now)"},
      {"--picture", "FILE.png", "also draws the days as a timeline, one row a day"},
      {"--past", "N", "the picture also shows the N days before, from the device's records, now marked"},
      kFormatOption}},
    {"history", "", "the switches the phone made in the past days, from the device's own records: when, "
                    "why, and what each did", 0, 0, RunHistory,
     {{"--days", "N", "how many days back, 1 to 366 (7)"},
      {"--picture", "FILE.png", "also draws the days as a timeline, one row a day"},
      kFormatOption}},
    {"run", "", "the phone switched on, until stopped: registered starts, the today item, the tray windows", 0, 0,
     RunRuntime},
    {"start", "PROGRAM [WORDS...]", "starts a device program detached (MXBTools: the installed program)", 1, -1,
     RunStart, {{"--wait", nullptr, "returns when it has ended or has become the watcher"},
                {"--shown", nullptr, "returns as --wait does, or as soon as it shows a window"}}, true},
    {"call incoming", "NUMBER", "a call comes in", 1, 1, RunCallIncoming},
    {"call dial", "NUMBER", "a call is dialed", 1, 1, RunCallDial},
    {"call hangup", "", "every call under way ends", 0, 0, RunCallHangUp},
    {"windows", "", "the live windows, top to bottom: handle, process, class, title", 0, 0, RunWindows,
     {kFormatOption}},
    {"window", "TITLE", "keeps a window of that title open and journals every message it receives, until stopped",
     1, 1, RunWindow,
     {{"--parent", "TITLE", "a child of the first window with that title"},
      {"--answer", "N", "the result it gives every message (0)"}}},
    {"send", "TITLE MESSAGE [WPARAM [LPARAM]]",
     "sends a message (a number, WM_CLOSE or WM_COMMAND) to the first window with that title; prints the result",
     2, 4, RunSend},
    {"ui list", "WINDOW", "the window (its title or handle) and its controls in creation order: names, texts, "
                          "states, entries, tree items, report rows", 1, 1, RunUiList},
    {"ui click", "WINDOW CONTROL", "taps a button or check box (CONTROL: its name, #INDEX or text)", 2, 2,
     RunUiClick},
    {"ui select", "WINDOW CONTROL ENTRY", "chooses an entry of a drop-down list (ENTRY: its text or #POSITION)", 3,
     3, RunUiSelect},
    {"ui type", "WINDOW CONTROL TEXT", "replaces the text of an edit box or a list's edit field as typing would; "
                                       "sets a time picker (TEXT: a time as it shows one, 18:45)", 3, 3, RunUiType},
    {"ui row", "WINDOW CONTROL ROW", "taps a row of a report list (ROW: its index from 0), which chooses it", 3, 3,
     RunUiRow},
    {"ui label", "WINDOW CONTROL ROW TEXT", "edits a report list row's first text in place and ends with Enter; "
                                           "the window decides whether the row keeps it", 4, 4, RunUiLabel},
    {"ui dropdown", "WINDOW CONTROL open|close", "opens a drop-down list, or closes it without a choice", 3, 3,
     RunUiDropDown},
    {"ui tree", "WINDOW CONTROL expand|collapse|tap|doubletap [PATH]",
     "taps an item's expand button or the item itself (no PATH: the tree's empty space)", 3, 4, RunUiTree},
    {"ui shot", "WINDOW FILE.png", "saves a picture of the window", 2, 2, RunUiShot},
};
// clang-format on

const std::vector<CommandGroup> kGroups = {
    {"reg", "The device registry"},
    {"clock", "The device clock"},
    {"calendar", "The device calendar"},
    {"call", "Phone calls, as the network brings them"},
    {"ui", "Window automation: what a person does in a window, for scripts and tests"},
};

}  // namespace

// The order of the rows is the order in the help, and the first row with a matching path wins. The
// two numbers are the least and the most positional words: "reg get" has 1 and 2, so no word is
// answered with "missing words" and a third is named as unexpected. Start has -1 for no upper
// limit, and its final true hands the words after PROGRAM through unparsed. Summaries carry no
// full stop, since the command's help page adds one. The parser keeps pointers to rows, which stay
// valid because the table is constant.
const std::vector<CommandSpec>& Commands() {
    return kCommands;
}
// A path of two words can be reached only when its first word is listed here. Without the "clock"
// entry, "clock show" would be looked up as "clock" alone and refused as an unknown command. A
// group's word must not also be the path of a command, because groups are tried first and would
// hide it. The group's help picks its rows by comparing this word with the first word of each
// path, so both must be spelled alike.
const std::vector<CommandGroup>& CommandGroups() {
    return kGroups;
}

// Fail prints the reason, but its exit code is dropped because this function gives back a pointer.
// A command that gets nullptr therefore has to return kExitFailed itself, and should not call Fail
// again, which would print a second message. When the device refused a read or write and nothing
// has told of it yet, Fail prints that refusal in place of the text built here. The folder named
// in the message comes from ChosenFolder, so the user sees which device was meant.
platform::Device* OpenDevice() {
    platform::Device* device = platform::Device::Current();
    if (!device)
        (void)Fail("cannot open the device at " + platform::Device::ChosenFolder().string() + ": " +
                   platform::Device::OpenError());
    // The pointer is passed on just as Device::Current gave it, nullptr included, so a caller must
    // test it before use.
    return device;
}

}  // namespace mxbdevice
