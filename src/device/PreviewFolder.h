// The private temporary folder that holds a preview's copy of the device. A copy holds the
// phone's data, its data-protection key and the sealed SIM code, so it is private to its user
// from the start and goes with the preview, whatever way the preview ends; what a preview that
// was killed left is removed by the next one.
#pragma once

#include <filesystem>

#include "platform/base/Result.h"

namespace mxbdevice {

class PreviewFolder {
  public:
    PreviewFolder() = default;
    ~PreviewFolder();
    PreviewFolder(const PreviewFolder&) = delete;
    PreviewFolder& operator=(const PreviewFolder&) = delete;

    // Makes the folder in TMPDIR (else /tmp), after removing the folders of previews whose
    // process is gone.
    platform::Status Make();
    const std::filesystem::path& Path() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

// Removes the preview folders in `base` that belong to this user and whose process is gone.
void RemoveLeftPreviewFolders(const std::filesystem::path& base);

}  // namespace mxbdevice
