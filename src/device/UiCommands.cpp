// ui list|click|select|type|row|label|dropdown|tree|shot: a person's taps, choices and typing in
// any window of the device, answered by the process that owns the window. A request is its words,
// one a line. The window is named by its title (of several, the topmost) or by its handle as
// `windows` and `ui list` show it (0x00000024); a control by its name, #INDEX or text (see
// ui/Automation.h).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "device/Commands.h"
#include "platform/base/Text.h"
#include "platform/windows/Windows.h"

namespace mxbdevice {

namespace {

// Top-level windows only: a control's text is the title of its own window in the list.
std::optional<HWND> WindowNamed(const std::string& name) {
    const std::vector<platform::WindowInfo> windows = platform::ListWindows();
    if (name.rfind("0x", 0) == 0) {
        auto number = ParseNumber(name);
        for (const platform::WindowInfo& window : windows)
            if (number && !window.parent &&
                reinterpret_cast<std::uintptr_t>(window.handle) ==
                    static_cast<std::uintptr_t>(*number))
                return window.handle;
    }
    std::wstring wanted = platform::FromUtf8(name);
    for (const platform::WindowInfo& window : windows)
        if (!window.parent && window.title == wanted)
            return window.handle;
    return std::nullopt;
}

// Failures that a window in the middle of opening or closing gives: gone, not shown yet,
// behind a dialog that is closing, or not yet the topmost one of its title.
bool InPassing(const std::string& reason) {
    for (const char* passing :
         {"no such window", "the window is not one of this process", "the window is hidden",
          "the window is covered by a modal window", " named or showing \""})
        if (reason.find(passing) != std::string::npos)
            return true;
    return false;
}

// Sends the request to the window's owner; the answer, or the failure already reported.
std::optional<std::string> Ask(const std::string& name, const std::vector<std::string>& words,
                               int& code) {
    std::string request;
    for (const std::string& word : words) {
        // A line end would split the word into two and ask for something else.
        if (word.find('\n') != std::string::npos) {
            code = Fail("a word of a ui request cannot hold a line end");
            return std::nullopt;
        }
        request += (request.empty() ? "" : "\n") + word;
    }
    if (!OpenDevice()) {
        code = kExitFailed;
        return std::nullopt;
    }
    // A window of that title that is being opened or closed by the command before this one
    // (its action runs in the window's process after the answer went out) is asked again, for a
    // while, as a person looks again while a dialog comes up or goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    platform::Result<std::string> answer = platform::Status::Error("");
    for (;;) {
        auto window = WindowNamed(name);
        if (!window) {
            code = Fail("no window titled \"" + name + "\"");
            return std::nullopt;
        }
        answer = platform::RequestAutomation(*window, request);
        if (answer || name.rfind("0x", 0) == 0 || !InPassing(answer.message()) ||
            std::chrono::steady_clock::now() > deadline)
            break;
        usleep(20 * 1000);
    }
    if (!answer) {
        code = Fail("\"" + name + "\": " + answer.message());
        return std::nullopt;
    }
    code = kExitOk;
    return answer.value();
}

int AskAndPrint(const std::string& name, const std::vector<std::string>& words) {
    int code = kExitOk;
    auto answer = Ask(name, words, code);
    if (!answer)
        return code;
    std::fputs(answer->c_str(), stdout);
    if (!answer->empty() && answer->back() != '\n')
        std::fputc('\n', stdout);
    return kExitOk;
}

}  // namespace

int RunUiList(const Invocation& in) {
    return AskAndPrint(in.words[0], {"list"});
}

int RunUiClick(const Invocation& in) {
    return AskAndPrint(in.words[0], {"click", in.words[1]});
}

int RunUiSelect(const Invocation& in) {
    return AskAndPrint(in.words[0], {"select", in.words[1], in.words[2]});
}

int RunUiType(const Invocation& in) {
    return AskAndPrint(in.words[0], {"type", in.words[1], in.words[2]});
}

int RunUiRow(const Invocation& in) {
    return AskAndPrint(in.words[0], {"row", in.words[1], in.words[2]});
}

int RunUiLabel(const Invocation& in) {
    return AskAndPrint(in.words[0], {"label", in.words[1], in.words[2], in.words[3]});
}

int RunUiDropDown(const Invocation& in) {
    if (in.words[2] != "open" && in.words[2] != "close")
        return UsageError(in, "the drop-down is opened or closed, not '" + in.words[2] + "'");
    return AskAndPrint(in.words[0], {"dropdown", in.words[1], in.words[2]});
}

int RunUiTree(const Invocation& in) {
    const std::string& action = in.words[2];
    if (action != "expand" && action != "collapse" && action != "tap" && action != "doubletap")
        return UsageError(in, "a tree item is expanded, collapsed, tapped or double-tapped, not '" +
                                  action + "'");
    // A tap without a path is a tap on the tree's empty space.
    const std::string path = in.words.size() > 3 ? in.words[3] : "";
    return AskAndPrint(in.words[0], {"tree", in.words[1], action, path});
}

int RunUiShot(const Invocation& in) {
    int code = kExitOk;
    auto picture = Ask(in.words[0], {"shot"}, code);
    if (!picture)
        return code;
    std::ofstream out(in.words[1], std::ios::binary | std::ios::trunc);
    out.write(picture->data(), static_cast<std::streamsize>(picture->size()));
    out.close();
    if (!out)
        return Fail("cannot write " + in.words[1]);
    return kExitOk;
}

}  // namespace mxbdevice
