/*
 * Finds, creates and opens the device, a folder with a database and a key file, and reads and
 * writes the settings and state in that database. Current() drives it: ChosenFolder picks the
 * folder, Create fills it when it has no device yet, and Open checks the database before a Device
 * is built on it. The outcome, good or bad, stays in one slot per process until Select clears it.
 * Create works in a staging folder first and moves the result into place.
 */
#include "platform/Device.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

#include "platform/Schema.h"
#include "platform/StandardProfile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// resolved means that an attempt was made, not that it succeeded: after a failure it is true while
// device is null and error holds the reason. selected is set only by an explicit Select.
struct CurrentDevice {
    bool resolved = false;
    std::optional<fs::path> selected;
    std::unique_ptr<Device> device;
    std::string error;
};

CurrentDevice& Slot() {
    static CurrentDevice slot;
    return slot;
}

const char* BluetoothName(BluetoothStacks stacks) {
    switch (stacks) {
        case BluetoothStacks::Microsoft: return "ms";
        case BluetoothStacks::Widcomm: return "widcomm";
        case BluetoothStacks::Both: return "both";
        case BluetoothStacks::None: return "none";
    }
    // Reached only by a value outside the enumerators, which is then stored like Microsoft.
    return "ms";
}

Status WriteKeyFile(const fs::path& file) {
    unsigned char key[32];
    if (getrandom(key, sizeof key, 0) != static_cast<ssize_t>(sizeof key))
        return Status::Error("no random bytes for the device key");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(key), sizeof key);
    out.close();
    // Checked after close(), because buffered bytes may reach the file only then, and a full disk
    // would not show earlier.
    if (!out) return Status::Error("cannot write " + file.string());
    chmod(file.c_str(), 0600);
    return {};
}

}  // namespace

Device::Device(fs::path folder, std::unique_ptr<Database> db) : folder_(std::move(folder)), db_(std::move(db)) {}

// An empty variable counts as unset. With HOME=/home/user and no XDG_DATA_HOME the result is
// /home/user/.local/share/mxbtools/device; without HOME, /tmp takes its place.
fs::path Device::DefaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
    }
    return base / "mxbtools" / "device";
}

// An explicit Select wins over MXB_DEVICE, which wins over the default. A relative path is
// resolved against the working directory at the time of the call.
fs::path Device::ChosenFolder() {
    auto& slot = Slot();
    if (slot.selected) return *slot.selected;
    const char* env = std::getenv("MXB_DEVICE");
    if (env && *env) return fs::absolute(env);
    return DefaultFolder();
}

// Destroys the open Device, so pointers obtained from Current() earlier must not be used
// afterwards. The new folder is neither created nor opened until the next Current().
void Device::Select(const fs::path& folder) {
    auto& slot = Slot();
    slot.device.reset();
    slot.error.clear();
    slot.selected = fs::absolute(folder);
    slot.resolved = false;
}

// Looks only for the database file and does not open it; a path that cannot be examined counts as
// no device.
bool Device::Exists(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "device.db", ec);
}

Device* Device::Current() {
    auto& slot = Slot();
    if (!slot.resolved) {
        // Set before the work, so a failure is remembered too: later calls return null at once and
        // do not try again until Select.
        slot.resolved = true;
        fs::path folder = ChosenFolder();
        if (!Exists(folder)) {
            Status made = Create(folder, DeviceProfile{}, false);
            if (!made) {
                slot.error = made.message();
                return nullptr;
            }
        }
        auto opened = Open(folder);
        if (!opened) {
            slot.error = opened.message();
            return nullptr;
        }
        slot.device = std::move(opened.value());
    }
    return slot.device.get();
}

// Empty unless Current() has failed since the last Select.
const std::string& Device::OpenError() { return Slot().error; }

Result<std::unique_ptr<Device>> Device::Open(const fs::path& folder) {
    auto db = Database::Open(folder / "device.db");
    if (!db) return db.status();
    // A device database answers with its profile; anything else is not a device.
    auto& probe = db.value()->Prepare("SELECT value FROM settings WHERE name = 'profile.dpi'");
    bool found = probe.Step();
    if (probe.Failed() || !found)
        return Status::Error((folder / "device.db").string() + " is damaged or not a device database");
    // Ends the read, so that no statement stays open on the database the new Device takes over.
    probe.Reset();
    return std::unique_ptr<Device>(new Device(folder, std::move(db.value())));
}

