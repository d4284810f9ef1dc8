#include "device/PreviewFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/base/ProcessIdentity.h"

namespace mxbdevice {

namespace fs = std::filesystem;

namespace {

// "mxbdevice-preview-<pid>-XXXXXX": the process that owns the folder is in its name.
constexpr std::string_view kPrefix = "mxbdevice-preview-";

fs::path TemporaryBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? fs::path(base) : fs::path("/tmp");
}

}  // namespace

void RemoveLeftPreviewFolders(const fs::path& base) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        long owner = platform::OwnerInName(entry.path().filename().string(), kPrefix, '-');
        if (owner <= 0 || owner == getpid() || platform::ProcessAlive(owner))
            continue;
        // Only this user's own folders, never through a link: the temporary folder is shared.
        struct stat st;
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

platform::Status PreviewFolder::Make() {
    const fs::path base = TemporaryBase();
    RemoveLeftPreviewFolders(base);
    // mkdtemp makes the folder 0700: no other user can look into the copy, not even for a
    // moment.
    std::string pattern =
        (base / (std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return platform::Status::Error("cannot make a temporary folder for the copy in " +
                                       base.string() + ": " +
                                       std::generic_category().message(errno));
    folder_ = pattern;
    return {};
}

PreviewFolder::~PreviewFolder() {
    if (folder_.empty())
        return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

}  // namespace mxbdevice
