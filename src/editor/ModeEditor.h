// The mode editor: every setting of one mode at a time, on eleven category pages. Its only
// output is the saved mode file: it never applies a mode or renews the schedule.
#pragma once

namespace editor {

// Runs the editor full screen until the user quits it (or WM_CLOSE ends it).
void OpenModeEditor();

}  // namespace editor
