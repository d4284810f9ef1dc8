#include "device/PreviewFolder.h"

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/ProcessIdentity.h"

namespace mxbdevice {

namespace fs = std::filesystem;

namespace {

// "mxbdevice-preview-<pid>-XXXXXX": the process that owns the folder is in its name.
constexpr std::string_view kPrefix = "mxbdevice-preview-";

// What a copy may grow by beyond twice the device: the cache its calendar's parse leaves, the
// database's log, the runs' saves.
constexpr std::uintmax_t kCopyMargin = 16ULL << 20;

std::optional<fs::path> ChosenTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? std::optional<fs::path>(base) : std::nullopt;
}

// The file systems in memory a person's private files may go to: the user's runtime folder,
// then the machine's shared one.
std::vector<fs::path> MemoryFolders() {
    std::vector<fs::path> folders;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        folders.emplace_back(runtime);
    folders.emplace_back("/dev/shm");
    return folders;
}

bool InMemoryWithRoom(const fs::path& folder, std::uintmax_t room) {
    struct statfs kind;
    struct statvfs space;
    if (statfs(folder.c_str(), &kind) != 0 || kind.f_type != TMPFS_MAGIC ||
        statvfs(folder.c_str(), &space) != 0 || (space.f_flag & (ST_RDONLY | ST_NOEXEC)) != 0)
        return false;
    return access(folder.c_str(), W_OK | X_OK) == 0 &&
           static_cast<std::uintmax_t>(space.f_bavail) * space.f_frsize >= room;
}

// What the device's files hold, links not followed.
std::uintmax_t BytesIn(const fs::path& device) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(device, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sized;
        if (it->is_regular_file(sized) && !it->is_symlink(sized))
            bytes += it->file_size(sized);
    }
    return bytes;
}

}  // namespace

fs::path CopyFolderBase(std::uintmax_t deviceBytes) {
    if (std::optional<fs::path> chosen = ChosenTemporaryFolder())
        return *chosen;
    for (const fs::path& folder : MemoryFolders())
        if (InMemoryWithRoom(folder, 2 * deviceBytes + kCopyMargin))
            return folder;
    return "/tmp";
}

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

platform::Status PreviewFolder::Make(const fs::path& device) {
    // A preview killed outright left its copy in whichever of the places it chose.
    std::vector<fs::path> bases = MemoryFolders();
    bases.push_back(ChosenTemporaryFolder().value_or("/tmp"));
    for (const fs::path& base : bases)
        RemoveLeftPreviewFolders(base);
    const fs::path base = CopyFolderBase(BytesIn(device));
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
