// The MXBTools program's command line, run as the real program on a test device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ModeFiles.h"
#include "platform/base/ProcessIdentity.h"
#include "platform/files/ProgramLinks.h"
#include "platform/process/Process.h"
#include "platform/storage/Device.h"
#include "platform/storage/Journal.h"
#include "support/DeviceTool.h"
#include "support/Golden.h"
#include "support/PeerProcess.h"
#include "support/ProgramFiles.h"
#include "support/TempDevice.h"
#include "support/WaitFor.h"

using namespace core;

namespace {

namespace fs = std::filesystem;
using mxbtest::GlobalValue;
using mxbtest::ReadHostFile;
using mxbtest::RunResult;

class EntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mxbtest::PrepareProgramFiles();
        // "8" shows whether SetMode records its "1".
        mxbtest::SetGlobalValue(L"SwitchOption", L"8");
        baseline_ = Global();
    }

    // Returns the file's raw text rather than parsed values, so a rewrite that keeps the values
    // but changes the bytes is noticed too.
    std::string Global() const { return ReadHostFile(device_.Host(GlobalSettingsPath())); }
    void RestoreGlobal() const {
        mxbtest::WriteHostFile(device_.Host(GlobalSettingsPath()), baseline_);
    }

    // Starts the installed program as a tap on its icon does, and waits up to 30 s for its end.
    static void StartAndWait(wchar_t* commandLine, DWORD& pid) {
        PROCESS_INFORMATION started{};
        // A failed ASSERT returns from this helper alone, not from the test, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(CreateProcessW(L"\\Program Files\\MXBTools\\MXBTools.exe", commandLine, nullptr,
                                   nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started));
        // The wait below goes by the process id, so neither handle is needed any longer.
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
        pid = started.dwProcessId;
        mxbtest::WaitFor([pid] { return !platform::ProcessAlive(pid); }, 30000);
    }

    static void ExpectQuietSuccess(const RunResult& run) {
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }

    // Takes a position from JournalEnd and gives the operations recorded after it, so entries from
    // the set-up or earlier cases do not count.
    static std::vector<std::string> JournalOperations(std::int64_t since) {
        std::vector<std::string> operations;
        for (const auto& line : platform::ReadJournal(since))
            operations.push_back(line.operation);
        return operations;
    }
    static std::int64_t JournalEnd() {
        auto lines = platform::ReadJournal(0);
        // An empty journal gives 0, the same position that reads the journal from its beginning.
        return lines.empty() ? 0 : lines.back().seq;
    }

    mxbtest::TempDevice device_;
    std::string baseline_;
};

TEST_F(EntryTest, SetModeRecordsAnExistingModeAndNothingElseChangesTheFiles) {
    struct Case {
        const char* rule;
        std::vector<std::string> words;
        std::optional<std::wstring> mode;  // nullopt: the global file stays byte for byte
    };
    const Case cases[] = {
        {"SetMode with an existing mode", {"SetMode", "2"}, L"2"},
        {"the number may have blanks and a sign before it", {"SetMode", " +4"}, L"4"},
        {"the number ends at the first non-digit", {"SetMode", "5th"}, L"5"},
        {"the number is recorded in decimal", {"SetMode", "001"}, L"1"},
        {"a mode without a file", {"SetMode", "9"}, std::nullopt},
        {"a word that is no number is mode 0, which has no file", {"SetMode", "two"}, std::nullopt},
        {"a negative number names no file", {"SetMode", "-3"}, std::nullopt},
        {"a number too large for an int names no mode, not even the 2 it wraps to",
         {"SetMode", "4294967298"},
         std::nullopt},
        {"SetMode without a number", {"SetMode"}, std::nullopt},
        {"SetMode with two more words", {"SetMode", "2", "3"}, std::nullopt},
        {"command words are case-sensitive", {"setmode", "2"}, std::nullopt},
        {"menu in lower case is no command", {"menu"}, std::nullopt},
        {"an unknown word", {"Hello"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Without this, a mode recorded by one case would still be in the file for the next, and a
        // case that expects no change would fail against baseline_.
        RestoreGlobal();
        std::int64_t since = JournalEnd();
        ExpectQuietSuccess(mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), c.words));
        if (!c.mode) {
            EXPECT_EQ(Global(), baseline_);
            continue;
        }
        EXPECT_EQ(GlobalValue(L"DefaultMode"), *c.mode);
        // SetUp left "8" here, so finding "1" proves that this run wrote the value.
        EXPECT_EQ(GlobalValue(L"SwitchOption"), L"1");
        EXPECT_EQ(GlobalValue(L"SwitchMode"), L"-1");
        for (const std::string& operation : JournalOperations(since))
            EXPECT_NE(operation, "CeRunAppAtTime") << "setting a mode by hand does not reschedule";
    }
}

