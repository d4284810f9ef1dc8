// windows, window and send: the device's window list, a window that records what it is sent,
// and sending a message to a window of any process.
#include <cstdio>
#include <optional>
#include <string>

#include "device/Commands.h"
#include "device/MessageLoop.h"
#include "device/OutputFormat.h"
#include "device/WindowJournal.h"
#include "platform/base/Text.h"
#include "platform/process/Process.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"

namespace mxbdevice {

namespace {

struct MessageName {
    const char* name;
    UINT message;
};

// RunSend compares the typed word with these names exactly, case included, before it tries to read
// it as a number, so a message without a row here is sent by its number.
constexpr MessageName kMessageNames[] = {
    {"WM_NULL", WM_NULL},
    {"WM_CLOSE", WM_CLOSE},
    {"WM_COMMAND", WM_COMMAND},
    {"WM_TIMER", WM_TIMER},
};

// The first match in ListWindows order, compared by the whole title. Child windows count too,
// unlike in the ui commands, where only top-level windows are found by title.
std::optional<platform::WindowInfo> FirstWindowTitled(const std::wstring& title) {
    for (const platform::WindowInfo& window : platform::ListWindows())
        if (window.title == title)
            return window;
    return std::nullopt;
}

// The window of `mxbdevice window`: it answers every message with the same value and journals
// each one it receives once it stands (its own creation is not news).
struct Recorder {
    std::wstring title;
    LRESULT answer = 0;
    bool recording = false;
};
// Shared through a global because the window procedure receives nothing but the message's own
// arguments. RunWindow fills in the title and answer before the window is made.
Recorder recorder;

// Nothing is passed on to default handling: a WM_CLOSE is journaled and answered like any other
// message, and does not destroy the window here.
LRESULT RecorderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (recorder.recording)
        JournalReceived(window, recorder.title, message, wParam, lParam);
    return recorder.answer;
}

// The sign is checked before the cast, since -1 would turn into a huge unsigned value. With a max
// of 0xFFFFFFFF, 4294967295 passes, while 4294967296 and -1 give nullopt.
std::optional<unsigned long long> Unsigned(const std::string& text, unsigned long long max) {
    auto number = ParseNumber(text);
    if (!number || *number < 0 || static_cast<unsigned long long>(*number) > max)
        return std::nullopt;
    return static_cast<unsigned long long>(*number);
}

// A handle as the journal and ui list spell it: 0x00000028.
std::string HandleText(HWND handle) {
    return platform::JournalHex(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(handle)));
}

}  // namespace

int RunWindows(const Invocation& in) {
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    if (!OpenDevice())
        return kExitFailed;
    auto windows = platform::ListWindows();
    if (*format != OutputFormat::kPeople) {
        // Records stay flat: the handle is not indented, and the parent field carries the tree,
        // empty for a top-level window.
        RecordWriter records(*format, {"handle", "pid", "parent", "class", "title", "visible"});
        for (const platform::WindowInfo& window : windows)
            records.Write({HandleText(window.handle), window.pid,
                           window.parent ? Value(HandleText(window.parent)) : Value(),
                           platform::ToUtf8(window.className), platform::ToUtf8(window.title),
                           window.visible});
        return kExitOk;
    }
    std::printf("%-14s %-8s %-22s %s\n", "HANDLE", "PID", "CLASS", "TITLE");
    for (const platform::WindowInfo& window : windows) {
        // Children come after their parent; indenting them shows the tree.
        int depth = 0;
        // Counts the ancestors by looking each parent up in the same list. For a grandchild, up is
        // the parent, then the grandparent, then null, which gives depth 2. A parent missing from
        // the list still counts but ends the walk, and the limit of 16 stops a chain that loops.
        for (HWND up = window.parent; up && depth < 16; ++depth) {
            HWND next = nullptr;
            for (const platform::WindowInfo& other : windows)
                if (other.handle == up)
                    next = other.parent;
            up = next;
        }
        // Two spaces a level: at depth 2, 4 spaces and the 10 characters of a handle just fill the
        // 14-wide column. Deeper rows push the other columns right.
        std::string handle = std::string(2 * depth, ' ') + HandleText(window.handle);
        std::printf("%-14s %-8ld %-22s %s%s\n", handle.c_str(), window.pid,
                    platform::ToUtf8(window.className).c_str(),
                    platform::JournalText(window.title).c_str(), window.visible ? "" : " (hidden)");
    }
    return kExitOk;
}

