#include "editor/ModeEditor.h"

// FIXME: the editor comes with the mode-editor work; until then it returns at once, as a
// dialog that fails to open does.
void OpenModeEditor() {}
