// A process that monitors the phone's voice line for the call tests, the way the program's
// watcher does: it opens line DEVICE with monitor rights and writes a line to standard output
// for everything its line callback hears, until CALLS calls have ended.
//
//   mxb_test_line_peer DEVICE CALLS
//
// Output: "ready LINE" once the line is open (LINE its handle), then for each callback
// "event HDEVICE MESSAGE INSTANCE PARAM1 PARAM2 PARAM3" (hexadecimal). At the end of a call it
// closes the line, shuts the line service down and opens the line again ("reopened LINE"), all
// from inside the callback, as the watcher does; after the last call "done". A failure prints
// "failed WHAT CODE" and ends with exit code 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/telephony/Telephony.h"
#include "platform/windows/Windows.h"

namespace {

DWORD device = 0;
int callsLeft = 1;
HLINEAPP lineApp = nullptr;
HLINE line = nullptr;

void Print(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Hex(unsigned long long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llX", value);
    return buf;
}

void Callback(DWORD hDevice, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
              DWORD_PTR param3);

bool Open(const char* word) {
    DWORD lines = 0;
    LONG rc = lineInitialize(&lineApp, nullptr, Callback, nullptr, &lines);
    if (rc != 0) {
        Print(std::string("failed lineInitialize ") + Hex(static_cast<DWORD>(rc)));
        return false;
    }
    rc = lineOpen(lineApp, device, &line, 0x20000, 0, 1, LINECALLPRIVILEGE_MONITOR,
                  LINEMEDIAMODE_INTERACTIVEVOICE, nullptr);
    if (rc != 0) {
        Print(std::string("failed lineOpen ") + Hex(static_cast<DWORD>(rc)));
        return false;
    }
    Print(std::string(word) + " " + Hex(reinterpret_cast<std::uintptr_t>(line)));
    return true;
}

void Callback(DWORD hDevice, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
              DWORD_PTR param3) {
    Print("event " + Hex(hDevice) + " " + Hex(message) + " " + Hex(instance) + " " + Hex(param1) +
          " " + Hex(param2) + " " + Hex(param3));
    if (message != LINE_CALLSTATE || param1 != LINECALLSTATE_DISCONNECTED)
        return;
    lineClose(line);
    lineShutdown(lineApp);
    if (--callsLeft == 0) {
        PostQuitMessage(0);
        return;
    }
    if (!Open("reopened"))
        PostQuitMessage(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mxb_test_line_peer DEVICE CALLS\n", stderr);
        return 2;
    }
    device = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    callsLeft = std::atoi(argv[2]);
    if (!Open("ready"))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    Print("done");
    return static_cast<int>(message.wParam);
}
