// Feeds arbitrary device paths to the file system's mapping below D/root, on a device whose
// root holds links that stay inside, lead out of it and go round in a loop: no path may lead
// outside D/root.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/files/DevicePaths.h"
#include "platform/files/Files.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
    static const fs::path root = [] {
        platform::Device& device = fuzz::TheDevice();
        fs::path r = device.Root();
        std::error_code ec;
        fs::create_directory_symlink("/etc", r / "Out", ec);
        fs::create_directory_symlink("../..", r / "Windows" / "Up", ec);
        fs::create_directory_symlink("My Documents", r / "In", ec);
        fs::create_symlink("Loop", r / "Loop", ec);
        fs::create_symlink("/etc/passwd", r / "Windows" / "passwd", ec);
        return fs::weakly_canonical(r);
    }();
    return root;
}

bool Inside(const fs::path& path) {
    fs::path below = path.lexically_normal().lexically_relative(Root());
    return !below.empty() && *below.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Root();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::wstring path = size % 2 ? platform::FromUtf8(bytes) : fuzz::Widen(bytes);
    for (platform::LastLink last : {platform::LastLink::Followed, platform::LastLink::Itself}) {
        auto host = platform::HostPath(path, last);
        if (!host)
            continue;
        if (!Inside(*host))
            __builtin_trap();
        // What the path names, followed, is inside too: only the last name may be a link.
        std::error_code ec;
        fs::path resolved = last == platform::LastLink::Followed
                                ? fs::weakly_canonical(*host, ec)
                                : fs::weakly_canonical(host->parent_path(), ec) / host->filename();
        if (!ec && !Inside(resolved) && *host != fuzz::TheDevice().Root())
            __builtin_trap();
        auto back = platform::DevicePath(*host);
        if (!back)
            __builtin_trap();
    }
    GetFileAttributesW(path.c_str());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        while (FindNextFileW(search, &found)) {
        }
        FindClose(search);
    }
    return 0;
}