TEST_F(EntryTest, SetModeTellsTheTodayItemAndTheTrayInOtherProcesses) {
    // The item is a child of Today and its title merely contains "MXBToday", while the tray is a
    // top-level window. Both belong to another process, so the message has to cross over to it.
    mxbtest::PeerProcess shell(
        {"window", "Today", "child", "My MXBToday item", "Today", "window", "MXBTray", "loop"});
    shell.WaitFor("ready");
    ExpectQuietSuccess(mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), {"SetMode", "3"}));
    // WaitFor gives an empty string when the line does not come.
    EXPECT_NE(shell.WaitFor("recv My MXBToday item 0x628"), "");
    EXPECT_NE(shell.WaitFor("recv MXBTray 0x628"), "");
    EXPECT_EQ(GlobalValue(L"DefaultMode"), L"3");
    // Both expected messages have been waited for by now, so the peer's lines can be searched for
    // one that reached the parent window.
    for (const std::string& line : shell.Lines())
        EXPECT_NE(line, "recv Today 0x628 0 0") << "only today items and the tray are told";
}

// Anything in the place of a file that the programs read, a FIFO above all (whose open waits
// for a writer), is no file: every reader goes on without it, and the device's own files are
// made again where they are the program's to make.
TEST_F(EntryTest, NoFIFOInTheDeviceFolderHoldsAReaderUp) {
    struct Case {
        const char* why;
        std::wstring file;  // a device path, or a host path inside the device folder
        bool host;
        std::vector<std::string> program;  // MXBTools's words, or mxbdevice's after "tool"
    };
    const std::wstring modes = L"\\Program Files\\MXBTools\\MXBModes\\";
    const Case cases[] = {
        {"the calendar's cache", L"calendar.cache", true, {"ReSchedule"}},
        {"the calendar's cache, shown", L"calendar.cache", true, {"tool", "calendar", "show"}},
        {"the calendar", L"calendar.ics", true, {"tool", "calendar", "show"}},
        {"the calendar, for the schedule", L"calendar.ics", true, {"ReSchedule"}},
        {"a mode file", modes + L"MXBMode2.txt", false, {"SetMode", "2"}},
        {"the global file", modes + L"MXBPhone.txt", false, {"tool", "status"}},
        {"the data-protection key", L"protect.key", true, {"SetMode", "2"}},
        {"a mode's sound", L"\\Windows\\chime.wav", false, {"SetMode", "2"}},
    };
    mxbtest::SetModeValue(2, L"ModeSound", L"\\Windows\\chime.wav");
    mxbtest::SetModeValue(2, L"Sim Code", L"1234");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::path fifo = c.host ? device_.Folder() / c.file : device_.Host(c.file);
        fs::path kept = fifo;
        kept += ".kept";
        std::error_code ignored;
        fs::rename(fifo, kept, ignored);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
        std::vector<std::string> words = c.program;
        bool tool = words.front() == "tool";
        if (tool)
            words.erase(words.begin());
        RunResult run = mxbtest::Run(mxbtest::BuiltProgram(tool ? "mxbdevice" : "MXBTools"), words);
        EXPECT_NE(run.exitCode, -1) << "it ended by itself";
        fs::remove(fifo, ignored);
        fs::rename(kept, fifo, ignored);
    }
}

