// A process with windows for the window tests. It runs the steps its arguments give, in order,
// and writes a line to standard output for everything that happens, so a test can follow it:
//
//   window TITLE          a visible top-level window of class "PeerWindow"  -> window TITLE
//   0xHANDLE hidden TITLE          the same, hidden                                   -> window
//   TITLE 0xHANDLE child TITLE PARENT    a child of the top-level window titled PARENT, of any
//   process claim TITLE           an untitled window that claims TITLE (SetWindowTextUniqueW)
//                                                                            -> claim TITLE
//                                                                            won|lost
//   reclaim TITLE         a window made with the title TITLE that then claims it
//                                                                            -> claim TITLE
//                                                                            won|lost
//   await FILE            waits until FILE exists: the starting line of a race
//   send TITLE MSG W L    SendMessageW to the top-level window TITLE         -> result N
//   post TITLE MSG W L    PostMessageW to it                                 -> posted 1|0
//   foreground TITLE      SetForegroundWindow of it
//   place TITLE X Y W H   puts its window of that title at X, Y with that width and height
//   lines                 takes telephony frames: each one                   -> line PAYLOAD
//   automation            answers automation requests with "auto TITLE REQUEST" ("fail" fails)
//   loop                  GetMessageW loop until WM_QUIT                     -> quit CODE
// After the steps before "loop": "ready". The exit code is the WM_QUIT code (0 without a loop).
//
// Its windows log every message they get ("recv TITLE 0xMSG W L") and, once the procedure is
// done, its answer ("answer TITLE 0xMSG N"). They answer:
//   0x500  wParam + lParam
//   0x501  calls back: SendMessageW((HWND)wParam, 0x500, 20, 22) + 1000
//   0x502  sends 0x501 to (HWND)wParam with its own handle, prints "result N" (post it to start
//          two peers calling each other at once)
//   0x503  PostQuitMessage(wParam)
//   0x504  posts 0x505 to (HWND)wParam, then gives SendMessageW((HWND)wParam, 0x500, 1, 2)
//   0x506  calls back as 0x501 does, then posts 0x507 to (HWND)wParam before it answers
//   WM_CLOSE  DestroyWindow, and PostQuitMessage(0) after the last window
//   others 0
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/windows/Endpoint.h"
#include "platform/windows/Windows.h"

namespace {

int liveWindows = 0;

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Hex(std::uintptr_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lX", static_cast<unsigned long>(value));
    return buf;
}

std::string TitleOf(HWND window) {
    wchar_t text[260];
    GetWindowTextW(window, text, 260);
    return platform::ToUtf8(text);
}

unsigned long long Number(const std::string& text) {
    return std::strtoull(text.c_str(), nullptr, 0);
}

LRESULT Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case 0x500:
            return static_cast<LRESULT>(wParam) + lParam;
        case 0x501:
            return SendMessageW(reinterpret_cast<HWND>(wParam), 0x500, 20, 22) + 1000;
        case 0x502: {
            LRESULT r = SendMessageW(reinterpret_cast<HWND>(wParam), 0x501,
                                     reinterpret_cast<WPARAM>(window), 0);
            Line("result " + std::to_string(r));
            return 0;
        }
        case 0x503:
            PostQuitMessage(static_cast<int>(wParam));
            return 0;
        case 0x506: {
            LRESULT r = SendMessageW(reinterpret_cast<HWND>(wParam), 0x500, 20, 22) + 1000;
            PostMessageW(reinterpret_cast<HWND>(wParam), 0x507, 0, 0);
            return r;
        }
        case 0x504:
            PostMessageW(reinterpret_cast<HWND>(wParam), 0x505, 0, 0);
            return SendMessageW(reinterpret_cast<HWND>(wParam), 0x500, 1, 2);
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            if (--liveWindows == 0)
                PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT PeerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool logged = message != WM_CREATE && message != WM_DESTROY;
    std::string title = TitleOf(window);
    if (logged)
        Line("recv " + title + " " + Hex(message) + " " + std::to_string(wParam) + " " +
             std::to_string(lParam));
    LRESULT result = Answer(window, message, wParam, lParam);
    if (logged)
        Line("answer " + title + " " + Hex(message) + " " + std::to_string(result));
    return result;
}

