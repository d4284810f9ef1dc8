#include "platform/files/FilesService.h"

#include "platform/files/HostReplace.h"
#include "platform/files/ProgramLinks.h"

namespace platform {

namespace {

Status LinkBuiltPrograms(Device& device, const DeviceProfile&) {
    return InstallProgramLinks(device, HostBinaryFolder());
}

// The calendar's copies are written in the device folder, by a command that may not run again
// for long: what a crashed one left goes when the device opens.
void RemoveCrashedWritersTemporaries(Device& device) {
    RemoveStaleTemporaries(device.Folder());
}

}  // namespace

const ServiceDescriptor kFilesService{.seed = LinkBuiltPrograms,
                                      .opened = RemoveCrashedWritersTemporaries};

}  // namespace platform
