// ui list|click|select|type|shot: automation of a program window, answered by the process
// that owns it (the window module's handler), so a person or a test can read and drive any
// window, also without a display.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/WindowLookup.h"
#include "device/Commands.h"
#include "platform/Text.h"
#include "platform/Windows.h"

namespace mxbdevice {

namespace {

// The request is its words joined by newlines; see the window module's automation.
platform::Result<std::string> Ask(const std::string& title, const std::vector<std::string>& words) {
    HWND window = FindWindowByTitle(platform::FromUtf8(title));
    if (!window)
        return platform::Status::Error("no window titled \"" + title + "\"");
    std::string request;
    for (const std::string& word : words)
        request += (request.empty() ? "" : "\n") + word;
    return platform::RequestAutomation(window, request);
}

int Print(const Invocation& invocation, std::vector<std::string> words) {
    if (!OpenDevice())
        return kExitFailed;
    platform::Result<std::string> answer = Ask(invocation.words[0], words);
    if (!answer)
        return Fail(answer.message());
    std::fputs(answer.value().c_str(), stdout);
    return kExitOk;
}

}  // namespace

int RunUiList(const Invocation& invocation) {
    return Print(invocation, {"list"});
}

int RunUiClick(const Invocation& invocation) {
    return Print(invocation, {"click", invocation.words[1]});
}

int RunUiSelect(const Invocation& invocation) {
    return Print(invocation, {"select", invocation.words[1], invocation.words[2]});
}

int RunUiType(const Invocation& invocation) {
    return Print(invocation, {"type", invocation.words[1], invocation.words[2]});
}

int RunUiShot(const Invocation& invocation) {
    if (!OpenDevice())
        return kExitFailed;
    platform::Result<std::string> picture = Ask(invocation.words[0], {"shot"});
    if (!picture)
        return Fail(picture.message());
    const std::string& file = invocation.words[1];
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(picture.value().data(), static_cast<std::streamsize>(picture.value().size()));
    out.close();
    if (!out)
        return Fail("cannot write " + file);
    return kExitOk;
}

}  // namespace mxbdevice
