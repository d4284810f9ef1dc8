// Making a device: built beside its place and moved into it whole, under a lock that other
// processes making the same device wait for (Device::Create).
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/base/HostZones.h"
#include "platform/base/ProcessIdentity.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceFolder.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Schema.h"
#include "platform/storage/ServiceDescriptor.h"
#include "platform/storage/StandardProfile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

const char* BluetoothName(BluetoothStacks stacks) {
    switch (stacks) {
        case BluetoothStacks::Microsoft:
            return "ms";
        case BluetoothStacks::Widcomm:
            return "widcomm";
        case BluetoothStacks::Both:
            return "both";
        case BluetoothStacks::None:
            return "none";
    }
    return "ms";
}

Status WriteKeyFile(const fs::path& file) {
    unsigned char key[32];
    if (getrandom(key, sizeof key, 0) != static_cast<ssize_t>(sizeof key))
        return Status::Error("no random bytes for the device key");
    // Made 0600 from the start: the key is never readable by others, not even for a moment.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Status::Error("cannot write " + file.string() + ": " + std::strerror(errno));
    bool ok = write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key);
    ok = close(fd) == 0 && ok;
    if (!ok)
        return Status::Error("cannot write " + file.string());
    return {};
}

// The parts of a device, in the order they move into a folder: device.db, by which a device is
// known, last.
constexpr const char* kDeviceParts[] = {"root", "run", "protect.key", "device.db"};

bool IsEmptyFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec)) && fs::is_empty(path, ec) && !ec;
}

// Moves a staged device's parts into a folder that holds none of them (an empty folder of the
// same name is taken over), all or none: a failure puts back what had moved.
Status MoveInto(const fs::path& staging, const fs::path& folder) {
    for (const char* name : kDeviceParts) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder / name, ec)) && !IsEmptyFolder(folder / name))
            return Status::Error("cannot make a device in " + folder.string() + ": it holds " +
                                 name + " already");
    }
    std::vector<std::pair<const char*, bool>> moved;  // and whether an empty folder was there
    for (const char* name : kDeviceParts) {
        bool tookFolder = IsEmptyFolder(folder / name);
        int flags = tookFolder ? 0 : RENAME_NOREPLACE;
        int done =
            renameat2(AT_FDCWD, (staging / name).c_str(), AT_FDCWD, (folder / name).c_str(), flags);
        // A file system without the no-replace rename: the place was just seen free.
        if (done != 0 && errno == EINVAL && flags)
            done = rename((staging / name).c_str(), (folder / name).c_str());
        if (done != 0) {
            std::string why = std::strerror(errno);
            for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
                if (rename((folder / it->first).c_str(), (staging / it->first).c_str()) == 0 &&
                    it->second)
                    mkdir((folder / it->first).c_str(), 0700);
            }
            return Status::Error("cannot make a device in " + folder.string() + ": " + why);
        }
        moved.emplace_back(name, tookFolder);
    }
    return {};
}

