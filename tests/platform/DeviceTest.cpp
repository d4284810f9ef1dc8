// The device folder: which device a process runs on, making it (also from two processes at
// once), damaged and unwritable devices, the profile's options, the standard file system, its
// settings and states. The database's transactions are DatabaseTest's, the preview's copies of a
// device DeviceCopyTest's.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/files/HostReplace.h"
#include "platform/files/ProgramLinks.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/storage/Database.h"
#include "platform/storage/DeviceFaults.h"
#include "platform/storage/Journal.h"
#include "support/ChildTask.h"
#include "support/TempDevice.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder with no device in it, and the process's choice of device put back after.
class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "mxbdevice-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so the pattern is the folder's
        // real path only after this call.
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
    }
    ~Scratch() {
        // Nothing can exist below /dev/null, so this names a device that cannot be opened. It
        // comes before the removal, so that the process is no longer on a device in the folder
        // that goes, and a later test does not carry on with it.
        platform::Device::Select("/dev/null/mxbtest-closed");
        unsetenv("MXB_DEVICE");
        // The error code keeps remove_all from throwing, which would end the program from inside a
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Sets environment variables for a test and puts the old values back.
class Environment {
  public:
    // A null value unsets the variable. Only the first call for a name saves the old value; later
    // ones, such as a loop that sets HOME for each case, would otherwise save the test's own value
    // as the one to put back. The text is copied because the pointer from getenv may not outlive
    // the next setenv.
    void Set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was not set before is unset again and not left empty. Tests that use both
    // declare this after Scratch, so it is destroyed first, and MXB_DEVICE ends unset whatever is
    // put back here.
    ~Environment() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Device, TheFirstUseMakesTheStandardDevice) {
    Scratch scratch;
    // The folder "a" does not exist yet, so making the device has to make the folders above it
    // too.
    fs::path folder = scratch.Path() / "a" / "mxbtools" / "device";
    Environment env;
    env.Set("MXB_DEVICE", nullptr);
    env.Set("XDG_DATA_HOME", (scratch.Path() / "a").c_str());
    // Drops a selection that an earlier test left, as a selection goes before the environment. The
    // variables must be set by now, since the next call to Current settles the folder and makes
    // the device.
    platform::Device::Reset();
    platform::Device* device = platform::Device::Current();
    ASSERT_NE(device, nullptr) << platform::Device::OpenError();
    EXPECT_EQ(device->Folder(), folder);
    struct stat st;
    ASSERT_EQ(stat((folder / "protect.key").c_str(), &st), 0);
    // The mask removes the file type bits from the mode and leaves the permissions: 0600 is
    // reading and writing for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat((folder / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_directory(folder / "root" / "Windows" / "Rings"));
    EXPECT_FALSE(fs::exists(folder / "calendar.ics")) << "no calendar is an empty calendar";
    EXPECT_EQ(device->Setting("codepage"), "1252");
    EXPECT_EQ(device->Setting("profile.dpi"), "96");
    EXPECT_TRUE(platform::ReadJournal(0).empty());
    // The listing is of the folder above the device, where an unfinished creation would show. The
    // lock file is expected to stay there.
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(folder.parent_path()))
        beside.insert(entry.path().filename());
    EXPECT_EQ(beside, (std::set<std::string>{".device.lock", "device"}))
        << "no half-made device is left over";
}

