// A process that serves windows lives until someone closes them. When its device folder is
// deleted (or moved or replaced), no one can: its windows are in a database that no other
// process finds any more, and the next process makes a new device beside it. So such a process
// watches its device folder, as the calendar's change is watched, and ends when the device it
// opened is no longer in its place.
#pragma once

namespace platform {

// Starts the watch for this process's device; called when the process begins to serve windows.
// A second call for the same device does nothing.
void EndWhenDeviceRemoved();

}  // namespace platform
