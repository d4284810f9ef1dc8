// The phone call monitor: the voice line opened with monitor rights only, whose callback turns
// Bluetooth on while a call is under way for the modes that ask for that ("BT State" 5 and 6),
// so a headset can take the call. It lives in the watcher's process; its state is process-wide.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "apply/BluetoothApply.h"
#include "platform/telephony/Telephony.h"

namespace switching {

// Opens the monitor: telephony started (retried for 5000 ms while it restarts), the last voice
// line chosen, opened to monitor, told which line states to report. A step that fails leaves
// the monitor stopped.
void StartPhoneMonitor();
// Closes the line and shuts telephony down, with whatever handles there are.
void StopPhoneMonitor();
// Whether a line is open and reporting.
bool PhoneMonitorRunning();

// 1 a call begins, 0 it ends: the Bluetooth state that the current mode's "BT State" wants for
// it, through the mode's own Bluetooth setting. Nothing of the mode is written. The end of a
// call whose beginning asked the Widcomm stack on switches it off also when it is not up yet:
// as soon as it comes up, within a minute.
void CallBluetoothSwitch(int callBegins);

enum class CallEvent { None, Begins, Ends };
// What a line callback's message and first parameter mean for the monitor: a new call on the
// line or a dialing call begins one, a disconnected call ends it.
CallEvent CallEventOf(DWORD message, DWORD_PTR param1);

}  // namespace switching
