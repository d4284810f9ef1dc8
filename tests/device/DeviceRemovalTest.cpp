// Processes that serve windows end when their device folder is deleted, moved or replaced: no
// one could close them any more, and the next process would make a new device beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/ProcessIdentity.h"
#include "support/DeviceTool.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using mxbtest::Background;
using mxbtest::TempDevice;

TEST(DeviceRemoval, ProcessesThatServeWindowsEndWithTheirDevice) {
    struct Case {
        const char* name;
        const wchar_t* window;  // the process is the owner of the first window of this title
        std::vector<std::string> tool;  // kept running in the background
        std::function<void(const fs::path& folder)> remove;
    };
    auto deleted = [](const fs::path& folder) { fs::remove_all(folder); };
    auto moved = [](const fs::path& folder) { fs::rename(folder, folder.string() + ".moved"); };
    auto replaced = [](const fs::path& folder) {
        ASSERT_TRUE(platform::Device::Create(folder, {}, true));
    };
    const Case cases[] = {
        {"the device runtime, its folder deleted", L"MXBTray", {"run"}, deleted},
        {"a window kept open, its folder deleted", L"Kept", {"window", "Kept"}, deleted},
        {"the watcher, its folder deleted", L"MXBWnd", {}, deleted},
        {"the watcher, its folder moved away", L"MXBWnd", {}, moved},
        {"the device runtime, its device replaced", L"MXBTray", {"run"}, replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        std::unique_ptr<Background> tool;
        if (c.tool.empty()) {
            // A fresh device's first-run files ask for the watcher: the run becomes it.
            auto started = mxbtest::Tool({"start", "--wait", "MXBTools", "SetMode", "2"});
            ASSERT_EQ(started.exitCode, 0) << started.err;
        } else {
            tool = std::make_unique<Background>(c.tool);
        }
        long pid = 0;
        ASSERT_TRUE(mxbtest::WaitFor([&] { return (pid = mxbtest::WindowOwner(c.window)) != 0; }));
        mxbtest::StopOnExit stop(pid);
        c.remove(device.Folder());
        EXPECT_TRUE(mxbtest::WaitFor([&] { return !platform::ProcessAlive(pid); }, 2000))
            << "process " << pid << " still runs 2 s after";
        std::error_code ec;
        fs::remove_all(device.Folder().string() + ".moved", ec);
    }
}

}  // namespace
