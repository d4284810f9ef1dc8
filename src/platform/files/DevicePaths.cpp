#include "platform/files/DevicePaths.h"

#include <dirent.h>
#include <sys/stat.h>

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
        names.push_back(name);
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return names;
}

// The entry of a folder whose name equals `name` without regard to case; of several, the first
// in byte order, so the choice is always the same.
std::optional<std::string> FindNoCase(const fs::path& folder, std::wstring_view name) {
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

}  // namespace

std::optional<fs::path> HostPath(const std::wstring& devicePath) {
    Device* device = Device::Current();
    if (!device)
        return std::nullopt;
    auto names = DeviceNames(devicePath);
    if (!names)
        return std::nullopt;
    fs::path host = device->Root();
    bool existing = true;
    for (auto name : *names) {
        std::string spelled = ToUtf8(name);
        if (existing) {
            struct stat st;
            if (lstat((host / spelled).c_str(), &st) == 0) {
                host /= spelled;
                continue;
            }
            if (auto match = FindNoCase(host, name)) {
                host /= *match;
                continue;
            }
            existing = false;
        }
        host /= spelled;
    }
    return host;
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