TEST_F(EntryTest, ReScheduleBeepsOnce) {
    std::int64_t since = JournalEnd();
    ExpectQuietSuccess(mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), {"ReSchedule"}));
    std::vector<std::string> beeps;
    for (const auto& line : platform::ReadJournal(since))
        if (line.operation == "MessageBeep")
            beeps.push_back(line.arguments);
    // Comparing the whole list checks the number of beeps and their argument together.
    EXPECT_EQ(beeps, std::vector<std::string>{"0x30"});
    EXPECT_EQ(Global(), baseline_);
}

TEST_F(EntryTest, AQuotedCommandWordCountsWithoutItsQuotes) {
    // CreateProcessW may write to its command line, so this is an array that can be changed and
    // not a pointer to a literal.
    wchar_t commandLine[] = L"\"SetMode\" \"2\"";
    DWORD pid = 0;
    ASSERT_NO_FATAL_FAILURE(StartAndWait(commandLine, pid));
    EXPECT_FALSE(platform::ProcessAlive(pid));
    EXPECT_EQ(GlobalValue(L"DefaultMode"), L"2");
    EXPECT_EQ(GlobalValue(L"SwitchOption"), L"1");
}

TEST_F(EntryTest, WindowCommandsReturnAtOnceWithoutTheWindowedProgram) {
    // A copy of the program in a folder of its own, where no windowed image lies beside it.
    fs::path alone = device_.Folder().parent_path() / "alone";
    fs::create_directories(alone);
    fs::copy_file(mxbtest::BuiltProgram("MXBTools"), alone / "MXBTools");
    const std::string why = "MXBTools: no window: cannot run " +
                            (alone / "MXBToolsWindows").string() + ": No such file or directory\n";
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{}, {"Menu"}, {"Tools"}}) {
        SCOPED_TRACE(words.empty() ? "no word" : words[0]);
        RunResult run = mxbtest::Run(alone / "MXBTools", words);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, why) << "the run says why no window opened";
    }
    // "Tools" goes on as after its window: the current mode is kept, as the user's choice.
    EXPECT_EQ(mxbtest::WithoutKeyLine(Global(), "ModeChosenTime"), baseline_);

    // Started as a tap on its icon starts it, the program's reason is in the device's log.
    fs::create_directories(device_.Root() / "Program Files" / "Alone");
    fs::create_symlink(alone / "MXBTools",
                       device_.Root() / "Program Files" / "Alone" / "MXBTools.exe");
    RunResult started =
        mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"),
                     {"start", "--wait", "/Program Files/Alone/MXBTools.exe", "Menu"});
    EXPECT_EQ(started.exitCode, 0) << started.err;
    EXPECT_EQ(ReadHostFile(device_.Folder() / "programs.log"), why);
}

// The program and the stand-in windowed image side by side in a folder of their own.
fs::path ProgramWithWindows(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(mxbtest::BuiltProgram("MXBTools"), folder / "MXBTools");
    fs::copy_file(mxbtest::BuiltProgram("mxb_test_windowed_program"), folder / "MXBToolsWindows");
    return folder / "MXBTools";
}

// The window names in the stand-in's log, one a line.
std::vector<std::string> LoggedWindows(const std::string& log) {
    std::vector<std::string> windows;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        // For a last line without a newline, end is npos and the length becomes very large; substr
        // cuts it to what is left, so the line is still taken whole.
        std::string line = log.substr(start, end - start);
        // The name is the text up to the first blank: "menu pid 12" gives "menu". A line without a
        // blank is kept as it is.
        windows.push_back(line.substr(0, line.find(' ')));
        start = end == std::string::npos ? log.size() : end + 1;
    }
    return windows;
}

