#include "platform/storage/DeviceCopy.h"

#include <sqlite3.h>

#include <string>
#include <system_error>

#include "platform/storage/ServiceDescriptor.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;

Status BackUpDatabase(const fs::path& from, const fs::path& to) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    auto close = [&] {
        sqlite3_close(source);
        sqlite3_close(target);
    };
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string why = source ? sqlite3_errmsg(source) : "out of memory";
        close();
        return Status::Error("cannot read " + from.string() + ": " + why);
    }
    sqlite3_busy_timeout(source, kBusyTimeoutMs);
    if (sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        std::string why = target ? sqlite3_errmsg(target) : "out of memory";
        close();
        return Status::Error("cannot make " + to.string() + ": " + why);
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
    if (backup)
        sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        std::string why = sqlite3_errstr(rc);
        close();
        return Status::Error("cannot copy " + from.string() + ": " + why);
    }
    // The live processes' own rows mean nothing on the copy, where those processes do not run.
    std::string onCopy;
    for (const ServiceDescriptor* service : DeviceServices())
        if (service->onCopy)
            onCopy += service->onCopy;
    char* error = nullptr;
    rc = sqlite3_exec(target, onCopy.c_str(), nullptr, nullptr, &error);
    std::string why = error ? error : "";
    sqlite3_free(error);
    close();
    if (rc != SQLITE_OK)
        return Status::Error(from.string() + " is not a usable device database: " + why);
    return {};
}

Status CopyIfThere(const fs::path& from, const fs::path& to, fs::copy_options options) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec)))
        return {};
    fs::copy(from, to, options, ec);
    if (ec)
        return Status::Error("cannot copy " + from.string() + ": " + ec.message());
    return {};
}

}  // namespace

Status CopyDevice(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::create_directory(to, ec) || ec)
        return Status::Error("cannot make " + to.string() +
                             (ec ? ": " + ec.message() : ": it exists"));
    fs::permissions(to, fs::perms::owner_all, ec);
    if (ec)
        return Status::Error("cannot make " + to.string() + " private: " + ec.message());
    if (Status copied = BackUpDatabase(from / "device.db", to / "device.db"); !copied)
        return copied;
    for (const char* file : {"calendar.ics", "protect.key"})
        if (Status copied = CopyIfThere(from / file, to / file, fs::copy_options::none); !copied)
            return copied;
    if (Status copied = CopyIfThere(from / "root", to / "root",
                                    fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        !copied)
        return copied;
    fs::create_directory(to / "run", ec);
    if (ec)
        return Status::Error("cannot make " + (to / "run").string() + ": " + ec.message());
    return {};
}

}  // namespace platform