int RunWindow(const Invocation& in) {
    recorder.title = platform::FromUtf8(in.words[0]);
    if (auto answer = in.Value("--answer")) {
        auto number = ParseNumber(*answer);
        if (!number)
            return UsageError(in, "--answer wants a number, not '" + *answer + "'");
        recorder.answer = static_cast<LRESULT>(*number);
    }
    if (!OpenDevice())
        return kExitFailed;
    HWND parent = nullptr;
    if (auto parentTitle = in.Value("--parent")) {
        auto found = FirstWindowTitled(platform::FromUtf8(*parentTitle));
        if (!found)
            return Fail("no window titled \"" + *parentTitle + "\"");
        parent = found->handle;
    }
    HWND window =
        MakeToolWindow(L"MXBDeviceWindow", recorder.title.c_str(), RecorderProcedure, parent);
    if (!window)
        return Fail("cannot make the window (error " + std::to_string(GetLastError()) + ")");
    // The handle is flushed before the loop starts, because output to a pipe is buffered and a
    // waiting script would otherwise not see it while the window serves.
    std::printf("%s\n", HandleText(window).c_str());
    std::fflush(stdout);
    recorder.recording = true;
    ServeUntilStopped();
    // Switched off before DestroyWindow, so that the messages of the window's own destruction stay
    // out of the journal.
    recorder.recording = false;
    DestroyWindow(window);
    return kExitOk;
}

// Every argument is checked before the device is opened, so a wrong command line fails without
// touching it. WPARAM and LPARAM are 0 when left out.
int RunSend(const Invocation& in) {
    UINT message = 0;
    bool named = false;
    for (const MessageName& name : kMessageNames) {
        if (in.words[1] == name.name) {
            message = name.message;
            named = true;
        }
    }
    if (!named) {
        auto number = Unsigned(in.words[1], 0xFFFFFFFFull);
        if (!number)
            return UsageError(
                in, "'" + in.words[1] + "' is not a message (a number, WM_CLOSE or WM_COMMAND)");
        message = static_cast<UINT>(*number);
    }
    WPARAM wParam = 0;
    if (in.words.size() > 2) {
        auto number = Unsigned(in.words[2], UINTPTR_MAX);
        if (!number)
            return UsageError(in, "'" + in.words[2] + "' is not a WPARAM (a number from 0)");
        wParam = static_cast<WPARAM>(*number);
    }
    LPARAM lParam = 0;
    if (in.words.size() > 3) {
        // LPARAM is signed, so a negative number is accepted here, unlike for WPARAM.
        auto number = ParseNumber(in.words[3]);
        if (!number)
            return UsageError(in, "'" + in.words[3] + "' is not an LPARAM (a number)");
        lParam = static_cast<LPARAM>(*number);
    }
    if (!OpenDevice())
        return kExitFailed;
    auto target = FirstWindowTitled(platform::FromUtf8(in.words[0]));
    if (!target)
        return Fail("no window titled \"" + in.words[0] + "\"");
    // Waits until the window's procedure has answered. The answer is only printed, as a signed
    // decimal, and does not affect the exit code.
    LRESULT result = SendMessageW(target->handle, message, wParam, lParam);
    std::printf("%lld\n", static_cast<long long>(result));
    return kExitOk;
}

}  // namespace mxbdevice