// What creations that crashed left beside the device ("PREFIX<pid>-<random>", and with ".old"
// the device it was replacing, which then is no longer wanted): called under the creation lock.
void RemoveStaleStaging(const fs::path& parent, const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && !ProcessAlive(pid)) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// Held while a device is made: of several processes that find no device at the same moment,
// one makes it and the others then find it made.
class CreationLock {
  public:
    explicit CreationLock(const fs::path& folder) {
        fs::path file = folder.parent_path() / ("." + folder.filename().string() + ".lock");
        fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0)
            error_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
    ~CreationLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace

Status Device::Create(const fs::path& target, const DeviceProfile& profile, bool replace) {
    if (target.empty())
        return Status::Error(kNoDeviceHome);
    std::error_code ec;
    fs::path folder = NormalizedFolder(target);
    if (Exists(folder) && !replace)
        return Status::Error("a device exists already at " + folder.string());
    fs::create_directories(folder.parent_path(), ec);
    if (ec)
        return Status::Error("cannot make " + folder.parent_path().string() + ": " + ec.message());
    CreationLock lock(folder);
    if (!lock.error().empty())
        return Status::Error(lock.error());
    // Another process may have made it while this one waited for the lock.
    if (Exists(folder) && !replace)
        return {};

    // The device is built beside its place and moved into it, so no process ever sees half a
    // device: device.db, by which a device is known, arrives last.
    const std::string stagingPrefix = "." + folder.filename().string() + ".new-";
    RemoveStaleStaging(folder.parent_path(), stagingPrefix);
    std::random_device rd;
    fs::path staging = folder.parent_path() /
                       (stagingPrefix + std::to_string(getpid()) + "-" + std::to_string(rd()));
    auto cleanup = [&] {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    };
    if (mkdir(staging.c_str(), 0700) != 0)
        return Status::Error("cannot make " + staging.string() + ": " + std::strerror(errno));
    for (const char* inside : {"root", "run"}) {
        if (mkdir((staging / inside).c_str(), 0700) != 0) {
            std::string why = std::strerror(errno);
            cleanup();
            return Status::Error("cannot make " + (staging / inside).string() + ": " + why);
        }
    }
    if (Status key = WriteKeyFile(staging / "protect.key"); !key) {
        cleanup();
        return key;
    }
    // The database is made private before SQLite opens it: its log files take its mode.
    if (int fd =
            open((staging / "device.db").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fd < 0 || close(fd) != 0) {
        cleanup();
        return Status::Error("cannot make " + (staging / "device.db").string());
    }
    {
        auto db = Database::Open(staging / "device.db");
        if (!db) {
            cleanup();
            return db.status();
        }
        bool made = db.value()->Exec(kDeviceSchema);
        for (const ServiceDescriptor* service : DeviceServices())
            if (made && service->schema)
                made = db.value()->Exec(service->schema);
        if (!made) {
            std::string why = db.value()->LastError();
            cleanup();
            return Status::Error("cannot make the device database: " + why);
        }
        Device staged(staging, std::move(db.value()));
        bool ok = staged.SetSetting("profile.dpi", std::to_string(profile.dpi == 192 ? 192 : 96)) &&
                  staged.SetSetting("profile.bluetooth", BluetoothName(profile.bluetooth)) &&
                  staged.SetSetting("profile.headsetkey", profile.headsetKey ? "1" : "0") &&
                  staged.SetSetting("profile.model", profile.model) &&
                  staged.SetSetting("profile.powerescapes", profile.powerEscapes ? "1" : "0") &&
                  staged.SetSetting("codepage", "1252") &&
                  staged.SetSetting(kClockOffsetSetting, "0") &&
                  staged.SetSetting(kClockZoneSetting, HostZoneName());
        if (!ok) {
            cleanup();
            return Status::Error("cannot write the device settings");
        }
        Status built = BuildStandardProfile(staged, profile);
        if (!built) {
            cleanup();
            return built;
        }
        // Everything into the main file: the device then is device.db alone, and moves whole
        // (into a folder made by hand, device.db is all of the database that is moved).
        if (Status copied = staged.db_->CheckpointAll(); !copied) {
            cleanup();
            return Status::Error("cannot write the device database: " + copied.message());
        }
    }
    // The standard profile's files were made with the process's own file mode.
    MakeFolderPrivate(staging);

    if (fs::exists(folder, ec)) {
        if (Exists(folder)) {
            fs::path old = staging;
            old += ".old";
            fs::rename(folder, old, ec);
            if (ec) {
                cleanup();
                return Status::Error("cannot replace " + folder.string() + ": " + ec.message());
            }
            fs::rename(staging, folder, ec);
            if (ec) {
                std::error_code ignored;
                fs::rename(old, folder, ignored);  // the old device stays rather than none
            } else {
                fs::remove_all(old, ec);
                ec.clear();
            }
        } else {
            // A folder without a device in it (say, made by hand): the device goes into it,
            // device.db last, or nothing of it does.
            Status filled = MoveInto(staging, folder);
            cleanup();
            return filled;
        }
    } else {
        fs::rename(staging, folder, ec);
    }
    if (ec) {
        std::string why = ec.message();
        cleanup();
        return Status::Error("cannot make " + folder.string() + ": " + why);
    }
    return {};
}

}  // namespace platform
