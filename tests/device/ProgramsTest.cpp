/*
 * Runs the command-line tool against a temporary device and checks how it starts device programs
 * and how it opens, lists and messages windows. The start tests write a shell script into the
 * device's folder, launch it by its device path and read back its recorded words, the tool's
 * output or the journal. The window tests keep `window` processes running in the background, wait
 * until their titles can be found, and then send to them from separate runs. Exit code 1 stands
 * for a program or window that is not there, 2 for a command line that cannot be used.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/DeviceTool.h"
#include "support/JournalLines.h"
#include "support/WaitFor.h"

namespace {

using namespace mxbtest;

// A stand-in device program: a shell script that records its words, and then waits for a file
// to appear before it ends, so the test decides when it ends (it also ends with its device).
void WriteStandIn(TempDevice& device, const std::wstring& devicePath) {
    auto file = device.Host(devicePath);
    // The brackets show where each word begins and ends, so "two words" passed as one argument
    // gives the single line [two words] and not two lines.
    WriteHostFile(
        file,
        "#!/bin/sh\n"
        "for w in \"$@\"; do echo \"[$w]\"; done > \"$MXB_DEVICE/root/words.txt\"\n"
        "while [ -d \"$MXB_DEVICE\" ] && [ ! -e \"$MXB_DEVICE/root/end\" ]; do sleep 0.02; done\n");
    chmod(file.c_str(), 0755);
}

TEST(MxbdeviceStart, WaitReturnsWhenTheProgramHasEnded) {
    TempDevice device;
    WriteStandIn(device, L"\\Program Files\\Stand In\\Stand.exe");
    WriteHostFile(device.Host(L"\\end"), "");

    auto r = Tool(
        {"start", "--wait", "\\program files\\stand in\\STAND.EXE", "SetMode", "two words", "--x"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("started \\program files\\stand in\\STAND.EXE as process"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("ended"), std::string::npos) << r.out;
    // The program's own words pass through whole, options of its own included.
    EXPECT_EQ(ReadHostFile(device.Host(L"\\words.txt")), "[SetMode]\n[two words]\n[--x]\n");
    EXPECT_TRUE(JournalHas("CreateProcessW", "\\program files\\stand in\\STAND.EXE"));
}

TEST(MxbdeviceStart, WithoutWaitReturnsAtOnceAndTheProgramRunsOn) {
    TempDevice device;
    WriteStandIn(device, L"\\Windows\\Stand.exe");

    auto r = Tool({"start", "/Windows/Stand.exe", "ReSchedule"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The shell creates words.txt empty before its loop fills it, and nothing waits for the
    // program here, so the test polls for the whole text.
    ASSERT_TRUE(
        WaitFor([&] { return ReadHostFile(device.Host(L"\\words.txt")) == "[ReSchedule]\n"; }));
    WriteHostFile(device.Host(L"\\end"), "");
}

TEST(MxbdeviceStart, WaitReturnsWhenTheProgramHasBecomeTheWatcher) {
    TempDevice device;
    // A stand-in that becomes a watcher: it holds a window titled "MXBWnd" and never ends
    // by itself, as the program's watcher does.
    auto file = device.Host(L"\\Windows\\Watcher.exe");
    // With exec the window tool takes over the shell's process, so the process that was started is
    // itself the window's owner and not the parent of it.
    WriteHostFile(file,
                  "#!/bin/sh\nexec \"" + BuiltProgram("mxbdevice").string() + "\" window MXBWnd\n");
    chmod(file.c_str(), 0755);

    auto r = Tool({"start", "--wait", "\\Windows\\Watcher.exe"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("is the watcher now"), std::string::npos) << r.out;
    // WindowOwner gives 0 when no window has the title, so that is ruled out before the number is
    // compared with the status line.
    StopOnExit watcher(WindowOwner(L"MXBWnd"));
    ASSERT_NE(watcher.pid, 0);
    EXPECT_EQ(StatusValue(Tool({"status"}).out, "Watcher"),
              "process " + std::to_string(watcher.pid) + ", no phone monitor");
}

TEST(MxbdeviceStart, ProgramsThatAreNotThereAreRefused) {
    TempDevice device;
    struct Case {
        const char* name;
        const char* program;
    };
    const Case cases[] = {
        {"missing program", "\\Windows\\Nothing.exe"},
        {"leaves the device", "\\..\\..\\bin\\sh"},  // no path reaches outside D/root
        {"host path", "/bin/sh"},                    // "/" stands for "\": this is \bin\sh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Tool({"start", c.program});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
    }
    // Leaving out the program is a usage mistake and gives 2, unlike the refused paths above.
    EXPECT_EQ(Tool({"start"}).exitCode, 2);
}

TEST(MxbdeviceWindows, WindowJournalsWhatItIsSentAndSendPrintsTheResult) {
    TempDevice device;
    Background tray({"window", "MXBTray", "--answer", "0x1234"});
    // The parent must be listed before the child starts, because `window --parent` fails with 1
    // when no window has that title.
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBTray"); }));
    Background item({"window", "Today: MXBToday", "--parent", "MXBTray"});
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"Today: MXBToday"); }));

    auto list = Tool({"windows"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The blank after the number keeps process 123 from matching the start of 1234.
    auto trayLine = list.out.find(std::to_string(tray.Pid()) + " ");
    auto itemLine = list.out.find(std::to_string(item.Pid()) + " ");
    ASSERT_NE(trayLine, std::string::npos) << list.out;
    ASSERT_NE(itemLine, std::string::npos) << list.out;
    EXPECT_LT(trayLine, itemLine) << "a child comes after its parent";
    EXPECT_NE(list.out.find("\"Today: MXBToday\""), std::string::npos) << list.out;

    struct Case {
        std::vector<std::string> args;
        const char* result;
        long pid;
        const char* received;
    };
    // Results are printed in decimal: the answer 0x1234 comes back as 4660, while the window
    // opened without --answer gives 0. Messages may be names, hex or decimal (1576 is 0x628), and
    // the journal writes the message in hex and both parameters in decimal, so 0x10 arrives as 16.
    const Case cases[] = {
        {{"send", "MXBTray", "0x628"}, "4660\n", tray.Pid(), "\"MXBTray\" 0x628 0 0"},
        {{"send", "MXBTray", "WM_COMMAND", "4098"},
         "4660\n",
         tray.Pid(),
         "\"MXBTray\" 0x111 4098 0"},
        {{"send", "MXBTray", "1576", "0x10", "-1"},
         "4660\n",
         tray.Pid(),
         "\"MXBTray\" 0x628 16 -1"},
        {{"send", "Today: MXBToday", "WM_CLOSE"},
         "0\n",
         item.Pid(),
         "\"Today: MXBToday\" 0x10 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        auto r = Tool(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.result);
        // The entry must carry the process number of the window that received the message, not of
        // the `send` run.
        EXPECT_TRUE(JournalHas("MessageReceived", c.received, c.pid));
    }
    EXPECT_EQ(item.Stop(), 0);
    EXPECT_EQ(tray.Stop(), 0);
    EXPECT_TRUE(WaitFor([] { return !WindowOwner(L"MXBTray"); }))
        << "a stopped window leaves the list";
}

TEST(MxbdeviceWindows, SendFailsForWhatIsNotThere) {
    TempDevice device;
    Background tray({"window", "MXBTray"});
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBTray"); }));
    // A -1 is refused here as the first parameter, though the test above sends it as the second.
    const mxbtest::TurnedDown cases[] = {
        {"no such title",
         {"send", "MXBtray", "0x628"},
         1,
         "no window titled \"MXBtray\""},  // exact titles only
        {"unknown message name", {"send", "MXBTray", "WM_PAINTING"}, 2, "is not a message"},
        {"bad hex", {"send", "MXBTray", "0x62G"}, 2, "is not a message"},
        {"negative wparam", {"send", "MXBTray", "0x628", "-1"}, 2, "is not a WPARAM"},
        {"too many words", {"send", "MXBTray", "1", "2", "3", "4"}, 2, "unexpected word '4'"},
        {"no such parent", {"window", "X", "--parent", "Nobody"}, 1, "no window titled \"Nobody\""},
    };
    mxbtest::ExpectTurnedDown(cases);
}

}  // namespace
