#include "platform/files/DevicePaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cwctype>
#include <string_view>
#include <vector>

#include "platform/base/Text.h"
#include "platform/storage/Device.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The names of a device path below "\": nullopt for a path the device refuses.
std::optional<std::vector<std::wstring_view>> DeviceNames(std::wstring_view path) {
    if (path.empty())
        return std::nullopt;
    std::vector<std::wstring_view> names;
    if (path.front() == L'\\')
        path.remove_prefix(1);
    if (path.empty())
        return names;  // the root itself
    // A drive letter names a place outside the device.
    if (path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0]))
        return std::nullopt;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find(L'\\', start);
        std::wstring_view name =
            path.substr(start, end == std::wstring_view::npos ? end : end - start);
        if (name.empty() || name == L".." ||
            name.find_first_of(std::wstring_view(L"/\0", 2)) != std::wstring_view::npos)
            return std::nullopt;
        if (name != L".")  // the folder it stands in
            names.push_back(name);
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return names;
}

// The entry of a folder whose name equals `name` without regard to case; of several, the first
// in byte order, so the choice is always the same.
std::optional<std::string> FindNoCase(const std::string& folder, std::wstring_view name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (EqualsNoCase(FromUtf8(candidate), name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    closedir(dir);
    return best;
}

// Where a host path leads through every link in it, as realpath(3) does, but also for a path
// whose end does not exist (yet): a missing name is taken as it stands, and a dangling link
// leads to where it points. nullopt for links that go round in a loop.
std::optional<fs::path> Followed(const fs::path& path) {
    constexpr int kMostLinks = 40;     // as the kernel allows
    std::vector<std::string> pending;  // the names still to walk, the next one last
    auto push = [&pending](const fs::path& names) {
        std::vector<std::string> in;
        for (const auto& name : names.relative_path())
            in.push_back(name.string());
        pending.insert(pending.end(), in.rbegin(), in.rend());
    };
    push(fs::absolute(path));
    fs::path at = "/";
    int links = 0;
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            at = at.parent_path();  // `at` holds no link, so this is where ".." leads
            continue;
        }
        fs::path next = at / name;
        char target[PATH_MAX];
        ssize_t length = readlink(next.c_str(), target, sizeof target);
        if (length < 0) {
            at = std::move(next);  // no link, or nothing there yet
            continue;
        }
        if (++links > kMostLinks)
            return std::nullopt;
        fs::path leads(std::string(target, static_cast<std::size_t>(length)));
        if (leads.is_absolute())
            at = "/";
        push(leads);
    }
    return at;
}

// Where a symbolic link below root leads, as a path below root; nullopt when that is outside.
std::optional<fs::path> LinkInside(const fs::path& link, const fs::path& root) {
    auto target = Followed(link);
    auto realRoot = Followed(root);
    if (!target || !realRoot)
        return std::nullopt;
    fs::path below = target->lexically_relative(*realRoot);
    if (below.empty() || *below.begin() == "..")
        return std::nullopt;
    return below == "." ? root : root / below;
}

// Whether every name of a host path is there as spelled and none of them is a link (the last
// may be one where it is meant itself): the kernel answers that in one look-up where the walk
// below takes one per name. Any other answer (a link on the way, a name spelled in another case
// or not there yet, a kernel without openat2) leaves the path to the walk.
bool PlainPath(const std::string& host, LastLink lastLink) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC | (lastLink == LastLink::Followed ? 0 : O_NOFOLLOW);
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = syscall(SYS_openat2, AT_FDCWD, host.c_str(), &how, sizeof how);
    if (fd < 0)
        return false;
    close(static_cast<int>(fd));
    return true;
}

}  // namespace

std::optional<fs::path> HostPath(const std::wstring& devicePath, LastLink lastLink) {
    Device* device = Device::Current();
    if (!device)
        return std::nullopt;
    auto names = DeviceNames(devicePath);
    if (!names)
        return std::nullopt;
    const fs::path root = device->Root();
    // Built as text and made a path once: a path's append parses all of it again.
    std::string host = root.native();
    for (std::wstring_view name : *names) {
        host += '/';
        host += ToUtf8(name);
    }
    if (names->empty() || PlainPath(host, lastLink))
        return fs::path(std::move(host));
    host = root.native();
    bool existing = true;
    for (std::size_t n = 0; n < names->size(); ++n) {
        std::wstring_view name = (*names)[n];
        const std::size_t folderEnd = host.size();
        host += '/';
        host += ToUtf8(name);
        if (!existing)
            continue;
        struct stat st;
        bool found = lstat(host.c_str(), &st) == 0;
        if (!found) {
            std::string folder = host.substr(0, folderEnd);
            if (auto match = FindNoCase(folder, name)) {
                host = std::move(folder) + '/' + *match;
                found = lstat(host.c_str(), &st) == 0;
            }
        }
        if (!found) {
            existing = false;
            host.resize(folderEnd);
            host += '/';
            host += ToUtf8(name);
            continue;
        }
        bool last = n + 1 == names->size();
        if (!S_ISLNK(st.st_mode) || (last && lastLink != LastLink::Followed))
            continue;
        auto inside = LinkInside(host, root);
        if (!inside)
            return std::nullopt;
        host = inside->native();
    }
    return fs::path(std::move(host));
}

std::optional<std::wstring> DevicePath(const fs::path& hostPath) {
    Device* device = Device::Current();
    if (!device)
        return std::nullopt;
    fs::path relative = fs::absolute(hostPath).lexically_normal().lexically_relative(
        device->Root().lexically_normal());
    if (relative.empty())
        return std::nullopt;
    std::wstring path;
    for (const auto& part : relative) {
        std::string name = part.string();
        if (name == ".")
            continue;
        if (name == ".." || name.empty() || name.find('\\') != std::string::npos)
            return std::nullopt;
        path += L'\\';
        path += FromUtf8(name);
    }
    return path.empty() ? std::wstring(L"\\") : path;
}

}  // namespace platform
