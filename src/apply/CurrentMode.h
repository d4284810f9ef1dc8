// Making a mode current: applying its file to the device and recording it in the global
// settings. Every switch of the program, whoever starts it (the command line, the windows, the
// scheduled run, the manage dialog), goes through MakeModeCurrent; the callers differ only in
// the order of the two steps, in what they record beside "DefaultMode" and in whether the
// today item and the tray are told.
#pragma once

#include <string>

#include "core/GlobalSettings.h"

// ApplyMode and then ApplyNotifications with the same mode file, as one transaction of the
// device (committed early only where the apply waits for another process). A file that does not
// load applies nothing.
void ApplyModeFile(const std::wstring& path);

enum class SwitchOrder {
    // What is recorded is what the phone has been set to.
    ApplyThenRecord,
    // The mode is recorded and shown as current at once; applying it can take a while (radio,
    // Bluetooth).
    RecordThenApply,
};

enum class Refresh {
    // The today item and the tray are told right after the mode is recorded (BroadcastRefresh).
    Tell,
    // Nobody is told; they show the new mode at the next refresh.
    Quiet,
};

// Applies the mode file of record.mode and records the mode as current (RecordCurrentMode), in
// the given order.
void MakeModeCurrent(const ModeRecord& record, SwitchOrder order = SwitchOrder::ApplyThenRecord,
                     Refresh refresh = Refresh::Tell);
