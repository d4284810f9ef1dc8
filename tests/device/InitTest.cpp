// init and the clock: making devices of each profile, refusing to overwrite one, setting the
// device's time.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::BuiltProgram;
using mxbtest::Run;

// Each call is a process of its own, so what a test sees of the device afterwards has passed
// through the device folder, not through shared memory.
mxbtest::RunResult Device(const std::vector<std::string>& args) {
    return Run(BuiltProgram("mxbdevice"), args);
}

// The rows without an option for a setting fix its default: 96 dpi, the ms stack, a headset key,
// the model MXB Phone 5 and power escapes on. Each other row changes one or two settings and
// expects the rest to stay at those defaults.
TEST(MxbdeviceInit, MakesTheProfileItIsAskedFor) {
    mxbtest::TempDevice device;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* dpi;
        const char* bluetooth;
        const char* headsetKey;
        const char* model;
        const char* powerEscapes;
    };
    const Case cases[] = {
        {"standard", {}, "96", "ms", "1", "MXB Phone 5", "1"},
        {"high density", {"--dpi", "192"}, "192", "ms", "1", "MXB Phone 5", "1"},
        {"widcomm phone",
         {"--bt", "widcomm", "--model", "Tornado 2"},
         "96",
         "widcomm",
         "1",
         "Tornado 2",
         "1"},
        {"both stacks", {"--bt", "both"}, "96", "both", "1", "MXB Phone 5", "1"},
        {"no bluetooth, no headset",
         {"--bt", "none", "--no-headset-key"},
         "96",
         "none",
         "0",
         "MXB Phone 5",
         "1"},
        {"old display driver",
         {"--no-power-escapes", "--headset-key"},
         "96",
         "ms",
         "1",
         "MXB Phone 5",
         "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case a fresh folder (made0, made1 and so on) beside the test's
        // own device, so init never meets an existing device and needs no --force.
        auto folder = device.Folder().parent_path() / ("made" + std::to_string(n++));
        std::vector<std::string> args{"init", "--device", folder.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto r = Device(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("made a device at " + folder.string()), std::string::npos) << r.out;

        // The tool made the device in another process; selecting its folder lets this process open
        // it and read the settings back directly.
        platform::Device::Select(folder);
        platform::Device* made = platform::Device::Current();
        ASSERT_NE(made, nullptr) << platform::Device::OpenError();
        EXPECT_EQ(made->Setting("profile.dpi"), c.dpi);
        EXPECT_EQ(made->Setting("profile.bluetooth"), c.bluetooth);
        EXPECT_EQ(made->Setting("profile.headsetkey"), c.headsetKey);
        EXPECT_EQ(made->Setting("profile.model"), c.model);
        EXPECT_EQ(made->Setting("profile.powerescapes"), c.powerEscapes);
        // The program inside the device is a link, not a copy.
        EXPECT_TRUE(
            std::filesystem::is_symlink(folder / "root/Program Files/MXBTools/MXBTools.exe"));
    }
    // The selection holds for the whole process, so it goes back to the test's own device once the
    // cases are done.
    platform::Device::Select(device.Folder());
}

// A mistyped device folder is an error that says how a device is made, for every command but
// init, whether --device or MXB_DEVICE names it; nothing is made there until init is asked.
TEST(MxbdeviceInit, ANamedDeviceThatIsNotThereIsAnErrorNamingInit) {
    mxbtest::TempDevice device;
    // Two levels are missing, typo and x below it. The check on the parent folder in the loop thus
    // also catches a command that makes only the upper one.
    const std::string missing = (device.Folder().parent_path() / "typo" / "x").string();
    struct Case {
        const char* how;
        std::vector<std::string> args;
        bool byVariable;  // MXB_DEVICE names the folder
    };
    const Case cases[] = {
        {"status by --device", {"--device", missing, "status"}, false},
        {"a change by --device",
         {"reg", "set", "HKCU\\A", "B", "dword:1", "--device", missing},
         false},
        {"status by MXB_DEVICE", {"status"}, true},
        {"a program started by MXB_DEVICE", {"start", "--wait", "MXBTools", "SetMode", "2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The child process inherits the environment, so the variable is changed just for this run
        // and set back before the checks. The cases that use --device keep a valid device in
        // MXB_DEVICE, which shows that the option wins and that there is no falling back to the
        // variable.
        if (c.byVariable)
            setenv("MXB_DEVICE", missing.c_str(), 1);
        auto r = Device(c.args);
        setenv("MXB_DEVICE", device.Folder().c_str(), 1);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(r.err.rfind("mxbdevice", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("mxbdevice init"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(missing).parent_path()));
    }
    // The same path that was an error now works, so init makes the missing parent folder too.
    auto made = Device({"init", "--device", missing});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(Device({"--device", missing, "status"}).exitCode, 0);
}

TEST(MxbdeviceInit, RefusesAnExistingDeviceUnlessForced) {
    mxbtest::TempDevice device;
    // The marker tells the old device from a new one: it has to survive the refusal and be gone
    // after the forced init.
    ASSERT_TRUE(device.Device().SetState("marker", "old device"));

    auto refused = Device({"init", "--dpi", "192"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("a device exists already at " + device.Folder().string()),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos);
    EXPECT_EQ(device.Device().State("marker"), "old device");
    // The refused command asked for 192, so a value still at 96 shows that nothing was applied
    // before the refusal.
    EXPECT_EQ(device.Device().Setting("profile.dpi"), "96");

    auto forced = Device({"init", "--dpi", "192", "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(forced.out.find("replaced a device"), std::string::npos) << forced.out;
    // The folder now holds another device, made by another process, so it is selected anew before
    // its state is read.
    platform::Device::Select(device.Folder());
    EXPECT_EQ(device.Device().State("marker"), "");
    EXPECT_EQ(device.Device().Setting("profile.dpi"), "192");
}

// A disk that fills up while a device is made, at every size from none to more than a device
// needs, into a new folder and into an empty folder made by hand: the device is refused with
// the reason, and leaves nothing behind, or the device is whole, registry and all.
TEST(MxbdeviceInit, ADiskThatFillsUpGivesAWholeDeviceOrTheReason) {
    namespace fs = std::filesystem;
    mxbtest::TempDevice device;
    const fs::path base = device.Folder().parent_path() / "full";
    fs::create_directories(base);
    struct Attempt {
        int kilobytes;
        bool intoEmptyFolder;
        fs::path folder;
        std::future<mxbtest::RunResult> run;
    };
    std::vector<Attempt> attempts;
    // Sizes from 0 to 320 in steps of 8 are 41, each with both kinds of folder, which makes 82
    // attempts.
    for (int kilobytes = 0; kilobytes <= 320; kilobytes += 8)
        for (bool intoEmptyFolder : {false, true})
            attempts.push_back(
                {kilobytes,
                 intoEmptyFolder,
                 base / ((intoEmptyFolder ? "empty-" : "fresh-") + std::to_string(kilobytes)),
                 {}});
    // The runs start only when the vector is complete, because each task keeps a reference to its
    // element and growing the vector would move the elements away. The tasks run side by side, and
    // the loop after this one collects them in order.
    for (Attempt& a : attempts) {
        if (a.intoEmptyFolder)
            fs::create_directories(a.folder);
        // Beyond the limit a write fails (EFBIG), as on a full disk, instead of ending the
        // process.
        a.run = std::async(std::launch::async, [&a] {
            // With -c, the words after the script become $0, $1 and $2: the limit, the program and
            // the folder, so paths need no quoting inside the script. An ignored signal and the
            // file size limit both survive exec, and exec makes the exit code that of the program
            // itself. The limit applies to each file written, not to their sum.
            return mxbtest::Run(
                "/bin/bash",
                {"-c", "trap '' XFSZ; ulimit -f \"$0\"; exec \"$1\" init --device \"$2\"",
                 std::to_string(a.kilobytes), BuiltProgram("mxbdevice").string(),
                 a.folder.string()});
        });
    }
    int made = 0;
    int refused = 0;
    for (Attempt& a : attempts) {
        SCOPED_TRACE(std::to_string(a.kilobytes) + " KB" +
                     (a.intoEmptyFolder ? " into an empty folder" : " into a new folder"));
        // Waits for this attempt to end; a future gives its result only once, so it is kept in a
        // local.
        mxbtest::RunResult r = a.run.get();
        if (r.exitCode != 0) {
            ++refused;
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err.rfind("mxbdevice: cannot ", 0), 0u) << r.err;
            EXPECT_FALSE(platform::Device::Exists(a.folder)) << "a refused device is no device";
            continue;
        }
        ++made;
        // This second process runs without the limit, so a failure here comes from the device as
        // it was made and not from a write refused now.
        auto volume =
            Device({"reg", "get", "--device", a.folder.string(), "HKCU\\ControlPanel\\Volume"});
        EXPECT_EQ(volume.exitCode, 0) << "a device reported made has its registry: " << volume.err;
    }
    // Which size is enough is left open, but both outcomes have to occur; otherwise one branch of
    // the loop would go unchecked and the test would still pass.
    EXPECT_GT(refused, 0) << "the smallest sizes hold no device";
    EXPECT_GT(made, 0) << "the largest sizes hold a whole device";
    // Every staging folder went with its attempt.
    for (const fs::directory_entry& entry : fs::directory_iterator(base))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos)
            << entry.path();
}

TEST(MxbdeviceClock, SetTimeRunsOnFromThere) {
    mxbtest::TempDevice device;
    auto set = Device({"clock", "set", "2026-12-18T17:59:58"});
    ASSERT_EQ(set.exitCode, 0) << set.err;

    auto shown = Device({"clock", "show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // The time, the zone and the line end.
    ASSERT_EQ(shown.out.substr(19), " " + platform::DeviceZone() + "\n") << shown.out;
    // A local time like 2026-12-18T17:59:58 takes 19 characters, so the first 19 are the time and
    // the rest was compared above.
    auto time = platform::ParseLocalTime(shown.out.substr(0, 19));
    ASSERT_TRUE(time) << shown.out;
    SYSTEMTIME from = *platform::ParseLocalTime("2026-12-18T17:59:58");
    // The clock may run on while the two processes start, so the test accepts from 0 up to, but
    // not including, 600000 ms. A negative value would mean that the clock went back.
    std::int64_t ran = platform::MsFromLocalTime(*time) - platform::MsFromLocalTime(from);
    EXPECT_GE(ran, 0);
    EXPECT_LT(ran, 10 * 60 * 1000) << "the clock jumped instead of running on";

    SYSTEMTIME here;
    // This process did not set the clock; it gets the year through the ordinary system call.
    GetLocalTime(&here);
    EXPECT_EQ(here.wYear, 2026) << "every process of the device reads the clock that was set";
}

}  // namespace
