// The windows that the command line and other windows open. Each returns when its window has
// ended.
#pragma once

#include <string>

namespace ui {

// What opens the mode editor. The editor is built on these windows, so the image that has both
// hands it to the windows that open it (the menu's "Settings" and the tools window's "Configure").
using ModeEditorOpener = void (*)();

// A second start while a graph window is open steps it to the next mode instead.
void OpenGraphWindow();
// Brings an open menu window forward instead of opening a second one.
void OpenMenuWindow(ModeEditorOpener openModeEditor);
// Brings any window titled "MXBTools" forward instead of opening a second one.
void OpenToolsWindow(ModeEditorOpener openModeEditor);
void OpenOptionsDialog();
// The program's message box: 1 for the first button, 2 for the second, 0 when it was closed
// without either. An empty second label gives a single button. All three texts are translated.
int AskConfirm(const std::wstring& text, const std::wstring& firstLabel,
               const std::wstring& secondLabel);
// The folder and file picker. An empty filter takes folders only, another text only the paths
// that contain it (".exe", ".wav"). The chosen path, lower-cased ("\my documents\ring.wav"),
// or empty when nothing acceptable was chosen or the picker was cancelled; closed without either
// button (WM_CLOSE), the path last tapped, as it is.
std::wstring PickPath(const std::wstring& filter);

}  // namespace ui
