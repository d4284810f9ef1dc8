// What opening a device and making one share about its folder: where the default one is
// (Device::DefaultFolder), one spelling for every folder, and a device folder kept private to
// its user.
#pragma once

#include <filesystem>

namespace platform {

// The refusal when there is no folder for the default device.
constexpr const char* kNoDeviceHome =
    "the user has no home folder to keep the default device in (MXB_DEVICE names a device folder)";

// One spelling per folder, so that paths built from it compare lexically ("/d/./x/" is "/d/x").
std::filesystem::path NormalizedFolder(const std::filesystem::path& folder);

// Takes every right of other users away from a folder and all below it: a device is private to
// its user, as ~/.ssh is (it holds the data-protection key and the phone's data). Links are left
// as they are, and so is what they point to. The folder itself comes last, so a walk that is cut
// short is done again the next time (see Device::Open).
void MakeFolderPrivate(const std::filesystem::path& folder);
// Whether other users have no rights to the folder itself.
bool IsFolderPrivate(const std::filesystem::path& folder);

}  // namespace platform
