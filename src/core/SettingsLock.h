// One change of the program's settings at a time, across every process of the device. Several
// programs run at once (a scheduled run, "SetMode", the windows, the watcher); each change is a
// load, change and save of a whole file, so of two at once the later save would put back what
// the earlier one changed. Held for the whole of: a switch of mode, from reading why the current
// mode is current to recording the new one; a registration of the next switch; every
// read-modify-write of the global file or of a mode file. A process may take it again while it
// holds it.
#pragma once

#include "platform/base/Types.h"

namespace core {

class SettingsLock {
  public:
    SettingsLock();
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

  private:
    HANDLE mutex_ = nullptr;
    bool owned_ = false;
};

}  // namespace core
