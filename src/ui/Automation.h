// Automation of the process's windows, for other processes (mxbdevice ui, the tests): the
// request is its words joined by newlines, the answer plain text (a PNG picture for "shot").
//
//   list                    the window, then its controls in creation order, one a line:
//                             window title="MXBMenu" handle=0x00000024 x=55 y=99 width=130
//                             height=122 scale=1 control index=0 kind=button text="Mute" x=15 y=5
//                             width=100 height=18 enabled=1 visible=1
//                           the window in pixels, the controls in layout units (pixels divided
//                           by the layout factor); check boxes add checked=0|1, lists
//                           items="a","b" selected=N (-1: none)
//   click TEXT              taps the first enabled, visible button or check box of that text
//   select INDEX ENTRY      chooses the entry (its text, else its position) of list INDEX
//   type INDEX TEXT         replaces the text of edit box INDEX as typing it would
//   shot                    a PNG picture of the window
//
// click, select and type answer before they act: what they start may open a modal window of
// its own, and the requester is not kept waiting for it to close. The effects are exactly those
// of a person's tap, choice or typing.
#pragma once

#include <string>

#include "platform/base/Result.h"
#include "platform/windows/Windows.h"

namespace ui {

platform::Result<std::string> AnswerAutomation(HWND window, const std::string& request);

}  // namespace ui
