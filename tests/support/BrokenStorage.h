// A device whose storage refuses it, for the tests of what the programs then say: a damaged page
// of its database, a disk that is full, a device folder that is read-only. The disk and the
// folder are real mounts (a small tmpfs, a read-only bind mount) in a mount namespace of the
// test's own, so that no one else sees them and they go with the test process; the machine may
// not allow that (no right to make a namespace), and the tests then skip with the reason.
#pragma once

#include <filesystem>
#include <string>

#include "support/TempDevice.h"

namespace mxbtest {

// Gives this thread, and the processes and threads it starts from now on, mounts of their own.
// "" when done (or done before), else why it cannot be.
std::string PrivateMounts();

// Writes random bytes over the first page of a table of the device's database, as a failing
// disk or another program might: every statement that reads the table then fails as on a
// damaged file. What the database's log held is moved into its file first, so the damaged page
// is the one every process reads. The test's device is opened again at its next use.
void DamageTable(TempDevice& device, const std::string& table);

// A tmpfs of the given size mounted on a new folder while the object lives (within
// PrivateMounts()). Mounted() tells whether it is.
class SmallDisk {
  public:
    SmallDisk(const std::filesystem::path& folder, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& Error() const { return error_; }
    bool Mounted() const { return error_.empty(); }
    // Writes a file of zeros until only about this much room is left.
    void FillUpTo(int freeKilobytes);
    // Removes what FillUpTo wrote.
    void MakeRoom();

  private:
    std::filesystem::path folder_;
    std::string error_;
};

// A folder bind-mounted read-only on itself while the object lives (within PrivateMounts()):
// every process that opens a file in it from then on finds a read-only file system, whoever it
// runs as. Files opened before keep their rights.
class ReadOnlyMount {
  public:
    explicit ReadOnlyMount(const std::filesystem::path& folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    const std::string& Error() const { return error_; }
    bool Mounted() const { return error_.empty(); }

  private:
    std::filesystem::path folder_;
    std::string error_;
};

}  // namespace mxbtest
