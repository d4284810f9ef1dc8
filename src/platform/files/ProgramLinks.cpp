/*
 * Makes symbolic links on the device that lead to the host's program binaries. Each link is made
 * under a temporary name and renamed into place, one after another, so a failure leaves the
 * earlier links renewed. The binaries' folder is taken from the running executable.
 */
#include "platform/files/ProgramLinks.h"

#include <system_error>

#include "platform/files/HostReplace.h"

namespace platform {

namespace fs = std::filesystem;

Status InstallProgramLinks(Device& device, const fs::path& binFolder) {
    std::error_code ec;
    fs::path target = device.Root() / "Program Files" / "MXBTools";
    fs::create_directories(target, ec);
    if (ec)
        return Status::Error("cannot make " + target.string() + ": " + ec.message());
    RemoveStaleTemporaries(target);
    for (const char* name : {"MXBTools", "MXBToolsShortCut", "MXBMenuShortCut"}) {
        fs::path link = target / (std::string(name) + ".exe");
        // Made beside and renamed over, so a program that starts meanwhile finds a link. The
        // name is one that folder listings pass over.
        fs::path fresh = target / TemporaryName("link-" + std::string(name));
        // A symbolic link can't be made over an existing name, and RemoveStaleTemporaries keeps
        // those bearing this process's own id.
        fs::remove(fresh, ec);
        fs::create_symlink(binFolder / name, fresh, ec);
        if (!ec)
            fs::rename(fresh, link, ec);
        if (ec) {
            // The message is taken first, because the cleanup overwrites ec.
            std::string why = ec.message();
            fs::remove(fresh, ec);
            return Status::Error("cannot link " + link.string() + ": " + why);
        }
    }
    return {};
}

fs::path HostBinaryFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

}  // namespace platform