TEST(Device, TheFolderIsTheSelectedOneOrMxbDeviceOrTheDefault) {
    Environment env;
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/u", "/data/mxbtools/device"},
        {"", "/home/u", "/home/u/.local/share/mxbtools/device"},  // empty counts as unset
        {nullptr, "/home/u", "/home/u/.local/share/mxbtools/device"},
        // A relative one would put the device wherever the program starts.
        {"data", "/home/u", "/home/u/.local/share/mxbtools/device"},
        // Without HOME the user's home is the password database's, never a shared folder.
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
    };
    // The last two cases have no folder of their own in the table. For them the expected one is
    // built from this entry, so the test holds for whichever user runs it.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const fs::path fromDatabase = fs::path(user->pw_dir) / ".local/share/mxbtools/device";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder ? c.folder : "the password database's home");
        env.Set("XDG_DATA_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(platform::Device::DefaultFolder(), c.folder ? fs::path(c.folder) : fromDatabase);
    }
    // The last case left HOME empty, so it is set again for the checks of the order. XDG_DATA_HOME
    // is still empty, which counts as unset, and the default therefore comes from HOME.
    env.Set("HOME", "/home/u");
    env.Set("MXB_DEVICE", nullptr);
    platform::Device::Reset();
    EXPECT_EQ(platform::Device::ChosenFolder(), fs::path("/home/u/.local/share/mxbtools/device"));
    // The dot and the slash at the end are dropped, so two ways to write one folder do not look
    // like two devices. The answer also shows that the variable goes before the default.
    env.Set("MXB_DEVICE", "/tmp/x/./dev/");
    EXPECT_EQ(platform::Device::ChosenFolder(), fs::path("/tmp/x/dev"))
        << "one spelling of the folder";
    platform::Device::Select("/tmp/selected");
    EXPECT_EQ(platform::Device::ChosenFolder(), fs::path("/tmp/selected"))
        << "a selection goes first";
    // No Scratch is used here to undo the selection, so the test does it itself.
    platform::Device::Select("/dev/null/mxbtest-closed");
}

// A device named by hand that is not there is refused, so that a mistyped folder never shows an
// empty phone as if it were the user's; nothing is made in its place.
TEST(Device, ANamedDeviceThatIsNotThereIsRefused) {
    Scratch scratch;
    Environment env;
    // The parent is missing as well. Looking for the parent at the end therefore also catches a
    // creation that made the folders above and then gave up.
    const fs::path missing = scratch.Path() / "typo" / "device";
    struct Case {
        const char* how;
        bool selected;  // else MXB_DEVICE names it
    };
    for (const Case c : {Case{"selected", true}, Case{"MXB_DEVICE", false}}) {
        SCOPED_TRACE(c.how);
        // The variable is set in both rounds. In the first the selection names the same folder; in
        // the second Reset takes the selection away, so the variable alone decides.
        env.Set("MXB_DEVICE", missing.c_str());
        if (c.selected)
            platform::Device::Select(missing);
        else
            platform::Device::Reset();
        // The watch has to be there before Current is called, because it is the opening itself
        // that must note the fault.
        platform::DeviceFaultWatch watch;
        EXPECT_EQ(platform::Device::Current(), nullptr);
        EXPECT_NE(platform::Device::OpenError().find("mxbdevice init"), std::string::npos)
            << platform::Device::OpenError();
        EXPECT_TRUE(watch.Fault()) << "every program fails with it";
        EXPECT_FALSE(fs::exists(missing.parent_path()));
    }
}

// Runs in a child process, with the path of the signal file as its first argument. It polls for
// that file and then opens the device, which makes it if need be. The exit code tells the parent
// what went wrong: 1 for no device, 2 for a device without its standard registry, 0 for neither.
MXB_CHILD_TASK(OpenDeviceAtTheSignal) {
    const fs::path go = args.at(0);
    while (!fs::exists(go))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    platform::Device* device = platform::Device::Current();
    if (!device)
        return 1;
    HKEY key = nullptr;
    return RegOpenKeyExW(HKEY_CURRENT_USER, L"ControlPanel\\Volume", 0, 0, &key) == ERROR_SUCCESS
               ? 0
               : 2;
}

TEST(Device, TwoProcessesMakingTheSameDeviceAtOnceMakeOne) {
    Scratch scratch;
    const fs::path folder = scratch.Path() / "mxbtools" / "device";
    const fs::path go = scratch.Path() / "go";
    // The default device is the one made on first use.
    Environment env;
    // The children take over the environment as it is when they start, so both variables are set
    // before StartChild. Naming the folder through MXB_DEVICE would not do, as a named device is
    // not made on first use.
    env.Set("MXB_DEVICE", nullptr);
    env.Set("XDG_DATA_HOME", scratch.Path().c_str());
    pid_t a = mxbtest::StartChild("OpenDeviceAtTheSignal", {go.string()});
    pid_t b = mxbtest::StartChild("OpenDeviceAtTheSignal", {go.string()});
    // Written only after both children are started, so that the two leave their waiting loops at
    // nearly the same moment and meet in the creation.
    mxbtest::WriteHostFile(go, "");
    EXPECT_EQ(mxbtest::WaitChild(a), 0);
    EXPECT_EQ(mxbtest::WaitChild(b), 0);

    // The parent opens the device only when both children have ended. It can be named by hand now,
    // because it exists.
    platform::Device::Select(folder);
    platform::Device* device = platform::Device::Current();
    ASSERT_NE(device, nullptr) << platform::Device::OpenError();
    // One row each for a standard key and a standard setting shows that the device was filled
    // once, not once by each process.
    EXPECT_EQ(
        mxbtest::CountRows(device->Db(), "SELECT COUNT(*) FROM reg_keys WHERE name = 'Volume'"),
        1u);
    EXPECT_EQ(mxbtest::CountRows(device->Db(),
                                 "SELECT COUNT(*) FROM settings WHERE name = 'profile.dpi'"),
              1u);
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(folder.parent_path()))
        beside.insert(entry.path().filename());
    EXPECT_EQ(beside, (std::set<std::string>{".device.lock", "device"}));
}

