// The command-line windows. MXBTools itself is a light program without the window toolkit:
// most runs open no window, and loading Qt (with the shared C++ runtime it needs) costs more
// than their whole work. Its windows are in the windowed image of the same program,
// MXBToolsWindows beside it, which runs the same entry with the Qt windows.
//
// The entry reaches the windows through the functions below, which each image implements. A
// command that opens a window first calls EnterWindowedImage, before the entry does anything
// else: MXBTools replaces itself with the windowed image there (same process, same command line,
// so the program's path stays the device's), which runs the entry from the start; in
// MXBToolsWindows it does nothing. The Open functions open the window and return when it has
// ended; MXBTools reaches them only when the windowed image could not be run (EnterWindowedImage
// said why on standard error), and they return at once.
#pragma once

namespace commandwindows {

void EnterWindowedImage();
void OpenGraphWindow();
void OpenMenuWindow();
void OpenToolsWindow();

}  // namespace commandwindows

constexpr const char* kWindowedProgramFileName = "MXBToolsWindows";
