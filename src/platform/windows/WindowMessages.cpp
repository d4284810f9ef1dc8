// Window messages to the windows of other processes, through their endpoints, and the frames
// with which this process answers them; window automation requests.
#include <unistd.h>

#include <cstring>

#include "platform/base/Time.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Endpoint.h"
#include "platform/windows/WindowList.h"
#include "platform/windows/Windows.h"
#include "platform/windows/WindowsInternal.h"

namespace platform {

namespace {

AutomationHandler& Automation() {
    static AutomationHandler handler;
    return handler;
}

// SendMessageW 0x00000020 "MXBTray" 0x628 0 0: the handle, its title, the message in hex
// (as messages are spoken of), wParam and lParam in decimal.
std::string JournalMessage(HWND window, const std::wstring& title, UINT message, WPARAM wParam,
                           LPARAM lParam) {
    return detail::JournalHandle(window) + " " + JournalText(title) + " " + JournalHex(message, 1) +
           " " + std::to_string(wParam) + " " + std::to_string(lParam);
}

// Window messages between processes: the handle, the message and both parameters, 28 bytes.
std::string EncodeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::string out(28, '\0');
    auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    auto w = static_cast<std::uint64_t>(wParam);
    auto l = static_cast<std::int64_t>(lParam);
    auto m = static_cast<std::uint32_t>(message);
    std::memcpy(out.data(), &handle, 8);
    std::memcpy(out.data() + 8, &m, 4);
    std::memcpy(out.data() + 12, &w, 8);
    std::memcpy(out.data() + 20, &l, 8);
    return out;
}

bool DecodeMessage(const std::string& in, MSG& m) {
    if (in.size() != 28)
        return false;
    std::uint64_t handle, w;
    std::int64_t l;
    std::uint32_t message;
    std::memcpy(&handle, in.data(), 8);
    std::memcpy(&message, in.data() + 8, 4);
    std::memcpy(&w, in.data() + 12, 8);
    std::memcpy(&l, in.data() + 20, 8);
    m = platform::detail::MakeMessage(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle)),
                                      message, static_cast<WPARAM>(w), static_cast<LPARAM>(l));
    return true;
}

std::string EncodeResult(std::int64_t value) {
    std::string out(8, '\0');
    std::memcpy(out.data(), &value, 8);
    return out;
}

// Automation frames: the handle (8 bytes), then the request; answers start with '0' (the
// answer text follows) or '1' (the reason it failed follows).
std::string AnswerAutomation(const std::string& payload) {
    if (payload.size() < 8)
        return "1a broken automation request";
    std::uint64_t handle;
    std::memcpy(&handle, payload.data(), 8);
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    if (!detail::IsOwnWindow(window))
        return "1the window is not one of this process";
    AutomationHandler handler = Automation();
    if (!handler)
        return "1this process offers no automation of its windows";
    Result<std::string> answer = handler(window, payload.substr(8));
    return answer ? "0" + answer.value() : "1" + answer.message();
}

}  // namespace

namespace detail {

std::string JournalHandle(HWND window) {
    return JournalHex(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(window)), 8);
}

// Frames of other processes for this process's windows.
void ListenForWindowFrames() {
    static bool registered = false;
    if (registered) {
        // A window whose process cannot listen is still made and works within its process;
        // to other processes it is as a window that has gone (their sends give 0).
        (void)EnsureEndpoint();
        return;
    }
    registered = true;
    SetFrameHandler(FrameKind::SendMessage, [](const std::string& payload) {
        MSG m;
        if (!DecodeMessage(payload, m))
            return EncodeResult(0);
        return EncodeResult(detail::CallOwnWindow(m.hwnd, m.message, m.wParam, m.lParam));
    });
    SetFrameHandler(FrameKind::PostMessage, [](const std::string& payload) {
        MSG m;
        if (DecodeMessage(payload, m) && detail::IsOwnWindow(m.hwnd))
            detail::QueuePosted(m);
        return std::string();
    });
    SetFrameHandler(FrameKind::Automation, AnswerAutomation);
}

}  // namespace detail

void SetAutomationHandler(AutomationHandler handler) {
    detail::WindowDevice();
    Automation() = std::move(handler);
    detail::ListenForWindowFrames();
}

Result<std::string> RequestAutomation(HWND window, const std::string& request) {
    auto row = detail::RowOf(window);
    if (!row)
        return Status::Error("no such window");
    std::string payload(8, '\0');
    auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    std::memcpy(payload.data(), &handle, 8);
    payload += request;
    // Long enough for a picture of a busy window; a window that takes longer is hung.
    constexpr int kAutomationTimeoutMs = 30000;
    const std::string text =
        MXB_TRY(row->pid == getpid() ? Result<std::string>(AnswerAutomation(payload))
                                     : SendFrame(row->pid, FrameKind::Automation, payload, true,
                                                 kAutomationTimeoutMs));
    if (text.empty())
        return Status::Error("an empty automation answer");
    if (text[0] == '0')
        return text.substr(1);
    return Status::Error(text.substr(1));
}

}  // namespace platform

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (platform::detail::IsOwnWindow(window))
        return platform::detail::CallOwnWindow(window, message, wParam, lParam);
    auto row = platform::detail::RowOf(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    platform::Journal("SendMessageW",
                      platform::JournalMessage(window, row->title, message, wParam, lParam));
    auto reply =
        platform::SendFrame(row->pid, platform::FrameKind::SendMessage,
                            platform::EncodeMessage(window, message, wParam, lParam), true);
    if (!reply || reply.value().size() != 8)
        return 0;
    std::int64_t result;
    std::memcpy(&result, reply.value().data(), 8);
    return static_cast<LRESULT>(result);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || platform::detail::IsOwnWindow(window)) {
        platform::detail::QueuePosted(
            platform::detail::MakeMessage(window, message, wParam, lParam));
        return TRUE;
    }
    auto row = platform::detail::RowOf(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    platform::Journal("PostMessageW",
                      platform::JournalMessage(window, row->title, message, wParam, lParam));
    auto sent =
        platform::SendFrame(row->pid, platform::FrameKind::PostMessage,
                            platform::EncodeMessage(window, message, wParam, lParam), false);
    if (!sent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}