TEST(Device, ADamagedDatabaseGivesNoDeviceAndSaysWhy) {
    mxbtest::TempDevice made;
    const fs::path db = made.Folder() / "device.db";
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so each run
    // damages the database with the same bytes.
    std::mt19937 random(18122026);
    std::string noise(8192, '\0');
    for (auto& c : noise)
        c = static_cast<char>(random());
    struct Case {
        const char* why;
        std::function<void()> damage;
        const char* reason;
    } cases[] = {
        {"random bytes", [&] { mxbtest::WriteHostFile(db, noise); },
         "not a usable device database"},
        {"an empty file", [&] { mxbtest::WriteHostFile(db, ""); },
         "damaged or not a device database"},
        {"another program's database",
         [&] {
             // The old file goes first, since sqlite3_open would otherwise open what the case
             // before left there. The result is a sound SQLite database that only lacks the
             // device's tables, so the refusal has to come from looking at its content.
             fs::remove(db);
             sqlite3* other = nullptr;
             sqlite3_open(db.c_str(), &other);
             sqlite3_exec(other, "CREATE TABLE notes(text TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(other);
         },
         "damaged or not a device database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The order matters: the process leaves the device, the log files go, the database is
        // damaged, and then the device is selected again so that Current opens it anew. A log left
        // from the good database could otherwise be applied to the damaged one.
        platform::Device::Select("/dev/null/mxbtest-closed");
        fs::remove(made.Folder() / "device.db-wal");
        fs::remove(made.Folder() / "device.db-shm");
        c.damage();
        platform::Device::Select(made.Folder());
        EXPECT_EQ(platform::Device::Current(), nullptr);
        // The message must name the database file as well as the reason, so that the user can tell
        // which device is meant.
        EXPECT_NE(platform::Device::OpenError().find(db.string()), std::string::npos)
            << platform::Device::OpenError();
        EXPECT_NE(platform::Device::OpenError().find(c.reason), std::string::npos)
            << platform::Device::OpenError();
        // The platform's calls then fail as they would on a broken phone, and nothing crashes.
        HKEY key = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"ControlPanel", 0, 0, &key), ERROR_SUCCESS);
        EXPECT_FALSE(platform::ReadDeviceFile(L"\\Windows\\beep.wav"));
        // Nothing is checked after this call; the test only needs it to return with no device to
        // write to.
        platform::Journal("SetEvent", "x");
    }
}

TEST(Device, AFolderThatCannotBeWrittenGivesAClearError) {
    Scratch scratch;
    // A plain file stands where the path needs a folder. No user can make a folder below it, so
    // the test also fails the creation for root, whom missing permissions would not stop.
    mxbtest::WriteHostFile(scratch.Path() / "file", "x");
    const fs::path folder = scratch.Path() / "file" / "device";
    platform::Status made = platform::Device::Create(folder, {}, false);
    ASSERT_FALSE(made);
    EXPECT_NE(made.message().find((scratch.Path() / "file").string()), std::string::npos)
        << made.message();
    // Named by hand, it is not made on first use: the error says how it is made.
    platform::Device::Select(folder);
    EXPECT_EQ(platform::Device::Current(), nullptr);
    EXPECT_NE(platform::Device::OpenError().find("mxbdevice init"), std::string::npos)
        << platform::Device::OpenError();
}

