// The private temporary folder that holds a preview's copy of the device. A copy holds the
// phone's data, its data-protection key and the sealed SIM code, so it is private to its user
// from the start and goes with the preview, whatever way the preview ends; what a preview that
// was killed left is removed by the next one.
//
// The copy goes to TMPDIR when the person set one, else to a file system in memory (the user's
// runtime folder, /dev/shm) when one has room for it, else to /tmp. A copy is thrown away, so a
// disk would only make its runs wait: each run saves its files anew, and on a busy disk making
// and replacing files costs a short run more than its work.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/base/Result.h"

namespace mxbdevice {

class PreviewFolder {
  public:
    PreviewFolder() = default;
    ~PreviewFolder();
    PreviewFolder(const PreviewFolder&) = delete;
    PreviewFolder& operator=(const PreviewFolder&) = delete;

    // Makes the folder for a copy of the device in that folder, after removing the folders of
    // previews whose process is gone.
    platform::Status Make(const std::filesystem::path& device);
    const std::filesystem::path& Path() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

// Where the folder for a copy of a device of that many bytes goes.
std::filesystem::path CopyFolderBase(std::uintmax_t deviceBytes);

// Removes the preview folders in `base` that belong to this user and whose process is gone.
void RemoveLeftPreviewFolders(const std::filesystem::path& base);

}  // namespace mxbdevice
