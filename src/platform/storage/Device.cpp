#include "platform/storage/Device.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/HostZones.h"
#include "platform/base/ProcessIdentity.h"
#include "platform/storage/DeviceFaults.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Schema.h"
#include "platform/storage/ServiceDescriptor.h"
#include "platform/storage/StandardProfile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct CurrentDevice {
    bool resolved = false;
    std::optional<fs::path> selected;
    std::unique_ptr<Device> device;
    std::string error;
};

constexpr const char* kNoHome =
    "the user has no home folder to keep the default device in (MXB_DEVICE names a device folder)";

// One text for every read of a setting, the open's probe included: each text is compiled once
// per process.
constexpr const char* kReadSetting = "SELECT value FROM settings WHERE name = ?";

CurrentDevice& Slot() {
    static CurrentDevice slot;
    return slot;
}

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

// Takes every right of other users away from a folder and all below it: a device is private to
// its user, as ~/.ssh is (it holds the data-protection key and the phone's data). Links are left
// as they are, and so is what they point to. The folder itself comes last, so a walk that is cut
// short is done again the next time (see Device::Open).
void MakePrivate(const fs::path& folder) {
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

bool IsPrivate(const fs::path& folder) {
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && (st.st_mode & 077) == 0;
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

Device::Device(fs::path folder, std::unique_ptr<Database> db)
    : folder_(std::move(folder)), db_(std::move(db)) {}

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

namespace {

// One spelling per folder, so that paths built from it compare lexically ("/d/./x/" is "/d/x").
fs::path Normalized(const fs::path& folder) {
    fs::path p = fs::absolute(folder).lexically_normal();
    return p.has_filename() ? p : p.parent_path();
}

}  // namespace

fs::path Device::ChosenFolder() {
    auto& slot = Slot();
    if (slot.selected)
        return *slot.selected;
    const char* env = std::getenv("MXB_DEVICE");
    if (env && *env)
        return Normalized(env);
    return DefaultFolder();
}

bool Device::NamedExplicitly() {
    const char* env = std::getenv("MXB_DEVICE");
    return Slot().selected || (env && *env);
}

void Device::Select(const fs::path& folder) {
    Reset();
    Slot().selected = Normalized(folder);
}

void Device::Reset() {
    auto& slot = Slot();
    slot.device.reset();
    slot.error.clear();
    slot.selected.reset();
    slot.resolved = false;
}

bool Device::Exists(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "device.db", ec);
}

Device* Device::Current() {
    auto& slot = Slot();
    if (!slot.resolved) {
        slot.resolved = true;
        fs::path folder = ChosenFolder();
        // Without its device a process can do nothing of what it was asked.
        auto refuse = [&](const std::string& why) {
            slot.error = why;
            NoteDeviceFault("cannot open the device at " + folder.string() + ": " + why);
            return nullptr;
        };
        if (folder.empty())
            return refuse(kNoHome);
        if (!Exists(folder)) {
            // A device named by hand that is not there is most likely a mistyped one: making an
            // empty phone there would show it as if it were the user's.
            if (NamedExplicitly())
                return refuse("there is no device there (mxbdevice init makes one)");
            Status made = Create(folder, DeviceProfile{}, false);
            if (!made)
                return refuse(made.message());
        }
        auto opened = Open(folder);
        if (!opened)
            return refuse(opened.message());
        slot.device = std::move(opened.value());
        for (const ServiceDescriptor* service : DeviceServices())
            if (service->opened)
                service->opened(*slot.device);
    }
    return slot.device.get();
}

Device* Device::Opened() {
    return Slot().device.get();
}

const std::string& Device::OpenError() {
    return Slot().error;
}

Result<std::unique_ptr<Device>> Device::Open(const fs::path& folder) {
    // Older builds left the device readable by every user of the machine.
    if (!IsPrivate(folder))
        MakePrivate(folder);
    auto db = MXB_TRY(Database::Open(folder / "device.db"));
    // A device database answers with its profile; anything else is not a device.
    auto& probe = db->Prepare(kReadSetting);
    bool found = probe.Bind(1, std::string_view("profile.dpi")).Step();
    if (probe.Failed() || !found)
        return Status::Error((folder / "device.db").string() +
                             " is damaged or not a device database");
    probe.Reset();
    return std::unique_ptr<Device>(new Device(folder, std::move(db)));
}

Status Device::Create(const fs::path& target, const DeviceProfile& profile, bool replace) {
    if (target.empty())
        return Status::Error(kNoHome);
    std::error_code ec;
    fs::path folder = Normalized(target);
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
        if (!db.value()->Exec(kDeviceSchema)) {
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
    MakePrivate(staging);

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

namespace {

std::optional<std::string> ReadKv(Database& db, const char* sql, const std::string& name) {
    auto& st = db.Prepare(sql);
    st.Bind(1, name);
    std::optional<std::string> value;
    if (st.Step())
        value = st.Text(0);
    st.Reset();
    return value;
}

bool WriteKv(Database& db, const char* sql, const std::string& name, const std::string& value) {
    return db.Write([&] { return db.Prepare(sql).Bind(1, name).Bind(2, value).Run(); },
                    FailedWrite::LeavesNothing);
}

long long ToInt(const std::string& text, long long fallback) {
    if (text.empty())
        return fallback;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0' ? v : fallback;
}

}  // namespace

std::string Device::Setting(const std::string& name, const std::string& fallback) {
    if (!db_->InTransaction())
        return ReadKv(*db_, kReadSetting, name).value_or(fallback);
    if (settingsGeneration_ != db_->Generation()) {
        settings_.clear();
        settingsGeneration_ = db_->Generation();
    }
    auto known = settings_.find(name);
    if (known == settings_.end())
        known = settings_.emplace(name, ReadKv(*db_, kReadSetting, name)).first;
    return known->second.value_or(fallback);
}

bool Device::SetSetting(const std::string& name, const std::string& value) {
    bool written = WriteKv(*db_,
                           "INSERT INTO settings(name, value) VALUES(?, ?) "
                           "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                           name, value);
    db_->Invalidate();
    return written;
}

long long Device::SettingInt(const std::string& name, long long fallback) {
    return ToInt(Setting(name), fallback);
}

std::string Device::State(const std::string& name, const std::string& fallback) {
    return ReadKv(*db_, "SELECT value FROM state WHERE name = ?", name).value_or(fallback);
}

bool Device::SetState(const std::string& name, const std::string& value) {
    return WriteKv(*db_,
                   "INSERT INTO state(name, value) VALUES(?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                   name, value);
}

long long Device::StateInt(const std::string& name, long long fallback) {
    return ToInt(State(name), fallback);
}

namespace {

// Read once per device: a process that changes devices (tests, mxbdevice --device) gets the
// new device's code page.
UINT CurrentDeviceCodePage() {
    static std::filesystem::path readFrom;
    static UINT codePage = 1252;
    Device* device = Device::Current();
    if (device && device->Folder() != readFrom) {
        readFrom = device->Folder();
        long long cp = device->SettingInt("codepage", 1252);
        codePage = cp > 0 ? static_cast<UINT>(cp) : 1252u;
    }
    return device ? codePage : 1252u;
}

// Every program that opens a device links this file, so its text calls take the device's code
// page from the start.
const struct CodePageHandOver {
    CodePageHandOver() { SetAnsiCodePageSource(CurrentDeviceCodePage); }
} kCodePageHandOver;

}  // namespace

}  // namespace platform