TEST(Device, AnExistingDeviceIsReplacedOnlyWhenAsked) {
    mxbtest::TempDevice device;
    // This key is no part of a standard device, so it tells the old device from a new one: it must
    // be gone after the replacement.
    ASSERT_TRUE(platform::PutRegistryValue(device.Device(),
                                           platform::ParseRegistryPath(L"HKCU\\Mine").value(),
                                           {L"x", REG_DWORD, platform::RegDwordData(1)}));
    // The last argument says whether an existing device may be replaced. Without it the creation
    // is refused before the profile matters.
    platform::Status again = platform::Device::Create(device.Folder(), {}, false);
    ASSERT_FALSE(again);
    EXPECT_NE(again.message().find("exists already"), std::string::npos);
    platform::DeviceProfile profile;
    profile.dpi = 192;
    ASSERT_TRUE(platform::Device::Create(device.Folder(), profile, true));
    // Create put a new device in the folder, so it is selected again to have the checks below read
    // the new one.
    platform::Device::Select(device.Folder());
    ASSERT_NE(platform::Device::Current(), nullptr);
    EXPECT_EQ(device.Device().Setting("profile.dpi"), "192");
    EXPECT_FALSE(platform::RegistryValues(device.Device(),
                                          platform::ParseRegistryPath(L"HKCU\\Mine").value()));
}

// Every path below a folder, links not followed, with what it is (a folder, a link and where it
// points, a file's size and first bytes): a folder as it stands, to compare before and after.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> found;
    // The iterator does not go into linked folders by default. A link to a folder elsewhere is
    // thus one entry, and what it points to is no part of the comparison.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string kind;
        // Links are asked for first, because is_directory follows them: a link to a folder would
        // otherwise be listed as a folder and its target lost.
        if (entry.is_symlink())
            kind = "-> " + fs::read_symlink(entry).string();
        else if (entry.is_directory())
            kind = "folder";
        else
            kind = std::to_string(entry.file_size()) +
                   " bytes: " + mxbtest::ReadHostFile(entry.path()).substr(0, 16);
        // Paths are kept relative to the folder, so that the listing speaks of its content and not
        // of where it lies.
        found[entry.path().lexically_relative(folder).string()] = kind;
    }
    return found;
}

