// The command line of mxbdevice as people and scripts meet it: help on every level, usage
// errors exit 2, failures exit 1 with a reason, nothing ever ends in a crash report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDevice.h"

namespace {

using mxbtest::BuiltProgram;
using mxbtest::Run;

// Starts the built program as its own process and returns its exit code and both output streams,
// so the tests see what a script would see.
mxbtest::RunResult Device(const std::vector<std::string>& args) {
    return Run(BuiltProgram("mxbdevice"), args);
}

TEST(MxbdeviceCommandLine, HelpOnEveryLevel) {
    mxbtest::TempDevice device;
    struct Case {
        std::vector<std::string> args;
        const char* shows;
    };
    // Help wins over the rest of the line: "journal --since 3 --help" prints the help for journal
    // and does not run the command.
    const Case cases[] = {
        {{"--help"}, "Usage: mxbdevice [--device D] COMMAND"},
        {{"-h"}, "clock set YYYY-MM-DDTHH:MM:SS"},
        {{"clock", "--help"}, "Usage: mxbdevice clock COMMAND"},
        {{"clock", "set", "--help"}, "Usage: mxbdevice clock set YYYY-MM-DDTHH:MM:SS"},
        {{"init", "--help"}, "--bt ms|widcomm|both|none"},
        {{"journal", "--since", "3", "--help"}, "--follow"},
    };
    for (const Case& c : cases) {
        // Reading args[0] relies on each row having at least one word.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        auto r = Device(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
        // Help that was asked for goes to standard output only; usage errors print theirs to
        // standard error.
        EXPECT_EQ(r.err, "");
    }
}

TEST(MxbdeviceCommandLine, WrongCommandLinesExitTwoAndRefusalsExitOne) {
    mxbtest::TempDevice device;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "no command given"},
        {{"reboot"}, 2, "unknown command 'reboot'"},
        {{"--colour"}, 2, "unknown option --colour"},
        {{"clock"}, 2, "Usage: mxbdevice clock COMMAND"},  // a group needs its command
        {{"clock", "wind"}, 2, "unknown command 'clock wind'"},
        {{"clock", "set"}, 2, "missing words"},
        {{"clock", "show", "now"}, 2, "unexpected word 'now'"},
        {{"init", "--colour"}, 2, "unknown option --colour"},
        {{"init", "--dpi"}, 2, "--dpi needs a value"},
        {{"init", "--force=yes"}, 2, "--force takes no value"},
        {{"init", "--dpi", "120"}, 2, "--dpi is 96 or 192"},  // densities the phone has
        {{"init", "--bt", "bluez"}, 2, "--bt is ms, widcomm, both or none"},
        {{"--device"}, 2, "--device needs a value"},
        // Values that are not what the word or option takes are as wrong as a missing word (the
        // registry's, send's and calendar show's are in their own tests).
        {{"journal", "--since", "ten"}, 2, "--since wants a sequence number"},
        {{"clock", "set", "nonsense"}, 2, "is not a time"},
        {{"clock", "set", "2026-02-30T10:00:00"}, 2, "is not a time"},     // no 30 February
        {{"clock", "set", "18:00"}, 2, "is not a time"},                   // the date is needed
        {{"clock", "zone", "Mars/Olympus"}, 2, "is not a time zone"},      // no such zone
        {{"clock", "zone", "../../etc/passwd"}, 2, "is not a time zone"},  // no path
        {{"clock", "zone"}, 2, "missing words"},
        {{"preview", "--days", "400"}, 2, "at most 366 days ahead"},
        {{"window", "Recorder", "--answer", "yes"}, 2, "--answer wants a number"},
        {{"status", "--format", "xml"}, 2, "--format is tsv or json, not 'xml'"},
        {{"journal", "--format", "csv"}, 2, "--format is tsv or json"},
        {{"calendar", "show", "--format", "JSON"}, 2, "--format is tsv or json"},
        {{"schedule", "--format"}, 2, "--format needs a value"},
        {{"windows", "--format", ""}, 2, "--format is tsv or json"},
        {{"preview", "--format", "table"}, 2, "--format is tsv or json"},
        // Refusals: the command line was right, the device or the world said no.
        {{"init"}, 1, "--force replaces it"},
        {{"fire"}, 1, "no start is registered"},
        {{"send", "NoSuchWindow", "WM_CLOSE"}, 1, "no window titled \"NoSuchWindow\""},
        {{"calendar", "import", "/nonexistent/work.ics"}, 1, "/nonexistent/work.ics"},
    };
    // A device to refuse on: init refuses one that exists.
    ASSERT_EQ(Device({"status"}).exitCode, 0);
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        auto r = Device(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("mxbdevice", 0), 0u) << "errors begin with the tool's name";
        EXPECT_EQ(r.out, "");
    }
}

TEST(MxbdeviceCommandLine, DeviceOptionChoosesTheFolderBeforeOrAfterTheCommand) {
    mxbtest::TempDevice device;
    auto other = device.Folder().parent_path() / "other";
    ASSERT_EQ(Device({"init", "--device", other.string()}).exitCode, 0);
    ASSERT_EQ(Device({"--device", other.string(), "clock", "set", "2030-01-02T03:04:05"}).exitCode,
              0);
    ASSERT_EQ(
        Device({"clock", "set", "2020-06-07T08:09:10", "--device=" + device.Folder().string()})
            .exitCode,
        0);
    EXPECT_EQ(Device({"clock", "show", "--device", other.string()}).out.rfind("2030-01-02T03:0", 0),
              0u);
    EXPECT_EQ(Device({"clock", "show"}).out.rfind("2020-06-07T08:", 0), 0u);
}

}  // namespace
