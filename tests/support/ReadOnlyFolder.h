// A host folder that this thread cannot write into for the helper's life (with mode 0, cannot
// even read or enter), also when the tests run as root: root's right to write anywhere
// (CAP_DAC_OVERRIDE and its kin) is put aside for the thread meanwhile, so the folder's
// permissions count as they do for anyone else.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace mxbtest {

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::filesystem::path folder, mode_t mode = 0555)
        : folder_(std::move(folder)) {
        chmod(folder_.c_str(), mode);
        overridden_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!overridden_)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        syscall(SYS_capset, &header_, lowered);
    }
    ~ReadOnlyFolder() {
        if (overridden_)
            syscall(SYS_capset, &header_, saved_);
        chmod(folder_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  private:
    std::filesystem::path folder_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: this thread
    __user_cap_data_struct saved_[2]{};
    bool overridden_ = false;
};

}  // namespace mxbtest
