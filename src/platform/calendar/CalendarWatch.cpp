// Change notices of the calendar: inotify on the device folder (the file itself may be
// replaced or removed, so its folder is what is watched), served by the process's event loop.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/calendar/Calendar.h"
#include "platform/storage/Device.h"
#include "platform/windows/EventLoop.h"
#include "platform/windows/Windows.h"

namespace platform {

namespace {

// Every way the file can change: written (in place or truncated), made, removed, renamed
// away, or another file renamed over it.
constexpr std::uint32_t kChanges =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

struct Watch {
    int fd = -1;
    int folderWatch = -1;
    std::filesystem::path folder;
    std::string name;
    std::vector<HWND> windows;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

void Notify() {
    Watch& watch = TheWatch();
    std::erase_if(watch.windows, [](HWND window) { return !IsWindow(window); });
    for (HWND window : watch.windows)
        PostMessageW(window, kCalendarChangeNotice, 0, kCalendarFolderNumber);
}

// Reads every event that is queued and sends one notice for all of them, so a writer's
// open-write-close (or a rename with its removal) makes one notice, not one per step.
void OnReadable() {
    Watch& watch = TheWatch();
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool changed = false;
    for (;;) {
        ssize_t n = read(watch.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            p += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW)
                changed = true;
            if (event->wd != watch.folderWatch)
                continue;
            if (event->mask & IN_IGNORED)
                watch.folderWatch = -1;  // the folder itself went
            if (event->len > 0 && watch.name == event->name && (event->mask & kChanges))
                changed = true;
        }
    }
    if (changed)
        Notify();
}

}  // namespace

BOOL WatchCalendarChanges(HWND window) {
    if (!window || !IsWindow(window))
        return FALSE;
    Device* device = Device::Current();
    if (!device)
        return FALSE;
    Watch& watch = TheWatch();
    if (watch.fd < 0) {
        watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch.fd < 0)
            return FALSE;
        EventLoop().WatchReadable(watch.fd, OnReadable);
    }
    std::filesystem::path file = device->CalendarFile();
    if (watch.folderWatch < 0 || watch.folder != file.parent_path()) {
        // A process that moved to another device watches that device's calendar from now on.
        if (watch.folderWatch >= 0)
            inotify_rm_watch(watch.fd, watch.folderWatch);
        watch.windows.clear();
        watch.folder = file.parent_path();
        watch.name = file.filename().string();
        watch.folderWatch =
            inotify_add_watch(watch.fd, watch.folder.c_str(), kChanges | IN_ONLYDIR);
        if (watch.folderWatch < 0)
            return FALSE;
    }
    if (std::find(watch.windows.begin(), watch.windows.end(), window) == watch.windows.end())
        watch.windows.push_back(window);
    return TRUE;
}

}  // namespace platform
