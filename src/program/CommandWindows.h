// The command-line windows. MXBTools itself is a light program without the window toolkit:
// most runs open no window, and loading Qt (with the shared C++ runtime it needs) costs more
// than their whole work. Its windows are in the windowed image of the same program,
// MXBToolsWindows beside it, which runs the same entry with the Qt windows.
//
// The entry reaches the windows through these three functions, which each image implements:
// MXBTools replaces itself with the windowed image (same process, same command line, so the
// program's path stays the device's), MXBToolsWindows opens the window. Each returns when its
// window has ended; without a windowed image beside the program they say why on standard error
// and return at once.
#pragma once

namespace commandwindows {

void OpenGraphWindow();
void OpenMenuWindow();
void OpenToolsWindow();

}  // namespace commandwindows

constexpr const char* kWindowedProgramFileName = "MXBToolsWindows";