// A device can only be made in a folder that holds none of its parts (an empty folder of the
// same name excepted), and a creation that cannot finish leaves the folder as it found it.
TEST(Device, AFailedCreationLeavesTheFolderAsItWas) {
    struct Case {
        const char* rule;
        std::map<std::string, std::string> files;  // what the folder holds before
        bool made;
    };
    const Case cases[] = {
        {"a run folder with something in it", {{"run/endpoint", "x"}, {"mine.txt", "keep"}}, false},
        {"a root folder with something in it", {{"root/My Documents/a.txt", "a"}}, false},
        {"a key of another device", {{"protect.key", "old key"}}, false},
        {"empty folders of the same names are taken over", {{"run/", ""}, {"root/", ""}}, true},
        {"other files stay beside the device", {{"notes.txt", "mine"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Scratch scratch;
        const fs::path folder = scratch.Path() / "device";
        fs::create_directories(folder);
        // A name that ends with a slash stands for an empty folder, any other for a file with the
        // given bytes. "run/" makes a folder, "run/endpoint" a file with the folder it needs.
        for (const auto& [name, bytes] : c.files) {
            if (name.back() == '/')
                fs::create_directories(folder / name);
            else
                mxbtest::WriteHostFile(folder / name, bytes);
        }
        // Taken after the case's files are laid out and before Create, so that a part which a
        // failed creation leaves behind, or a file it removes, shows as a difference.
        const auto before = Contents(folder);
        platform::Status made = platform::Device::Create(folder, {}, false);
        if (c.made) {
            EXPECT_TRUE(made) << made.message();
            EXPECT_TRUE(platform::Device::Exists(folder));
            // Files that were there before must keep their bytes. Names with a slash at the end
            // are skipped, since the device fills those folders with its own content.
            for (const auto& [name, bytes] : c.files) {
                if (name.back() != '/') {
                    EXPECT_EQ(mxbtest::ReadHostFile(folder / name), bytes);
                }
            }
        } else {
            ASSERT_FALSE(made);
            EXPECT_NE(made.message().find("cannot make a device in " + folder.string()),
                      std::string::npos)
                << made.message();
            EXPECT_EQ(Contents(folder), before);
        }
        // Looks one level higher than the comparison above, which sees only the folder itself. The
        // lock file is there after both a creation and a refusal.
        std::set<std::string> beside;
        for (const auto& entry : fs::directory_iterator(scratch.Path()))
            beside.insert(entry.path().filename());
        EXPECT_EQ(beside, (std::set<std::string>{".device.lock", "device"}))
            << "nothing of the creation is left beside";
    }
}

// The folder and all in it are private to their user, as ~/.ssh is: a new device, what the
// device makes later, and a device that an older build left readable, once it is opened.
TEST(Device, ADeviceIsPrivateToItsUser) {
    mxbtest::TempDevice device;
    // Four ways in which things come to be in the folder later: a device file, a device folder, a
    // file replaced by its host path, and a write to the database, which can also bring SQLite's
    // own files beside it.
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\My Documents\\New.txt", "new"));
    ASSERT_TRUE(CreateDirectoryW(L"\\Made", nullptr));
    ASSERT_EQ(platform::ReplaceHostFile(device.Device().CalendarFile(), "BEGIN:VCALENDAR"), 0);
    ASSERT_TRUE(device.Device().SetState("test.written", "1"));
    // What others may read, enter or write in a folder, itself included.
    auto open = [](const fs::path& folder) {
        std::vector<std::string> readable;
        auto check = [&](const fs::path& path) {
            struct stat st;
            // The mask 077 picks the rights of the group and of others: 0750 leaves 050 and is
            // listed, 0700 leaves nothing. Links are passed over, because on Linux their own mode
            // reads as open to all and says nothing about access. lstat is needed to see the link
            // and not its target.
            if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 077))
                readable.push_back(path.lexically_relative(folder).string());
        };
        check(folder);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            check(entry.path());
        return readable;
    };
    EXPECT_EQ(open(device.Folder()), std::vector<std::string>{});
    struct stat st;
    ASSERT_EQ(stat(device.Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((device.Folder() / "device.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // As an older build left it: everything readable by all.
    for (const auto& entry : fs::recursive_directory_iterator(device.Folder()))
        if (!entry.is_symlink())
            fs::permissions(
                entry.path(),
                fs::perms::group_read | fs::perms::others_read |
                    (entry.is_directory() ? fs::perms::group_exec | fs::perms::others_exec
                                          : fs::perms::none),
                fs::perm_options::add);
    fs::permissions(device.Folder(),
                    fs::perms::group_read | fs::perms::others_read | fs::perms::group_exec |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    // Makes sure that the loosened rights are seen at all; otherwise the empty list after the
    // reopening would prove nothing.
    ASSERT_FALSE(open(device.Folder()).empty());
    // The link leads to the built program outside the device. Changing the mode of a path follows
    // links, so tightening each entry blindly would change that program, and its mode is kept here
    // to compare.
    const fs::path program =
        fs::read_symlink(device.Root() / "Program Files" / "MXBTools" / "MXBTools.exe");
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    const auto programMode = st.st_mode;
    // Selecting alone is not enough: the call to Current opens the device, and the rights are
    // tightened by then.
    platform::Device::Select(device.Folder());
    ASSERT_NE(platform::Device::Current(), nullptr);
    EXPECT_EQ(open(device.Folder()), std::vector<std::string>{});
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, programMode) << "what a link points to is not the device's";

    // A folder its owner made read-only for all stays read-only for its owner.
    fs::permissions(device.Folder(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    platform::Device::Select(device.Folder());
    ASSERT_NE(platform::Device::Current(), nullptr);
    ASSERT_EQ(stat(device.Folder().c_str(), &st), 0);
    // The mode was 0555. The rights of the group and of others are taken away and the owner's are
    // left alone, which gives 0500 and not 0700.
    EXPECT_EQ(st.st_mode & 0777, 0500u);
    // Entries can only be deleted from a folder that its owner may write to, so the right is given
    // back before the device is cleaned up.
    fs::permissions(device.Folder(), fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(device.Folder(), fs::perms::owner_write, fs::perm_options::add);
}

// A key counts as there when its values can be read. The path has to be a well-formed one, as the
// parsed result is used without a check.
bool HasKey(platform::Device& device, const wchar_t* path) {
    return platform::RegistryValues(device, platform::ParseRegistryPath(path).value()).ok();
}

TEST(Device, TheProfileShapesTheDevice) {
    using platform::BluetoothStacks;
    struct Case {
        platform::DeviceProfile profile;
        const char* settings;  // dpi bluetooth headsetkey powerescapes
        bool widcomm;
    } cases[] = {
        {{96, BluetoothStacks::Microsoft, true, "MXB Phone 5", true}, "96 ms 1 1", false},
        {{192, BluetoothStacks::Widcomm, false, "Wizard 200", false}, "192 widcomm 0 0", true},
        {{96, BluetoothStacks::Both, true, "x", true}, "96 both 1 1", true},
        {{96, BluetoothStacks::None, true, "x", true}, "96 none 1 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // Each case makes a device of its own from the profile, so no key of the case before can
        // be left in it.
        mxbtest::TempDevice device(c.profile);
        auto& d = device.Device();
        // The four settings are joined in the order of the table's text, with the switches kept as
        // 1 and 0. A dpi of 192 with Widcomm and both switches off reads "192 widcomm 0 0".
        EXPECT_EQ(d.Setting("profile.dpi") + " " + d.Setting("profile.bluetooth") + " " +
                      d.Setting("profile.headsetkey") + " " + d.Setting("profile.powerescapes"),
                  c.settings);
        // The Widcomm key is there for Widcomm and for both stacks, and missing for Microsoft's
        // and for none.
        EXPECT_EQ(HasKey(d, L"HKLM\\SOFTWARE\\Widcomm\\BtConfig\\General"), c.widcomm);
        // This key follows the headset switch alone: the last case has no Bluetooth stack and
        // still has the key.
        EXPECT_EQ(HasKey(d, L"HKCU\\Software\\HTC\\BTProfile"), c.profile.headsetKey);
        auto model =
            platform::RegistryValues(d, platform::ParseRegistryPath(L"HKCU\\System").value());
        ASSERT_TRUE(model);
        EXPECT_EQ(platform::PlainSzText(model->at(0).data), platform::FromUtf8(c.profile.model));
    }
}

// The format of a WAV file: PCM, mono, 8 kHz, 8 or 16 bits, and a data part that fills the file.
void ExpectToneWave(const std::string& bytes) {
    // The header takes 44 bytes, and the reads below go up to its last one. A shorter text has to
    // end the function here, or they would run past the end.
    ASSERT_GE(bytes.size(), 44u);
    // Reads a number of n bytes stored with its lowest byte first, by starting from the highest
    // one. The bytes 40 1F 00 00 (hex) give 0, 0, 31 and then 31 * 256 + 64 = 8000.
    auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v * 256 + static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The size in a RIFF header leaves out the 8 bytes of the tag and of the size itself.
    EXPECT_EQ(le(4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(20, 2), 1u) << "PCM";
    EXPECT_EQ(le(22, 2), 1u) << "mono";
    EXPECT_EQ(le(24, 4), 8000u);
    EXPECT_TRUE(le(34, 2) == 8 || le(34, 2) == 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(le(40, 4), bytes.size() - 44);
    // At 8000 samples a second, 400 bytes are 50 ms of sound with 8 bits and 25 ms with 16.
    EXPECT_GT(le(40, 4), 400u) << "a tone, not silence of no length";
}

TEST(Device, TheStandardFileSystemHasTheSoundsItsRegistryNames) {
    mxbtest::TempDevice device;
    auto& d = device.Device();
    auto kinds = platform::RegistrySubkeys(
        d, platform::ParseRegistryPath(L"HKCU\\ControlPanel\\Notifications").value());
    ASSERT_TRUE(kinds);
    EXPECT_GE(kinds->size(), 8u);
    std::set<std::string> sounds;
    int shortNames = 0;
    for (const auto& kind : kinds.value()) {
        SCOPED_TRACE(platform::ToUtf8(kind));
        auto values = platform::RegistryValues(
            d, platform::ParseRegistryPath(L"HKCU\\ControlPanel\\Notifications\\" + kind).value());
        ASSERT_TRUE(values);
        // The values are looked up by name, with the key's default value under the empty name. A
        // missing value gives empty data here, so the checks below fail on it without reading past
        // anything.
        std::map<std::wstring, std::vector<BYTE>> byName;
        for (auto& v : values.value())
            byName[v.name] = v.data;
        auto name = platform::PlainSzText(byName[L""]);
        ASSERT_TRUE(name) << "a display name";
        if (name->size() <= 5)
            ++shortNames;
        EXPECT_EQ(byName[L"Options"].size(), 4u);
        EXPECT_EQ(byName[L"Duration"].size(), 4u);
        auto wave = platform::PlainSzText(byName[L"Wave"]);
        ASSERT_TRUE(wave);
        // The registry holds the bare name of the sound; the folder and the extension are added
        // here.
        auto bytes = platform::ReadDeviceFile(L"\\Windows\\" + *wave + L".wav");
        ASSERT_TRUE(bytes) << "the wave it names exists";
        ExpectToneWave(*bytes);
    }
    EXPECT_NE(std::find(kinds->begin(), kinds->end(), L"Phone"), kinds->end());
    EXPECT_EQ(shortNames, 1);

    // The set keeps equal contents once. Two files with the same bytes would leave it smaller than
    // the number of files counted.
    std::set<std::string> contents;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(device.Root())) {
        if (entry.path().extension() != ".wav")
            continue;
        std::string bytes = mxbtest::ReadHostFile(entry.path());
        ExpectToneWave(bytes);
        contents.insert(bytes);
        ++files;
    }
    EXPECT_EQ(contents.size(), files) << "each sound is a tone of its own";
    EXPECT_FALSE(fs::is_empty(device.Root() / "Windows" / "Rings"));
    EXPECT_FALSE(fs::is_empty(device.Root() / "My Documents" / "My Ringtones"));

    auto ring = platform::RegistryValues(
        d, platform::ParseRegistryPath(L"HKCU\\ControlPanel\\Sounds\\RingTone0").value());
    ASSERT_TRUE(ring);
    for (const auto& v : ring.value())
        if (v.name == L"Sound") {
            // Unlike the notifications' waves, this value is read as a whole device path, with
            // nothing added to it.
            EXPECT_TRUE(platform::ReadDeviceFile(*platform::PlainSzText(v.data)));
        }
}

TEST(Device, TheInstalledProgramIsALinkToTheBuiltOne) {
    mxbtest::TempDevice device;
    const fs::path folder = device.Root() / "Program Files" / "MXBTools";
    // The links carry the .exe that the device's programs expect, while the built programs they
    // point to have no extension.
    for (const char* name : {"MXBTools", "MXBToolsShortCut", "MXBMenuShortCut"})
        EXPECT_EQ(fs::read_symlink(folder / (std::string(name) + ".exe")),
                  platform::HostBinaryFolder() / name);
    // The test program lies in the same folder as the built ones, which gives a second way to
    // learn the folder and check it.
    EXPECT_EQ(platform::HostBinaryFolder(), fs::path(mxbtest::SelfProgram()).parent_path());
    // The links exist already, so this has to replace them. The new target need not exist, because
    // only the link's text is read back.
    ASSERT_TRUE(platform::InstallProgramLinks(device.Device(), "/opt/elsewhere"));
    EXPECT_EQ(fs::read_symlink(folder / "MXBTools.exe"), fs::path("/opt/elsewhere/MXBTools"));
    // Counts what is in the folder after the renewal: three programs, three links, and no
    // temporary name left from replacing them.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 3u) << "renewed in place, nothing beside";
}

TEST(Device, SettingsAndStatesReadBackWithTheirFallbacks) {
    mxbtest::TempDevice device;
    auto& d = device.Device();
    EXPECT_EQ(d.Setting("no.such", "fallback"), "fallback");
    ASSERT_TRUE(d.SetSetting("widcomm.delay_ms", "250"));
    // The fallback of 500 differs from the stored 250, so the answer can only come from the
    // setting.
    EXPECT_EQ(d.SettingInt("widcomm.delay_ms", 500), 250);
    ASSERT_TRUE(d.SetState("screen.power", "off"));
    // The second write for a name replaces the first, so the later value is read back.
    ASSERT_TRUE(d.SetState("screen.power", "on"));
    EXPECT_EQ(d.State("screen.power"), "on");
    // The state exists but holds "on", so the fallback stands in for text that is no number just
    // as it does for a state that is missing.
    EXPECT_EQ(d.StateInt("screen.power", 7), 7) << "not a number";
    EXPECT_EQ(d.StateInt("missing", -1), -1);
}

}  // namespace
