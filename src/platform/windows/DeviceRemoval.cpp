#include "platform/windows/DeviceRemoval.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/storage/Device.h"
#include "platform/windows/EventLoop.h"

namespace platform {

namespace {

// The folder itself deleted or moved away, or an entry in it deleted or moved away (device.db
// goes first when the folder is deleted with all in it).
constexpr std::uint32_t kRemovals = IN_DELETE_SELF | IN_MOVE_SELF | IN_DELETE | IN_MOVED_FROM;

struct Watched {
    int fd = -1;
    int folderWatch = -1;
    std::filesystem::path folder;
    dev_t device = 0;
    ino_t database = 0;
};

Watched& TheWatch() {
    static Watched watched;
    return watched;
}

// The device is still in its place when its folder holds the database this process opened.
bool StillThere(const Watched& watched) {
    struct stat st;
    return stat((watched.folder / "device.db").c_str(), &st) == 0 && st.st_dev == watched.device &&
           st.st_ino == watched.database;
}

void OnChange() {
    Watched& watched = TheWatch();
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        ssize_t n = read(watched.fd, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break;
    }
    // A process that chose another device since (tests do) has left this one behind.
    if (watched.folder.empty() || Device::ChosenFolder() != watched.folder || StillThere(watched))
        return;
    // Nothing is left to save: the device's files are gone with it.
    std::fprintf(stderr, "the device at %s was removed: this process ends\n",
                 watched.folder.c_str());
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void EndWhenDeviceRemoved() {
    Device* device = Device::Current();
    if (!device)
        return;
    Watched& watched = TheWatch();
    if (watched.fd >= 0 && watched.folder == device->Folder())
        return;
    struct stat st;
    if (stat((device->Folder() / "device.db").c_str(), &st) != 0)
        return;
    if (watched.fd < 0) {
        watched.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watched.fd < 0)
            return;
        EventLoop().WatchReadable(watched.fd, OnChange);
    }
    // One device at a time: a process that moved to another device watches that one.
    if (watched.folderWatch >= 0)
        inotify_rm_watch(watched.fd, watched.folderWatch);
    watched.folder = device->Folder();
    watched.device = st.st_dev;
    watched.database = st.st_ino;
    watched.folderWatch =
        inotify_add_watch(watched.fd, watched.folder.c_str(), kRemovals | IN_ONLYDIR);
}

}  // namespace platform
