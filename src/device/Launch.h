// Starting device programs the way the phone does (detached, like a tap on an icon) and
// waiting for them: start, fire and the device runtime share it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace mxbdevice {

// The device path a program word names: "MXBTools" is the installed program, anything else a
// device path ("\Windows\x.exe"; "/" may stand for "\").
std::wstring ProgramPath(const std::string& word);

// Starts the program with the words as its command line; gives its process id. A device that
// only records the starts its programs make (see platform::StartRule) still runs this one: it is
// the device's own start, as a tap or the schedule makes it.
platform::Result<long> StartProgram(const std::wstring& devicePath,
                                    const std::vector<std::wstring>& words);

enum class Ending { Ended, BecameWatcher, Shown };

// Waits until the process has ended or owns a window titled "MXBWnd": a run that becomes the
// watcher stays in the watcher's loop, so its end is that moment. untilShown: or until it shows
// a window of its own, which another command can then drive.
Ending WaitForEndOrWatcher(long pid, bool untilShown = false);

}  // namespace mxbdevice
