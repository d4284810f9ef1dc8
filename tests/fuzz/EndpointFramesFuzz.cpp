// Feeds arbitrary bytes to a process's endpoint as another process of the device would send
// them: the stream cut into frames as the endpoint cuts it, and each whole frame handed to this
// process's handlers (sent and posted window messages for a window of its own, automation
// requests, telephony events). A frame whose flags have the top bit set is aimed at that
// window: its payload's first eight bytes become the window's handle, which no input could
// guess.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "platform/windows/EndpointFrames.h"
#include "platform/windows/EndpointServer.h"
#include "platform/windows/Windows.h"

namespace {

constexpr std::uint32_t kAimed = 0x80000000u;

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND TheWindow() {
    static HWND window = nullptr;
    if (window && IsWindow(window))
        return window;
    static bool registered = false;
    if (!registered) {
        WNDCLASSW c{};
        c.lpfnWndProc = Plain;
        c.lpszClassName = L"MXBFuzzWindow";
        RegisterClassW(&c);
        registered = true;
    }
    window = CreateWindowExW(0, L"MXBFuzzWindow", L"MXB fuzz", 0, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    if (!window)
        std::abort();
    return window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::TheDevice();
    HWND window = TheWindow();
    std::string in(reinterpret_cast<const char*>(data), size);
    namespace detail = platform::detail;
    detail::FrameHeader header;
    while (detail::PeekFrame(in, header) == detail::FrameRead::Whole) {
        std::string payload = in.substr(detail::kHeaderSize, header.length);
        in.erase(0, detail::kHeaderSize + header.length);
        if ((header.flags & kAimed) && payload.size() >= 8) {
            std::uint64_t handle = reinterpret_cast<std::uintptr_t>(window);
            std::memcpy(payload.data(), &handle, 8);
        }
        bool ok = false;
        (void)detail::DispatchFrame(static_cast<platform::FrameKind>(header.kind), payload, ok);
    }
    // What was posted is taken, so that nothing piles up from one input to the next.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    return 0;
}
