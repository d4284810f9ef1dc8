// ui list|click|select|type|shot: a person's taps, choices and typing in any window of the
// device, answered by the process that owns the window. A request is its words, one a line.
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

std::optional<HWND> WindowTitled(const std::string& title) {
    std::wstring wanted = platform::FromUtf8(title);
    for (const platform::WindowInfo& window : platform::ListWindows())
        if (window.title == wanted)
            return window.handle;
    return std::nullopt;
}

// Sends the request to the window's owner; the answer, or the failure already reported.
std::optional<std::string> Ask(const std::string& title, const std::vector<std::string>& words,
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
    auto window = WindowTitled(title);
    if (!window) {
        code = Fail("no window titled \"" + title + "\"");
        return std::nullopt;
    }
    auto answer = platform::RequestAutomation(*window, request);
    if (!answer) {
        code = Fail("\"" + title + "\": " + answer.message());
        return std::nullopt;
    }
    code = kExitOk;
    return answer.value();
}

int AskAndPrint(const std::string& title, const std::vector<std::string>& words) {
    int code = kExitOk;
    auto answer = Ask(title, words, code);
    if (!answer)
        return code;
    std::fputs(answer->c_str(), stdout);
    if (!answer->empty() && answer->back() != '\n')
        std::fputc('\n', stdout);
    return kExitOk;
}

bool IsIndex(const std::string& text) {
    auto number = ParseNumber(text);
    return number && *number >= 0;
}

}  // namespace

int RunUiList(const Invocation& in) {
    return AskAndPrint(in.words[0], {"list"});
}

int RunUiClick(const Invocation& in) {
    return AskAndPrint(in.words[0], {"click", in.words[1]});
}

int RunUiSelect(const Invocation& in) {
    if (!IsIndex(in.words[1]))
        return Fail("'" + in.words[1] + "' is not a control's index (see ui list)");
    return AskAndPrint(in.words[0], {"select", in.words[1], in.words[2]});
}

int RunUiType(const Invocation& in) {
    if (!IsIndex(in.words[1]))
        return Fail("'" + in.words[1] + "' is not a control's index (see ui list)");
    return AskAndPrint(in.words[0], {"type", in.words[1], in.words[2]});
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
