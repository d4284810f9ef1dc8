// The window toolkit of the process, made when the first window opens: Qt's application (on
// the offscreen platform when there is no display), the platform's event sources moved into
// Qt's loop and the automation of the process's windows.
#pragma once

namespace ui {

void EnsureApplication();

}  // namespace ui
