// Making a mode current: applying its file to the device and recording it in the global
// settings. Every switch of the program, whoever starts it (the command line, the windows, the
// scheduled run, the manage dialog), goes through MakeModeCurrent; the callers differ only in
// the order of the two steps, in what they record beside "DefaultMode" and in whether the
// today item and the tray are told.
#pragma once

#include <string>

#include "core/GlobalSettings.h"

namespace apply {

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

// Applies the mode file of record.mode and records the mode as current (RecordValues), in
// the given order. A mode is never left recorded as current when the device refused any of its
// apply: with ApplyThenRecord it is not recorded then, with RecordThenApply what the record
// replaced is put back (and the today item and the tray are told again); a record the device
// refuses is not followed by the apply. Whether the mode is current now; when it is not, the
// reason has been reported (ReportFailure) and the run ends with a failure.
[[nodiscard]] bool MakeModeCurrent(const core::ModeRecord& record,
                                   SwitchOrder order = SwitchOrder::ApplyThenRecord,
                                   Refresh refresh = Refresh::Tell);

// The current mode applied again as it stands, after the Tools window (where any mode may have
// been edited) has closed: the user has seen the current mode and kept it, which counts as
// choosing it ("ModeChosenTime"). With Refresh::Tell the today item and the tray are told before
// it is applied. Nothing else is recorded: the mode stays current for the reason it was.
void ApplyCurrentModeAgain(Refresh refresh);

}  // namespace apply