TEST_F(EntryTest, WindowCommandsOpenTheWindowsOfTheWindowedProgramBesideTheProgram) {
    fs::path folder = device_.Folder().parent_path() / "with-windows";
    fs::path program = ProgramWithWindows(folder);
    fs::path log = folder / "windows.log";
    setenv("MXB_TEST_WINDOW_LOG", log.c_str(), 1);
    mxbtest::PeerProcess tray({"window", "MXBTray", "loop"});
    tray.WaitFor("ready");

    ExpectQuietSuccess(mxbtest::Run(program, {}));
    ExpectQuietSuccess(mxbtest::Run(program, {"Menu"}));
    EXPECT_EQ(Global(), baseline_);
    // The Tools window makes mode 4 current; what follows the window reads it from the file.
    ExpectQuietSuccess(mxbtest::Run(program, {"Tools"}));
    unsetenv("MXB_TEST_WINDOW_LOG");
    // The log collects all three runs in order, and the first entry shows that a start without a
    // word opens the graph.
    EXPECT_EQ(LoggedWindows(ReadHostFile(log)),
              (std::vector<std::string>{"graph", "menu", "tools"}));
    EXPECT_EQ(GlobalValue(L"DefaultMode"), L"4");
    EXPECT_NE(tray.WaitFor("recv MXBTray 0x628"), "")
        << "closing the Tools window refreshes the tray";
}

TEST_F(EntryTest, AWindowOpensInTheProcessThatWasStartedWithItsPathAndWords) {
    fs::path folder = device_.Folder().parent_path() / "installed-with-windows";
    ProgramWithWindows(folder);
    // The device's program links point to the copies, as they point to the build's programs.
    ASSERT_TRUE(platform::InstallProgramLinks(*platform::Device::Current(), folder));
    fs::path log = folder / "windows.log";
    setenv("MXB_TEST_WINDOW_LOG", log.c_str(), 1);
    // The command line holds just the word. The program's path, which the log shows ahead of it,
    // is added when the process is started.
    wchar_t commandLine[] = L"Menu";
    DWORD pid = 0;
    ASSERT_NO_FATAL_FAILURE(StartAndWait(commandLine, pid));
    unsetenv("MXB_TEST_WINDOW_LOG");
    fs::path link = device_.Host(L"\\Program Files\\MXBTools\\MXBTools.exe");
    // The logged pid must be the one CreateProcessW returned, so a window opened in a further
    // child process would fail here. The module is the device path, while the first word is the
    // host path of the link.
    EXPECT_EQ(ReadHostFile(log), "menu pid " + std::to_string(pid) +
                                     " module \\Program Files\\MXBTools\\MXBTools.exe words " +
                                     link.string() + " Menu\n");
}

// Which first-run text a file gets is its own name's business: a program kept in a folder whose
// name holds those of the program's files writes the same files as one kept anywhere else.
TEST_F(EntryTest, TheFirstRunInAFolderNamedLikeTheProgramsFilesWritesEachItsOwnText) {
    const fs::path folder = device_.Root() / "Storage Card" / "MXBPhone MXBMode1";
    fs::create_directories(folder);
    fs::create_symlink(mxbtest::BuiltProgram("MXBTools"), folder / "MXBTools.exe");
    RunResult started =
        mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"),
                     {"start", "--wait", "/Storage Card/MXBPhone MXBMode1/MXBTools.exe", "Hello"});
    // The first-run options watch calendar and calls, so the run stays on as the watcher.
    mxbtest::StopOnExit watcher(mxbtest::WindowOwner(L"MXBWnd"));
    ASSERT_EQ(started.exitCode, 0) << started.err;
    const fs::path golden = fs::path(MXB_TESTDATA_DIR).parent_path() / "core" / "golden";
    EXPECT_EQ(ReadHostFile(folder / "MXBModes" / "MXBPhone.txt").rfind("<Moxabell>\r\n", 0), 0u);
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "MXBMode" + std::to_string(n) + ".txt";
        EXPECT_TRUE(
            mxbtest::MatchesGolden(ReadHostFile(folder / "MXBModes" / name), golden / name));
    }
}

}  // namespace
