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

bool Gone(const fs::path& path) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(path, ec));
}

Status CopyIfThere(const fs::path& from, const fs::path& to) {
    if (Gone(from))
        return {};
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::none, ec);
    if (ec)
        return Status::Error("cannot copy " + from.string() + ": " + ec.message());
    return {};
}

// The tree at from as it is (links as links), nothing when there is none. A live device's processes
// keep saving while it is copied, each save a new file renamed over the old one, so a name listed
// here may be gone by the time the copy reaches it (or be another file already): what is not there
// when the copy opens it was a save's passing file and is left out.
Status CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directory(to, from, ec);
    if (ec && Gone(from))
        return {};
    if (ec)
        return Status::Error("cannot make " + to.string() + ": " + ec.message());
    fs::directory_iterator entry(from, ec);
    if (ec)
        return Gone(from) ? Status{}
                          : Status::Error("cannot copy " + from.string() + ": " + ec.message());
    for (const fs::directory_iterator end; entry != end; entry.increment(ec)) {
        const fs::path source = entry->path();
        const fs::path target = to / source.filename();
        const fs::file_status status = fs::symlink_status(source, ec);
        if (!ec && fs::is_directory(status)) {
            if (Status copied = CopyTree(source, target); !copied)
                return copied;
            continue;
        }
        if (!ec && fs::is_symlink(status))
            fs::copy_symlink(source, target, ec);
        else if (!ec)
            fs::copy_file(source, target, ec);
        if (ec && ec != std::errc::no_such_file_or_directory)
            return Status::Error("cannot copy " + source.string() + ": " + ec.message());
    }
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
        if (Status copied = CopyIfThere(from / file, to / file); !copied)
            return copied;
    if (Status copied = CopyTree(from / "root", to / "root"); !copied)
        return copied;
    fs::create_directory(to / "run", ec);
    if (ec)
        return Status::Error("cannot make " + (to / "run").string() + ": " + ec.message());
    return {};
}

}  // namespace platform
