// The preview's throw-away copy of a device: it holds what the device holds but its live
// processes, and it saves without waiting for the disk, as no other device does.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/files/HostReplace.h"
#include "platform/registry/RegistryText.h"
#include "platform/storage/DeviceCopy.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"
#include "support/TempDevice.h"

namespace {

namespace fs = std::filesystem;

// Everything a device keeps, as text: registry, journal, windows, settings and files.
std::string DeviceContent() {
    // The text is read from whichever device is current at the call, so a caller selects the
    // device it means first. The parts follow in a fixed order with one line for each journal
    // entry and window, which lets a test cut a single window's line out and compare the rest.
    auto registry = platform::ExportRegistry(*platform::Device::Current());
    std::string content = registry ? registry.value() : "no registry";
    for (const auto& line : platform::ReadJournal(0))
        content += line.Format() + "\n";
    for (const auto& window : platform::ListWindows())
        content += "window " + platform::ToUtf8(window.title) + "\n";
    content += "setting " + platform::Device::Current()->Setting("codepage") + "\n";
    return content;
}

// A throw-away copy of a phone (the preview's) keeps its writes without waiting for the disk;
// every other device does, and so does every file outside the copy.
TEST(DeviceCopy, OnlyADeviceThatSaysSoSavesWithoutWaitingForTheDisk) {
    mxbtest::TempDevice device;
    // Asks the open connection for its level. Statements are kept by their text, so the same one
    // comes back on later calls and has to be reset to give its row again. An answer of -1 means
    // no row came, which matches neither of the levels expected below.
    auto synchronous = [&] {
        auto& st = device.Device().Db().Prepare("PRAGMA synchronous");
        long long level = st.Step() ? st.Int(0) : -1;
        st.Reset();
        return level;
    };
    const fs::path note = device.Host(L"\\My Documents\\note.txt");
    const fs::path calendar = device.Device().CalendarFile();
    const fs::path outside = device.Folder().parent_path() / "picture.png";
    // This path begins with the same characters as the device's folder but lies in a folder beside
    // it: for a device in /tmp/d it is /tmp/d-other/note.txt. A comparison of plain text prefixes
    // would take it for the device's own file.
    const fs::path namesake = fs::path(device.Folder().string() + "-other") / "note.txt";
    EXPECT_TRUE(device.Device().SyncsData());
    EXPECT_EQ(synchronous(), 1) << "NORMAL: a commit is synced at the log's checkpoints";
    for (const fs::path& file : {note, calendar, outside, namesake})
        EXPECT_TRUE(platform::SavesWaitForTheDisk(file)) << file;

    // The setting has to reach the connection that is already open: the level is read again below
    // with no new selection in between. Level 0 is SQLite's OFF.
    ASSERT_TRUE(device.Device().SetSetting("storage.sync", "off"));
    EXPECT_FALSE(device.Device().SyncsData());
    EXPECT_EQ(synchronous(), 0);
    EXPECT_FALSE(platform::SavesWaitForTheDisk(note));
    EXPECT_FALSE(platform::SavesWaitForTheDisk(calendar));
    EXPECT_TRUE(platform::SavesWaitForTheDisk(outside)) << "not the device's file";
    EXPECT_TRUE(platform::SavesWaitForTheDisk(namesake)) << "not the device's file";

    // Every process that opens the device keeps to its setting, and its saves still save.
    platform::Device::Select(device.Folder());
    ASSERT_NE(platform::Device::Current(), nullptr) << platform::Device::OpenError();
    EXPECT_FALSE(device.Device().SyncsData());
    // SQLite keeps this level for a connection and not in the database file, so a 0 after the new
    // selection shows that opening the device applies the stored setting.
    EXPECT_EQ(synchronous(), 0);
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\My Documents\\note.txt", "kept"));
    EXPECT_EQ(mxbtest::ReadHostFile(note), "kept");

    ASSERT_TRUE(device.Device().SetSetting("storage.sync", "on"));
    EXPECT_TRUE(device.Device().SyncsData());
    EXPECT_EQ(synchronous(), 1);
    EXPECT_TRUE(platform::SavesWaitForTheDisk(note));
}

TEST(DeviceCopy, HoldsWhatTheDeviceHoldsButItsLiveProcesses) {
    mxbtest::TempDevice device;
    ASSERT_TRUE(device.Device().SetSetting("codepage", "1250"));
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\My Documents\\note.txt", "kept"));
    fs::create_directories(device.Root() / "Program Files" / "X");
    fs::create_symlink("/bin/true", device.Root() / "Program Files" / "X" / "X.exe");
    mxbtest::WriteHostFile(device.Folder() / "calendar.ics",
                           "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    // The window is there to give the device something that belongs to a live process. It must
    // still exist when the copy is made, or leaving it out would prove nothing.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    windowClass.lpszClassName = L"CopyTestWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Live", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::string original = DeviceContent();
    ASSERT_NE(original.find("window Live"), std::string::npos);

    fs::path copy = device.Folder().parent_path() / "copy";
    ASSERT_TRUE(platform::CopyDevice(device.Folder(), copy));
    EXPECT_FALSE(platform::CopyDevice(device.Folder(), copy)) << "a folder that exists is kept";
    DestroyWindow(window);
    // Read again once the window is gone and while the device is still the current one. The last
    // check compares with this text and not with the first, which still lists the window.
    std::string originalAfter = DeviceContent();

    platform::Device::Select(copy);
    ASSERT_NE(platform::Device::Current(), nullptr) << platform::Device::OpenError();
    std::string copied = DeviceContent();
    std::string expected = original;
    // The line is 12 characters long: 6 for "window", a space, 4 for "Live" and the line's end.
    // The assertion above makes sure that it is found; erase would throw on a position of npos.
    expected.erase(expected.find("window Live\n"), 12);
    EXPECT_EQ(copied, expected) << "the copy holds no window of a process that runs elsewhere";
    EXPECT_EQ(platform::ReadDeviceFile(L"\\My Documents\\note.txt").value_or(""), "kept");
    // The link itself is compared, so a copy that followed it and stored the program's bytes would
    // fail here.
    EXPECT_EQ(fs::read_symlink(copy / "root" / "Program Files" / "X" / "X.exe"), "/bin/true");
    EXPECT_EQ(mxbtest::ReadHostFile(copy / "calendar.ics"),
              mxbtest::ReadHostFile(device.Folder() / "calendar.ics"));
    EXPECT_EQ(mxbtest::ReadHostFile(copy / "protect.key"),
              mxbtest::ReadHostFile(device.Folder() / "protect.key"));
    EXPECT_EQ(fs::status(copy).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    // DeviceContent reads the current device, so the first one is selected again before it is
    // compared, and before the copy's folder is removed.
    platform::Device::Select(device.Folder());
    EXPECT_EQ(DeviceContent(), originalAfter) << "the device changed";
    fs::remove_all(copy);
}

// A live phone's processes keep saving while the preview copies it: each save makes a new file
// and renames it over the old one, so a name the copy lists may be gone when it gets to it.
TEST(DeviceCopy, FilesThatComeAndGoWhileItCopiesDoNotStopIt) {
    mxbtest::TempDevice device;
    const fs::path folder = device.Root() / "My Documents";
    // Many files make the listing long, so that names have time to vanish between being listed and
    // being copied. The last of them, kept199.txt, is the one looked for in each copy.
    for (int i = 0; i < 200; ++i)
        mxbtest::WriteHostFile(folder / ("kept" + std::to_string(i) + ".txt"), "kept");
    // The shell makes 1.tmp to 8.tmp, deletes them and starts again until it is killed. The quotes
    // are needed for the space in "My Documents".
    const std::string churn = "cd '" + folder.string() +
                              "' && while :; do for i in 1 2 3 4 5 6 7 8; do echo x > $i.tmp; "
                              "done; rm -f ./*.tmp; done";
    const char* argv[] = {"/bin/sh", "-c", churn.c_str(), nullptr};
    pid_t saver = 0;
    ASSERT_EQ(posix_spawn(&saver, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    int failed = 0;
    std::string why;
    // Failures are counted and not asserted here, because a failed assertion would leave the test
    // at once with the shell still running. Each round copies to a name of its own, since a folder
    // that exists is refused.
    for (int round = 0; round < 40; ++round) {
        const fs::path copy = device.Folder().parent_path() / ("copy" + std::to_string(round));
        if (platform::Status copied = platform::CopyDevice(device.Folder(), copy); !copied) {
            ++failed;
            why = copied.message();
        } else {
            EXPECT_EQ(mxbtest::ReadHostFile(copy / "root" / "My Documents" / "kept199.txt"),
                      "kept");
        }
        fs::remove_all(copy);
    }
    // The shell never ends by itself. It is killed and waited for before the device goes out of
    // scope, so that nothing makes new files in the folder while it is being deleted.
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);
    EXPECT_EQ(failed, 0) << why;
}

}  // namespace
