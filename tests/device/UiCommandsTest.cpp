// ui list|click|select|type|shot against the program's real windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DeviceTool.h"
#include "support/WaitFor.h"

namespace {

using namespace mxbtest;

TEST(MxbdeviceUi, ListShotAndClickInTheMenuWindow) {
    TempDevice device;
    auto started = Tool({"start", "MXBTools", "Menu"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    // Declared after the device, so it is destroyed first: the program gets its SIGTERM before the
    // device goes.
    StopOnExit program(StartedPid(started.out));
    // The start command can return before the window is up, and the ui commands below need it.
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBMenu") != 0; }));

    auto list = Tool({"ui", "list", "MXBMenu"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out.rfind("window title=\"MXBMenu\"", 0), 0u) << list.out;
    EXPECT_NE(list.out.find("control index=1 name=mode2 kind=button text=\"Quiet\""),
              std::string::npos)
        << list.out;
    // The window by its handle, as the listing shows it, is the same window.
    const std::string handle = list.out.substr(list.out.find("handle=") + 7, 10);
    // The handle cut out above is ten characters, 0x and eight digits, beginning after the seven
    // of "handle=".
    auto byHandle = Tool({"ui", "list", handle});
    ASSERT_EQ(byHandle.exitCode, 0) << byHandle.err;
    EXPECT_EQ(byHandle.out, list.out);

    auto picture = device.Folder().parent_path() / "menu.png";
    auto shot = Tool({"ui", "shot", "MXBMenu", picture.string()});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    // The first eight bytes of every PNG file are this signature, so an empty or cut-off file
    // fails here.
    EXPECT_EQ(ReadHostFile(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");

    auto click = Tool({"ui", "click", "MXBMenu", "Quiet"});
    ASSERT_EQ(click.exitCode, 0) << click.err;
    EXPECT_TRUE(WaitFor([] { return WindowOwner(L"MXBMenu") == 0; }))
        << "choosing a mode closes the menu";
    // The status is polled because the menu's window may close before the new mode is stored.
    EXPECT_TRUE(
        WaitFor([] { return StatusValue(Tool({"status"}).out, "Current mode") == "2 \"Quiet\""; }));
}

TEST(MxbdeviceUi, RequestsThatCannotBeAnsweredFail) {
    TempDevice device;
    Background plain({"window", "Plain"});
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"Plain") != 0; }));
    const mxbtest::TurnedDown cases[] = {
        {"no such window", {"ui", "list", "MXBTools"}, 1, "no window titled \"MXBTools\""},
        {"a window no one automates", {"ui", "click", "Plain", "OK"}, 1, "\"Plain\": "},
        {"a handle that is no window's", {"ui", "list", "0x7ffffff0"}, 1, "no window titled"},
        {"a drop-down is opened or closed",
         {"ui", "dropdown", "Plain", "list", "shut"},
         2,
         "opened or closed"},
        {"a tree item is tapped, expanded or collapsed",
         {"ui", "tree", "Plain", "tree", "fold", "\\"},
         2,
         "expanded, collapsed"},
        {"a line end would split the request",
         {"ui", "type", "Plain", "0", "a\nclick\nQuit"},
         1,
         "line end"},
        {"shot without a file", {"ui", "shot", "Plain"}, 2, "missing words"},
    };
    mxbtest::ExpectTurnedDown(cases);
}

}  // namespace
