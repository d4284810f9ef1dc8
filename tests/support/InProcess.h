// Windows opened inside the test process itself: the window toolkit made once for the whole
// test program, and a way to act on a modal window once it is up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/Windows.h"

namespace uitest {

// Qt's application on the offscreen platform, the event loop and automation installed.
void EnsureInProcessApplication();
// Runs act(window) from the loop as soon as a window with that title is up, while the caller
// is inside that window's modal run; act must end the window. A window that does not come up
// within ten seconds, or is still open ten seconds after act, fails the test and is closed.
void WhenWindowIsUp(const std::wstring& title, std::function<void(HWND)> act);
// Runs the steps one after the other, each once the window is up again and what the steps
// before it started from the loop has run; the last step must end the window, within the
// bounds WhenWindowIsUp keeps.
void InTurns(const std::wstring& title, std::vector<std::function<void(HWND)>> steps);
// The automation answer for a window of this process (fails the test on an error).
std::string Automate(HWND window, const std::string& request);

}  // namespace uitest
