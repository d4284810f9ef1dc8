// Processes of the device: command-line words, starting device programs detached, and the
// program's own module path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/ProcessIdentity.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/process/Process.h"
#include "platform/storage/Journal.h"
#include "support/ChildTask.h"
#include "support/TempDevice.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;

// Checks how command lines are split and joined, how device programs are started or refused, and
// how a program's module path and liveness are worked out. The start tests launch this same test
// binary through a link inside a temporary device. An environment variable makes that copy run the
// ReportProcess task, which writes what it was given to a report file on the device. The tests
// wait for the process to end before they read the report, then compare it, the journal and the
// device state with what they asked for. The recorded program path and the environment variable
// belong to the whole process, so they outlast a single call.
TEST(Process, CommandLineWords) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> words;
    } cases[] = {
        {L"SetMode 2", {L"SetMode", L"2"}},
        {L"  Tools\t ", {L"Tools"}},                         // blanks and TABs around
        {L"a\nb\rc\vd\fe", {L"a", L"b", L"c", L"d", L"e"}},  // every white space separates
        {L"\"SetMode\" 2", {L"SetMode", L"2"}},              // quotes are removed
        {L"\"\\My Documents\\a b.wav\" x", {L"\\My Documents\\a b.wav", L"x"}},
        {L"x\"y z\"w", {L"xy zw"}},        // a quoted stretch belongs to its word
        {L"a \"\" b", {L"a", L"", L"b"}},  // an empty quoted word is a word
        {L"\"open ended", {L"open ended"}},
        {L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.text));
        EXPECT_EQ(platform::SplitCommandLine(c.text), c.words);
    }
    std::vector<std::wstring> words = {L"plain", L"two words", L"", L"tab\there", L"\\Path\\x.exe"};
    // Joining must quote the empty word and those with a blank or TAB, or splitting would lose or
    // break them; backslashes come back unchanged.
    EXPECT_EQ(platform::SplitCommandLine(platform::JoinCommandLine(words)), words);
    EXPECT_EQ(platform::JoinCommandLine({L"say \"hi\""}), L"\"say hi\"")
        << "a quote cannot travel in a word";
}

// A started program's report of what it was given: one line each.
MXB_CHILD_TASK(ReportProcess) {
    // The kernel separates the arguments in this file with NULs, so reading up to the first one
    // gives argv[0] exactly, blanks included.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string argv0;
    std::getline(cmdline, argv0, '\0');
    // The path must be recorded before ModulePath and AppFolder are asked below, because both
    // derive their answers from it.
    platform::SetProgramPath(argv0.c_str());
    std::ostringstream out;
    out << "argv0 " << argv0 << "\n";
    for (const auto& a : args)
        out << "arg " << a << "\n";
    const char* device = std::getenv("MXB_DEVICE");
    out << "device " << (device ? device : "") << "\n";
    out << "module " << platform::ToUtf8(platform::ModulePath()) << "\n";
    out << "folder " << platform::ToUtf8(platform::AppFolder()) << "\n";
    out << "session " << getsid(0) << "\n";
    // The descriptor links name what is really open, so the report shows whether the streams were
    // redirected to /dev/null.
    out << "stdin " << fs::read_symlink("/proc/self/fd/0").string() << "\n";
    out << "stdout " << fs::read_symlink("/proc/self/fd/1").string() << "\n";
    // The starter blocks every signal while it makes the program's process; the program must
    // not keep that.
    std::ifstream status("/proc/self/status");
    // "SigBlk:" is 7 characters long, so the search for the mask starts at index 7 and skips the
    // TAB after it. A mask of all zeros means that no signal is blocked.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigBlk:"))
            out << "blocked " << line.substr(line.find_first_not_of(" \t", 7)) << "\n";
    return platform::WriteDeviceFile(L"\\report.txt", out.str()) ? 0 : 1;
}

// Gives each test a fresh device in which Child.exe is a link to the running test binary. A test
// sets the child task variable before a start so that the child, which inherits it, reports
// instead of running tests; TearDown removes it so that it does not reach later tests.
class Processes : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(device_.Root() / "Program Files" / "Tests");
        fs::create_symlink(mxbtest::SelfProgram(),
                           device_.Root() / "Program Files" / "Tests" / "Child.exe");
    }
    void TearDown() override { unsetenv(mxbtest::kChildTaskVariable); }

    // Polls, since a detached program is not a child that waitpid could wait for. A failed
    // assertion here leaves only this helper, and the calling test goes on.
    static void WaitUntilEnded(long pid) {
        ASSERT_TRUE(mxbtest::WaitFor([pid] { return !platform::ProcessAlive(pid); }, 30000))
            << "the started program did not end";
    }

    mxbtest::TempDevice device_;
};

