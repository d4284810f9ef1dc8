// The windowed image's windows (MXBToolsWindows): the Qt windows, with the application made
// when the first of them opens.
#include "program/CommandWindows.h"
#include "ui/Application.h"
#include "ui/WindowOpeners.h"

namespace commandwindows {

void OpenGraphWindow() {
    ui::EnsureApplication();
    ui::OpenGraphWindow();
}
void OpenMenuWindow() {
    ui::EnsureApplication();
    ui::OpenMenuWindow();
}
void OpenToolsWindow() {
    ui::EnsureApplication();
    ui::OpenToolsWindow();
}

}  // namespace commandwindows
