// Automation of the process's windows, for other processes (mxbdevice ui, the tests): the
// request is its words joined by newlines, the answer plain text (a PNG picture for "shot").
//
//   list                    the window, then its controls in creation order, one a line:
//                             window title="MXBMenu" handle=0x00000024 x=55 y=99 width=130
//                             height=122 scale=1 visible=1 covered=0
//                             control index=0 name=mode1 kind=button text="Mute" x=15 y=5
//                             width=100 height=18 enabled=1 visible=1 covered=0
//                             handle=0x00000028
//                           the window in pixels, the controls in layout units (pixels divided
//                           by the layout factor); check boxes (and checkable buttons) add
//                           checked=0|1, lists
//                           items="a","b" selected=N (-1: none), password fields password=1
//                           (their text as the screen shows it), lists with an edit field
//                           editable=1 (their text is the field's), report lists
//                           columns="Days","Time" widths=110,58 mark=N (the selection mark,
//                           -1: none); a tree's items and a report list's rows follow its line:
//                             item control=0 path="\\My Documents" expanded=0 button=1
//                             picture=1 selected=0
//                             row control=9 index=0 texts="M-W-F--","07:05" selected=0
//                           A window that is hidden, disabled or covered by a modal window of
//                           the process shows its controls as not visible. A window above this
//                           one on the screen, of this program or another, covers the controls
//                           it lies over in any part: they show as covered and not visible,
//                           and the window as covered.
//   click CONTROL           taps a button or check box
//   select CONTROL ENTRY    chooses an entry of a drop-down list: its text, or #POSITION
//   type CONTROL TEXT       replaces the text of an edit box, or of a drop-down list's edit
//                           field, as typing it would; sets a time picker to a time in the
//                           form it shows ("18:45" for "H:mm")
//   row CONTROL ROW         taps a report list's row (its index from 0), which chooses it
//   label CONTROL ROW TEXT  edits a report list's row in place: its first column's text typed
//                           over and ended with Enter; the window decides whether the row
//                           keeps it
//   dropdown CONTROL open|close
//                           opens a drop-down list's part, or closes it without a choice
//   tree CONTROL expand|collapse|tap|doubletap PATH
//                           taps an item's expand button, or the item (an empty PATH taps the
//                           tree's empty space); PATH as the listing shows it
//   shot                    a PNG picture of the window
//
// CONTROL is a control's name, #INDEX (its creation position; a bare number is read the same
// way), or its text as shown; of several controls of that text, the first that a finger can
// reach. Nothing is done for a person that a finger could not do: a control that is hidden,
// disabled or covered, or in a window that is hidden, disabled or covered by a modal window,
// refuses.
//
// click, select, type, row, label and tap answer before they act: what they start may open a modal
// window of its own, and the requester is not kept waiting for it to close. dropdown, expand and
// collapse answer once done (expand with the number of items the folder got). The effects are
// exactly those of a person's tap, choice or typing.
#pragma once

#include <string>

#include "platform/base/Result.h"
#include "platform/windows/Windows.h"

namespace ui {

platform::Result<std::string> AnswerAutomation(HWND window, const std::string& request);

}  // namespace ui
