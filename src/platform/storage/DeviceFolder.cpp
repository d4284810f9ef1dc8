#include "platform/storage/DeviceFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/storage/Device.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The user's home folder: HOME, else the one the password database gives the user; empty when
// neither names one. Never a shared place such as /tmp, where another user could have made the
// folder first.
fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

}  // namespace

fs::path Device::DefaultFolder() {
    // A relative XDG_DATA_HOME is to be ignored, as the XDG rules say: it would put the device
    // wherever the program happens to start.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        fs::path home = HomeFolder();
        if (home.empty())
            return {};
        base = home / ".local" / "share";
    }
    return base / "mxbtools" / "device";
}

fs::path NormalizedFolder(const fs::path& folder) {
    fs::path p = fs::absolute(folder).lexically_normal();
    return p.has_filename() ? p : p.parent_path();
}

void MakeFolderPrivate(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st;
        if (lstat(it->path().c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 077))
            chmod(it->path().c_str(), st.st_mode & 07700);
    }
    // The owner's own rights stay: a folder its owner made read-only is not made writable.
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        chmod(folder.c_str(), st.st_mode & 07700);
}

bool IsFolderPrivate(const fs::path& folder) {
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && (st.st_mode & 077) == 0;
}

}  // namespace platform