TEST_F(Processes, ADeviceProgramStartsDetachedWithItsWords) {
    setenv(mxbtest::kChildTaskVariable, "ReportProcess", 1);
    std::wstring words = L"first \"second word\"  \"\" last";
    PROCESS_INFORMATION info{};
    // The path is in lower case on purpose: the lookup ignores case, and the report below must
    // show the names as they are spelled on disk.
    ASSERT_TRUE(CreateProcessW(L"\\program files\\tests\\child.exe", words.data(), nullptr, nullptr,
                               FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr, &info));
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    // Nobody's child: the starter has none to reap.
    EXPECT_EQ(waitpid(static_cast<pid_t>(info.dwProcessId), nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // The report is complete only once the program has ended, so this must come before reading it.
    WaitUntilEnded(info.dwProcessId);

    auto report = platform::ReadDeviceFile(L"\\report.txt");
    ASSERT_TRUE(report) << "the program did not report";
    const fs::path host = device_.Root() / "Program Files" / "Tests" / "Child.exe";
    std::ostringstream expected;
    expected << "argv0 " << host.string() << "\n"
             << "arg first\narg second word\narg \narg last\n"
             << "device " << device_.Folder().string() << "\n"
             << "module \\Program Files\\Tests\\Child.exe\n"
             << "folder \\Program Files\\Tests\n"
             << "stdin /dev/null\nstdout /dev/null\nblocked 0000000000000000\n";
    // It runs in a session of its own, not in the test's.
    std::size_t at = report->find("session ");
    ASSERT_NE(at, std::string::npos);
    std::size_t end = report->find('\n', at);
    // The session number differs from run to run, so it is cut out and checked alone. "session "
    // is 8 characters: for "session 4321" the end lies 12 after the start, and 12 - 8 leaves the 4
    // digits. The rest of the report must then match exactly.
    EXPECT_NE(report->substr(at + 8, end - at - 8), std::to_string(getsid(0)));
    EXPECT_EQ(report->substr(0, at) + report->substr(end + 1), expected.str());

    auto journal = platform::ReadJournal(0);
    ASSERT_FALSE(journal.empty());
    // The journal keeps the path as the caller wrote it and the words unsplit, with inner quotes
    // escaped and the double blank kept.
    EXPECT_EQ(journal.front().operation, "CreateProcessW");
    EXPECT_EQ(journal.front().arguments,
              "\\program files\\tests\\child.exe \"first \\\"second word\\\"  \\\"\\\" last\"");
    EXPECT_EQ(device_.Device().State("process.last"), journal.front().arguments);
    EXPECT_EQ(device_.Device().State("process.last.pid"), std::to_string(info.dwProcessId));
}

TEST_F(Processes, ADeviceThatRecordsStartsRunsNothingButTheToolsOwnStart) {
    setenv(mxbtest::kChildTaskVariable, "ReportProcess", 1);
    ASSERT_TRUE(device_.Device().SetSetting("process.start", "record"));
    std::wstring words = L"a b";
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(L"\\Program Files\\Tests\\Child.exe", words.data(), nullptr, nullptr,
                               FALSE, 0, nullptr, nullptr, nullptr, &info));
    // A recorded start succeeds with process id 0, yet still hands out two handles that the caller
    // can close.
    EXPECT_EQ(info.dwProcessId, 0u);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    auto journal = platform::ReadJournal(0);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].arguments, "\\Program Files\\Tests\\Child.exe \"a b\"");
    EXPECT_EQ(device_.Device().State("process.last.pid"), "0");
    // A missing program fails as ever.
    EXPECT_FALSE(CreateProcessW(L"\\Windows\\Missing.exe", nullptr, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The device's own start (a tap, the schedule) still makes the process.
    ASSERT_TRUE(platform::StartDeviceProgram(L"\\Program Files\\Tests\\Child.exe", words.data(),
                                             platform::StartRule::Run, &info));
    // This has to stop the test: ProcessAlive(0) is false, so the wait below would end at once for
    // a program that never started.
    ASSERT_NE(info.dwProcessId, 0u);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    WaitUntilEnded(info.dwProcessId);
    EXPECT_TRUE(platform::ReadDeviceFile(L"\\report.txt")) << "the tool's start did not run";
}

TEST_F(Processes, WhatCannotBeStartedIsReportedAndNothingStarts) {
    mxbtest::WriteHostFile(device_.Root() / "Windows" / "Text.exe", "not a program");
    mxbtest::WriteHostFile(device_.Root() / "Windows" / "Script.exe", "not a program either");
    // Without an execute bit the start is denied. Script.exe gets the bit, so it passes that check
    // and fails only when its content is executed.
    chmod((device_.Root() / "Windows" / "Text.exe").c_str(), 0644);
    chmod((device_.Root() / "Windows" / "Script.exe").c_str(), 0755);
    struct Case {
        const wchar_t* path;
        DWORD error;
        const char* why;
    } cases[] = {
        {L"\\Windows\\Missing.exe", ERROR_FILE_NOT_FOUND, "no such file"},
        {L"\\..\\..\\bin\\sh", ERROR_FILE_NOT_FOUND, "a path that leaves the device"},
        {L"/bin/sh", ERROR_FILE_NOT_FOUND, "a host path"},
        {L"\\Windows", ERROR_ACCESS_DENIED, "a folder"},
        {L"\\Windows\\Text.exe", ERROR_ACCESS_DENIED, "a file that may not be run"},
        {L"\\Windows\\Script.exe", ERROR_BAD_EXE_FORMAT,
         "a file that is no program: the exec fails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PROCESS_INFORMATION info{};
        // Cleared for each case, because neighbouring cases expect the same code and a stale one
        // would pass.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessW(c.path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    nullptr, &info));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(info.dwProcessId, 0u);
    }
    // Even the failed exec leaves no trace, so the journal and process.last tell only of starts
    // that succeeded.
    EXPECT_TRUE(platform::ReadJournal(0).empty());
    EXPECT_EQ(device_.Device().State("process.last"), "");
}

TEST_F(Processes, TheModulePathIsTheDevicePathOfTheProgram) {
    const fs::path root = device_.Root();
    struct Case {
        fs::path argv0;
        const wchar_t* module;
        const wchar_t* folder;
        const char* why;
    } cases[] = {
        {root / "Program Files" / "MXBTools" / "MXBTools.exe",
         L"\\Program Files\\MXBTools\\MXBTools.exe", L"\\Program Files\\MXBTools",
         "the installed program's link"},
        {root / "Windows" / "Other.exe", L"\\Windows\\Other.exe", L"\\Windows",
         "another place in the device"},
        {root / "Windows" / ".." / "x.exe", L"\\x.exe", L"", "read lexically"},
        {root / ".." / "device.db", L"\\Program Files\\MXBTools\\MXBTools.exe",
         L"\\Program Files\\MXBTools", "outside the root: the installed place"},
        {"/usr/bin/mxb", L"\\Program Files\\MXBTools\\MXBTools.exe", L"\\Program Files\\MXBTools",
         "a host program"},
    };
    // Inside the root, the root is cut off and the rest becomes a device path; "Windows/../x.exe"
    // folds to "\x.exe", whose folder is the empty string. Anything else falls back to the
    // installed place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        platform::SetProgramPath(c.argv0.c_str());
        EXPECT_EQ(platform::ModulePath(), c.module);
        EXPECT_EQ(platform::AppFolder(), c.folder);
    }
    platform::SetProgramPath(nullptr);
    EXPECT_EQ(platform::ModulePath(), L"\\Program Files\\MXBTools\\MXBTools.exe")
        << "nothing recorded";

    wchar_t buffer[MAX_PATH];
    // The length leaves out the NUL: 14 for "\Program Files", 9 for "\MXBTools" and 13 for
    // "\MXBTools.exe" make 36.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH), 36u);
    EXPECT_EQ(std::wstring(buffer), L"\\Program Files\\MXBTools\\MXBTools.exe");
    wchar_t small[8];
    SetLastError(0);
    // Eight places hold 7 characters and the NUL. A cut path returns the buffer size, 8, so the
    // caller must look at the last error too.
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), small, 8), 8u);
    EXPECT_EQ(std::wstring(small), L"\\Progra") << "as much as fits, with its NUL";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
}

TEST(Process, AnEndedProcessIsNotAlive) {
    EXPECT_TRUE(platform::ProcessAlive(getpid()));
    // To kill(), 0 and -1 stand for groups of processes, not for one, so neither may count as a
    // living process.
    EXPECT_FALSE(platform::ProcessAlive(0));
    EXPECT_FALSE(platform::ProcessAlive(-1));
    pid_t child = fork();
    // _exit skips the exit handlers and stream buffers that the child copied from the test
    // program.
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    // Not reaped yet: a zombie, which has ended all the same.
    siginfo_t info{};
    // Blocks until the child has ended, while WNOWAIT leaves it unreaped. A zombie still holds its
    // process id, so the mere existence of the id must not count as alive.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(platform::ProcessAlive(child));
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(platform::ProcessAlive(child));
}

}  // namespace
