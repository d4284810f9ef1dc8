#include "ui/ManageModesDialog.h"

namespace ui {

// FIXME: the dialog comes with the manage-modes work; until then it returns at once, as a
// dialog that fails to open does.
void OpenManageModesDialog() {}

}  // namespace ui