Status Device::Create(const fs::path& target, const DeviceProfile& profile, bool replace) {
    std::error_code ec;
    fs::path folder = fs::absolute(target);
    if (Exists(folder) && !replace) return Status::Error("a device exists already at " + folder.string());
    fs::create_directories(folder.parent_path(), ec);
    if (ec) return Status::Error("cannot make " + folder.parent_path().string() + ": " + ec.message());

    // The device is built beside its place and renamed into it, so no process ever sees half a
    // device, and of two processes that make the same device at once one simply wins.
    std::random_device rd;
    // The staging folder shares the parent because a rename cannot cross file systems. For
    // /data/device and process 42 the name starts with /data/.device.new-42-, and the random
    // number keeps two runs with the same pid apart.
    fs::path staging = folder.parent_path() /
                       ("." + folder.filename().string() + ".new-" + std::to_string(getpid()) + "-" +
                        std::to_string(rd()));
    auto cleanup = [&] { fs::remove_all(staging, ec); };
    fs::create_directories(staging / "root", ec);
    if (ec) return Status::Error("cannot make " + staging.string() + ": " + ec.message());
    fs::create_directories(staging / "run", ec);
    chmod((staging / "run").c_str(), 0700);
    if (Status key = WriteKeyFile(staging / "protect.key"); !key) {
        cleanup();
        return key;
    }
    {
        // The database lives only inside this block: the staged Device is destroyed at its end,
        // before the folder is renamed.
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
        // Only 96 and 192 are stored, so a profile with 120 becomes 96. The chain stops at the
        // first write that fails. The profile.dpi row is also the one Open looks for to recognise
        // a device.
        bool ok = staged.SetSetting("profile.dpi", std::to_string(profile.dpi == 192 ? 192 : 96)) &&
                  staged.SetSetting("profile.bluetooth", BluetoothName(profile.bluetooth)) &&
                  staged.SetSetting("profile.headsetkey", profile.headsetKey ? "1" : "0") &&
                  staged.SetSetting("profile.model", profile.model) &&
                  staged.SetSetting("profile.powerescapes", profile.powerEscapes ? "1" : "0") &&
                  staged.SetSetting("codepage", "1252") && staged.SetSetting("clock.offset", "0");
        if (!ok) {
            cleanup();
            return Status::Error("cannot write the device settings");
        }
        Status built = BuildStandardProfile(staged, profile);
        if (!built) {
            cleanup();
            return built;
        }
        // Moves what a write-ahead log still holds into device.db, so the main file is complete by
        // itself when the folder moves.
        staged.db_->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    // Looked at a second time because another process may have made the device while this one was
    // building. Without replace, that device stays and the call still succeeds.
    if (Exists(folder)) {
        if (!replace) {
            cleanup();
            return {};
        }
        fs::path old = staging;
        old += ".old";
        fs::rename(folder, old, ec);
        if (ec) {
            cleanup();
            return Status::Error("cannot replace " + folder.string() + ": " + ec.message());
        }
        fs::remove_all(old, ec);
    } else if (fs::exists(folder, ec)) {
        // A folder without a device in it (say, made by hand): the device goes into it.
        for (auto& entry : fs::directory_iterator(staging, ec)) fs::rename(entry.path(), folder / entry.path().filename(), ec);
        cleanup();
        return ec ? Status::Error("cannot fill " + folder.string() + ": " + ec.message()) : Status();
    }
    fs::rename(staging, folder, ec);
    if (ec) {
        cleanup();
        if (Exists(folder)) return {};  // another process made it first
        return Status::Error("cannot make " + folder.string() + ": " + ec.message());
    }
    return {};
}

namespace {

// The fallback serves both a missing name and a failed query, while a stored empty value comes
// back empty. The text is copied before Reset gives up the row.
std::string ReadKv(Database& db, const char* sql, const std::string& name, const std::string& fallback) {
    auto& st = db.Prepare(sql);
    st.Bind(1, name);
    std::string value = st.Step() ? st.Text(0) : fallback;
    st.Reset();
    return value;
}

// Binds the name as parameter 1 and the value as 2, an order both statements passed in must keep.
bool WriteKv(Database& db, const char* sql, const std::string& name, const std::string& value) {
    return db.Write([&] { return db.Prepare(sql).Bind(1, name).Bind(2, value).Run(); });
}

// The whole text must be a number: "96" gives 96, while "96dpi" and an empty text give the
// fallback. A number too large is clamped to the limit of long long and does not fall back.
long long ToInt(const std::string& text, long long fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0' ? v : fallback;
}

}  // namespace

std::string Device::Setting(const std::string& name, const std::string& fallback) {
    return ReadKv(*db_, "SELECT value FROM settings WHERE name = ?", name, fallback);
}

// The upsert needs the primary key on name: a second write of "codepage" replaces the value and
// adds no row.
bool Device::SetSetting(const std::string& name, const std::string& value) {
    return WriteKv(*db_,
                   "INSERT INTO settings(name, value) VALUES(?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                   name, value);
}

long long Device::SettingInt(const std::string& name, long long fallback) { return ToInt(Setting(name), fallback); }

std::string Device::State(const std::string& name, const std::string& fallback) {
    return ReadKv(*db_, "SELECT value FROM state WHERE name = ?", name, fallback);
}

bool Device::SetState(const std::string& name, const std::string& value) {
    return WriteKv(*db_,
                   "INSERT INTO state(name, value) VALUES(?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                   name, value);
}

long long Device::StateInt(const std::string& name, long long fallback) { return ToInt(State(name), fallback); }

}  // namespace platform
