#include "platform/storage/Device.h"

#include <cstdlib>
#include <optional>

#include "platform/base/CodePage.h"
#include "platform/storage/DeviceFaults.h"
#include "platform/storage/DeviceFolder.h"
#include "platform/storage/ServiceDescriptor.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct CurrentDevice {
    bool resolved = false;
    std::optional<fs::path> selected;
    std::unique_ptr<Device> device;
    std::string error;
};

// One text for every read of a setting, the open's probe included: each text is compiled once
// per process.
constexpr const char* kReadSetting = "SELECT value FROM settings WHERE name = ?";

CurrentDevice& Slot() {
    static CurrentDevice slot;
    return slot;
}

}  // namespace

Device::Device(fs::path folder, std::unique_ptr<Database> db)
    : folder_(std::move(folder)), db_(std::move(db)) {}

fs::path Device::ChosenFolder() {
    auto& slot = Slot();
    if (slot.selected)
        return *slot.selected;
    const char* env = std::getenv("MXB_DEVICE");
    if (env && *env)
        return NormalizedFolder(env);
    return DefaultFolder();
}

bool Device::NamedExplicitly() {
    const char* env = std::getenv("MXB_DEVICE");
    return Slot().selected || (env && *env);
}

void Device::Select(const fs::path& folder) {
    Reset();
    Slot().selected = NormalizedFolder(folder);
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
            return refuse(kNoDeviceHome);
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
    if (!IsFolderPrivate(folder))
        MakeFolderPrivate(folder);
    auto db = MXB_TRY(Database::Open(folder / "device.db"));
    // A device database answers with its profile; anything else is not a device.
    auto& probe = db->Prepare(kReadSetting);
    bool found = probe.Bind(1, std::string_view("profile.dpi")).Step();
    if (probe.Failed() || !found)
        return Status::Error((folder / "device.db").string() +
                             " is damaged or not a device database");
    probe.Reset();
    std::unique_ptr<Device> device(new Device(folder, std::move(db)));
    device->FollowSyncSetting();
    return device;
}

void Device::FollowSyncSetting() {
    bool syncs = Setting("storage.sync") != "off";
    // OFF leaves every commit to the kernel; NORMAL is what a connection starts with (see
    // Database::Open).
    if (syncs != syncsData_)
        (void)db_->Exec(syncs ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=OFF");
    syncsData_ = syncs;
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
    if (written && name == "storage.sync")
        FollowSyncSetting();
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
