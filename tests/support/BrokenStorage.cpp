/*
 * Breaks a device's storage with real system calls, so that the programs under test meet true
 * errors. DamageTable overwrites a database page beneath SQLite, while SmallDisk and ReadOnlyMount
 * put a mount over a folder and take it away when they are destroyed. PrivateMounts must have
 * succeeded on the same thread before either mount is made, or the mount would show outside the
 * test. A failed mount leaves its reason in error_, and an empty error_ is what tells the
 * destructors that there is something to unmount.
 */
#include "support/BrokenStorage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace mxbtest {

namespace fs = std::filesystem;

namespace {

std::string Why(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

constexpr const char* kFillerName = "filler";

}  // namespace

std::string PrivateMounts() {
    // Kept per thread because unshare moves just the calling thread into the new namespace. It is
    // set after both steps have succeeded, so a failure is reported again at the next call.
    thread_local bool done = false;
    if (done)
        return "";
    if (unshare(CLONE_NEWNS) != 0)
        return Why("no mount namespace of the test's own");
    // Mounts made now are seen by nobody outside, and none made outside reach in.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Why("cannot make the test's mounts private");
    done = true;
    return "";
}

void DamageTable(TempDevice& device, const std::string& table) {
    platform::Status copied = device.Device().Db().CheckpointAll();
    ASSERT_TRUE(copied) << copied.message();
    const fs::path file = device.Folder() / "device.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // SQLite's own schema table gives the page where the table's tree begins, and the page size is
    // read along with it to turn that number into a file offset.
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                       "FROM sqlite_master WHERE name = ?",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "no table " << table;
    const long page = sqlite3_column_int64(st, 0);
    const long pageSize = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The test's own connection goes, with what it has read of the page.
    platform::Device::Select(device.Folder());

    // Seeding with the page number gives the same noise for the same page in each run.
    std::mt19937 random(static_cast<unsigned>(page));
    std::vector<char> noise(static_cast<std::size_t>(pageSize));
    for (char& c : noise)
        c = static_cast<char>(random());
    int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    // SQLite counts pages from 1: page 5 of 4096 bytes begins at 4 * 4096 = 16384.
    EXPECT_EQ(pwrite(fd, noise.data(), noise.size(), (page - 1) * pageSize),
              static_cast<ssize_t>(noise.size()));
    close(fd);
}

SmallDisk::SmallDisk(const fs::path& folder, int kilobytes) : folder_(folder) {
    // An error here is not looked at, since the mount below then fails and gives the reason.
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
    if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0)
        error_ = Why("cannot mount a tmpfs on " + folder_.string());
}

SmallDisk::~SmallDisk() {
    if (Mounted())
        umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::FillUpTo(int freeKilobytes) {
    struct statvfs room;
    ASSERT_EQ(statvfs(folder_.c_str(), &room), 0);
    long long left = static_cast<long long>(room.f_bavail) * room.f_frsize;
    // With 1000 KB left and 8 wanted free, 992 KB are written in 248 chunks. If less than the
    // wanted room is left already, fill is not positive and the filler gets nothing.
    long long fill = left - freeKilobytes * 1024LL;
    int fd = open((folder_ / kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<char> zeros(4096, 0);
    while (fill > 0) {
        ssize_t n =
            write(fd, zeros.data(), static_cast<std::size_t>(std::min<long long>(fill, 4096)));
        if (n <= 0)
            break;  // full already
        fill -= n;
    }
    close(fd);
}

void SmallDisk::MakeRoom() {
    // The error code keeps remove from throwing.
    std::error_code ec;
    fs::remove(folder_ / kFillerName, ec);
}

ReadOnlyMount::ReadOnlyMount(const fs::path& folder) : folder_(folder) {
    if (mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        error_ = Why("cannot bind-mount " + folder_.string());
        return;
    }
    // Linux ignores the read-only flag when a bind mount is first made, so it takes this second
    // call, a remount.
    if (mount(nullptr, folder_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        error_ = Why("cannot make " + folder_.string() + " read-only");
        // The bind mount is undone here because error_ is now set, and the destructor would leave
        // it in place.
        umount2(folder_.c_str(), MNT_DETACH);
    }
}

ReadOnlyMount::~ReadOnlyMount() {
    if (Mounted())
        umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace mxbtest
