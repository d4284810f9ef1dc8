// The device's refusals: a read or a write that its storage would not carry out, because the
// database is damaged, the disk is full, the device folder is read-only, a file's rights do not
// allow it or the disk failed.
// The platform's calls answer such a refusal as the phone would (a failed write, a value not
// found), which a program that skips failed device operations passes over. But a refusal is not
// one of the ordinary answers (a key or a file that does not exist): what was asked did not
// reach the device. So each one is noted here too, and the programs look here before they
// report success.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Notes a refusal, in the form "cannot write the device database D/device.db: disk full". A
// reason noted before is kept once.
void NoteDeviceFault(const std::string& reason);

// The reasons noted in this process, oldest first (the first few different ones).
std::vector<std::string> DeviceFaults();

// The first refusal noted from the watch's construction on, for a task that must know whether
// all of it reached the device. Watches nest; each sees what was noted while it lived.
class DeviceFaultWatch {
  public:
    DeviceFaultWatch();
    ~DeviceFaultWatch();
    DeviceFaultWatch(const DeviceFaultWatch&) = delete;
    DeviceFaultWatch& operator=(const DeviceFaultWatch&) = delete;

    const std::optional<std::string>& Fault() const { return first_; }

  private:
    friend void NoteDeviceFault(const std::string& reason);
    std::optional<std::string> first_;
    DeviceFaultWatch* outer_;
};

// Why a host file operation that failed with this errno was refused by the device ("disk
// full"); nullopt for the ordinary answers (no such file, a name in use, ...).
std::optional<std::string> RefusalOf(int error);

// "what: why" for a host file operation that failed with this errno ("cannot remove
// D/calendar.ics: the device folder is read-only"), noted when it is a refusal; the system's own
// text says why otherwise.
std::string HostFileError(const std::string& what, int error);

}  // namespace platform
