// init and install: making a device and renewing its program links.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device/Commands.h"
#include "platform/files/ProgramLinks.h"

namespace mxbdevice {

namespace fs = std::filesystem;

namespace {

// A word that --bt accepts, paired with the value it stands for in the device profile.
struct StackName {
    const char* word;
    platform::BluetoothStacks stacks;
};

// Read in both directions: RunInit looks up the typed word, and StackWord turns the stored value
// back into a word for the report, so a stack added here is both accepted and printed.
constexpr StackName kStacks[] = {
    {"ms", platform::BluetoothStacks::Microsoft},
    {"widcomm", platform::BluetoothStacks::Widcomm},
    {"both", platform::BluetoothStacks::Both},
    {"none", platform::BluetoothStacks::None},
};

const char* StackWord(platform::BluetoothStacks stacks) {
    for (const StackName& name : kStacks)
        if (name.stacks == stacks)
            return name.word;
    return "?";
}

}  // namespace

// The options are all checked before the device folder is touched, so a usage error leaves an
// existing device as it was. An option not given keeps the default of DeviceProfile.
int RunInit(const Invocation& in) {
    platform::DeviceProfile profile;
    if (auto dpi = in.Value("--dpi")) {
        // Comparing the exact text first means std::stoi only sees "96" or "192" and cannot throw;
        // "096" is refused.
        if (*dpi != "96" && *dpi != "192")
            return UsageError(in, "--dpi is 96 or 192, not '" + *dpi + "'");
        profile.dpi = std::stoi(*dpi);
    }
    if (auto bt = in.Value("--bt")) {
        bool known = false;
        for (const StackName& name : kStacks) {
            if (*bt == name.word) {
                profile.bluetooth = name.stacks;
                known = true;
            }
        }
        if (!known)
            return UsageError(in, "--bt is ms, widcomm, both or none, not '" + *bt + "'");
    }
    if (in.Has("--headset-key") && in.Has("--no-headset-key"))
        return UsageError(in, "--headset-key and --no-headset-key exclude each other");
    if (in.Has("--no-headset-key"))
        profile.headsetKey = false;
    if (auto model = in.Value("--model")) {
        if (model->empty())
            return UsageError(in, "--model needs a name");
        profile.model = *model;
    }
    if (in.Has("--no-power-escapes"))
        profile.powerEscapes = false;

    fs::path folder = platform::Device::ChosenFolder();
    // Asked before Create, because afterwards a device is there either way; the answer decides
    // both the refusal without --force and the word "replaced" or "made".
    bool existed = platform::Device::Exists(folder);
    if (existed && !in.Has("--force"))
        return Fail("a device exists already at " + folder.string() + " (--force replaces it)");
    platform::Status made = platform::Device::Create(folder, profile, in.Has("--force"));
    if (!made)
        return Fail(made.message());
    std::printf(
        "%s a device at %s: dpi %d, bluetooth %s, headset key %s, model \"%s\", power escapes %s\n",
        existed ? "replaced" : "made", folder.c_str(), profile.dpi, StackWord(profile.bluetooth),
        profile.headsetKey ? "yes" : "no", profile.model.c_str(),
        profile.powerEscapes ? "yes" : "no");
    return kExitOk;
}

int RunInstall(const Invocation&) {
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    fs::path bin = platform::HostBinaryFolder();
    platform::Status linked = platform::InstallProgramLinks(*device, bin);
    if (!linked)
        return Fail(linked.message());
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and nothing is listed.
    std::error_code ec;
    std::vector<fs::path> links;
    for (const auto& entry :
         fs::directory_iterator(device->Root() / "Program Files" / "MXBTools", ec))
        if (entry.is_symlink(ec))
            links.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps the printed list stable.
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        fs::path target = fs::read_symlink(link, ec);
        // exists follows the link while read_symlink reads the link itself, so a link whose target
        // is absent is still listed, with the note after it.
        bool present = fs::exists(link, ec);
        std::printf("\\Program Files\\MXBTools\\%s -> %s%s\n", link.filename().c_str(),
                    target.c_str(), present ? "" : " (not built yet)");
    }
    return kExitOk;
}

}  // namespace mxbdevice
