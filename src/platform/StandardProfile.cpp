/*
 * Makes the folders a new device starts with and links the program binaries into them. The links
 * name the binary folder, not the device folder, so they still resolve after a staged device is
 * renamed.
 */
#include "platform/StandardProfile.h"

#include <unistd.h>

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

Status BuildStandardProfile(Device& device, const DeviceProfile&) {
    std::error_code ec;
    for (const char* folder : {"Windows", "Windows/Rings", "My Documents/My Ringtones", "Program Files/MXBTools"})
        fs::create_directories(device.Root() / folder, ec);
    return InstallProgramLinks(device, HostBinaryFolder());
}

Status InstallProgramLinks(Device& device, const fs::path& binFolder) {
    std::error_code ec;
    fs::path target = device.Root() / "Program Files" / "MXBTools";
    fs::create_directories(target, ec);
    for (const char* name : {"MXBTools", "MXBToolsShortCut", "MXBMenuShortCut"}) {
        fs::path link = target / (std::string(name) + ".exe");
        // create_symlink fails on an existing name, so the old link goes first, which lets this
        // run repeatedly.
        fs::remove(link, ec);
        fs::create_symlink(binFolder / name, link, ec);
        if (ec) return Status::Error("cannot link " + link.string() + ": " + ec.message());
    }
    return {};
}

fs::path HostBinaryFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc/self/exe the working directory serves.
    return ec ? fs::current_path() : self.parent_path();
}

}  // namespace platform
