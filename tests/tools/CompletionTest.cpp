// Bash completion of mxbdevice: commands, options and their values from the tool's own help,
// window titles and control names from the device, and never a device made by completing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DeviceTool.h"
#include "support/WaitFor.h"
#include "tools/ToolsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace mxbtest;

const fs::path kCompletion = fs::path(MXB_SOURCE_DIR) / "src/device/mxbdevice-completion.bash";

std::vector<std::string> CompleteBuilt(const std::vector<std::string>& words) {
    return Complete(kCompletion, BuiltProgram("mxbdevice").parent_path(), words);
}

using Candidates = std::vector<std::string>;

// The names `ui list` gives a window's controls, in its order.
Candidates ControlNames(const std::string& window) {
    Candidates names;
    std::string listing = Tool({"ui", "list", window}).out;
    for (std::size_t at = listing.find("\ncontrol "); at != std::string::npos;
         at = listing.find("\ncontrol ", at + 1)) {
        std::size_t name = listing.find(" name=", at) + 6;
        std::size_t end = listing.find(' ', name);
        if (end > name)
            names.push_back(listing.substr(name, end - name));
    }
    return names;
}

TEST(MxbdeviceCompletion, CommandsOptionsAndTheirValues) {
    TempDevice device;
    struct Case {
        std::vector<std::string> words;
        Candidates offered;
    };
    const Case cases[] = {
        {{"re"}, {"reg"}},
        {{"reg", ""}, {"delete", "export", "get", "import", "set"}},
        {{"cl"}, {"clock"}},
        {{"clock", "s"}, {"set", "show"}},
        {{"--de"}, {"--device"}},
        {{"init", "--b"}, {"--bt"}},
        {{"init", "--bt", ""}, {"ms", "widcomm", "both", "none"}},
        {{"init", "--dpi", "1"}, {"192"}},
        {{"status", "--format", ""}, {"tsv", "json"}},
        {{"journal", "--f"}, {"--follow", "--format"}},
        {{"--device", device.Folder().string(), "sched"}, {"schedule"}},
        {{"status", "--device", device.Folder().parent_path().string() + "/dev"},
         {device.Folder().string()}},
        {{"ui", "dropdown", "MXBTools", "mode-list", ""}, {"open", "close"}},
        {{"ui", "tree", "MXBTools", "tree", "c"}, {"collapse"}},
        {{"calendar", "show", "--count", "5", "--"}, {"--count", "--format", "--device", "--help"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& w : c.words)
            line += w + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(CompleteBuilt(c.words), c.offered);
    }
    // Every command's first word, once.
    Candidates first = CompleteBuilt({""});
    for (const char* word : {"calendar", "clock", "init", "preview", "reg", "ui", "windows"})
        EXPECT_EQ(std::count(first.begin(), first.end(), word), 1) << word;
}

TEST(MxbdeviceCompletion, WindowTitlesAndTheControlNamesOfTheWindow) {
    TempDevice device;
    RunResult started = Tool({"start", "MXBTools", "Tools"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    StopOnExit program(StartedPid(started.out));
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBTools") != 0; })) << "no tools window";

    Candidates names = ControlNames("MXBTools");
    ASSERT_GE(names.size(), 4u);
    EXPECT_NE(std::find(names.begin(), names.end(), "configure"), names.end());
    EXPECT_EQ(CompleteBuilt({"ui", "click", "MXBTools", ""}), names);
    EXPECT_EQ(CompleteBuilt({"ui", "click", "MXBTools", "con"}),
              (Candidates{"configure", "control"}));
    EXPECT_EQ(CompleteBuilt({"ui", "list", "MXBT"}), Candidates{"MXBTools"});
    EXPECT_EQ(CompleteBuilt({"send", "MXBTo"}), Candidates{"MXBTools"});

    // Another device has no such window; one that does not exist is not made by completing.
    fs::path none = device.Folder().parent_path() / "none";
    EXPECT_EQ(CompleteBuilt({"--device", none.string(), "ui", "click", "MXBTools", ""}),
              Candidates{});
    EXPECT_FALSE(fs::exists(none));
    ASSERT_EQ(Tool({"send", "MXBTools", "WM_CLOSE"}).exitCode, 0);
}

// Without a device named, completing looks where the tool keeps its default device: a relative
// XDG_DATA_HOME counts for neither, so a device it would name is not the one completed, and the
// tool is not asked into the default device's place, where asking would make one.
TEST(MxbdeviceCompletion, LooksForTheDefaultDeviceWhereTheToolKeepsIt) {
    TempDevice device;
    const fs::path place = device.Folder().parent_path() / "elsewhere";
    const fs::path home = place / "home";
    fs::create_directories(home);
    RunResult made = Tool({"--device", (place / "relative/mxbtools/device").string(), "init"});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    RunResult run = mxbtest::Run(
        "/bin/bash",
        {"-c",
         "cd \"$1\" && export HOME=\"$2\" XDG_DATA_HOME=relative PATH=\"$3:$PATH\" && "
         "unset MXB_DEVICE && source \"$4\" && COMP_WORDS=(mxbdevice ui click MXBTools '') && "
         "COMP_CWORD=4 && _mxbdevice; printf '%s\\n' \"${COMPREPLY[@]}\"",
         "bash", place.string(), home.string(), BuiltProgram("mxbdevice").parent_path().string(),
         kCompletion.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\n");
    EXPECT_FALSE(fs::exists(home / ".local")) << "completing made the default device";
}

}  // namespace