HWND Top(const std::string& title) {
    return FindWindowW(nullptr, platform::FromUtf8(title).c_str());
}

HWND Make(const std::string& title, DWORD style, HWND parent) {
    HWND window = CreateWindowExW(0, L"PeerWindow", platform::FromUtf8(title).c_str(), style, 0, 0,
                                  100, 50, parent, nullptr, nullptr, nullptr);
    if (!window) {
        Line("failed " + title);
        std::exit(3);
    }
    ++liveWindows;
    Line("window " + title + " " + Hex(reinterpret_cast<std::uintptr_t>(window)));
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PeerProcedure;
    windowClass.lpszClassName = L"PeerWindow";
    RegisterClassW(&windowClass);
    auto need = [&](std::size_t i, std::size_t count) {
        if (i + count > args.size()) {
            Line("usage: step " + args[i - 1] + " lacks its arguments");
            std::exit(2);
        }
    };
    for (std::size_t i = 0; i < args.size();) {
        const std::string step = args[i++];
        if (step == "window" || step == "hidden") {
            need(i, 1);
            Make(args[i], step == "window" ? WS_VISIBLE : 0, nullptr);
            i += 1;
        } else if (step == "child") {
            need(i, 2);
            HWND parent = Top(args[i + 1]);
            if (!parent) {
                Line("no parent " + args[i + 1]);
                return 3;
            }
            Make(args[i], WS_CHILD | WS_VISIBLE, parent);
            i += 2;
        } else if (step == "claim" || step == "reclaim") {
            need(i, 1);
            HWND window = Make(step == "claim" ? "" : args[i], WS_VISIBLE, nullptr);
            bool won = platform::SetWindowTextUniqueW(window, platform::FromUtf8(args[i]).c_str());
            Line("claim " + args[i] + (won ? " won" : " lost"));
            i += 1;
        } else if (step == "await") {
            need(i, 1);
            while (access(args[i].c_str(), F_OK) != 0)
                usleep(1000);
            i += 1;
        } else if (step == "send" || step == "post") {
            need(i, 4);
            HWND target = Top(args[i]);
            auto message = static_cast<UINT>(Number(args[i + 1]));
            auto w = static_cast<WPARAM>(Number(args[i + 2]));
            auto l = static_cast<LPARAM>(Number(args[i + 3]));
            if (step == "send")
                Line("result " + std::to_string(SendMessageW(target, message, w, l)));
            else
                Line(std::string("posted ") + (PostMessageW(target, message, w, l) ? "1" : "0"));
            i += 4;
        } else if (step == "foreground") {
            need(i, 1);
            SetForegroundWindow(Top(args[i]));
            i += 1;
        } else if (step == "place") {
            need(i, 5);
            const int x = static_cast<int>(Number(args[i + 1]));
            const int y = static_cast<int>(Number(args[i + 2]));
            platform::SetWindowRectInList(Top(args[i]),
                                          RECT{x, y, x + static_cast<int>(Number(args[i + 3])),
                                               y + static_cast<int>(Number(args[i + 4]))});
            i += 5;
        } else if (step == "lines") {
            platform::SetFrameHandler(platform::FrameKind::LineEvent,
                                      [](const std::string& payload) {
                                          Line("line " + payload);
                                          return std::string();
                                      });
        } else if (step == "automation") {
            platform::SetAutomationHandler(
                [](HWND window, const std::string& request) -> platform::Result<std::string> {
                    if (request == "fail")
                        return platform::Status::Error("asked to fail");
                    return "auto " + TitleOf(window) + " " + request;
                });
        } else if (step == "loop") {
            Line("ready");
            MSG m;
            BOOL got;
            while ((got = GetMessageW(&m, nullptr, 0, 0)) > 0) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            Line("quit " + std::to_string(m.wParam));
            return got < 0 ? 4 : static_cast<int>(m.wParam);
        } else {
            Line("usage: unknown step " + step);
            return 2;
        }
    }
    Line("ready");
    return 0;
}
