// The windowed image's windows (MXBToolsWindows): the Qt windows, with the application made
// when the first of them opens.
#include "editor/ModeEditor.h"
#include "program/CommandWindows.h"
#include "ui/Application.h"
#include "ui/WindowOpeners.h"

namespace commandwindows {

// This is the windowed image.
void EnterWindowedImage() {}

void OpenGraphWindow() {
    ui::EnsureApplication();
    ui::OpenGraphWindow();
}
void OpenMenuWindow() {
    ui::EnsureApplication();
    ui::OpenMenuWindow(editor::OpenModeEditor);
}
void OpenToolsWindow() {
    ui::EnsureApplication();
    ui::OpenToolsWindow(editor::OpenModeEditor);
}

}  // namespace commandwindows
