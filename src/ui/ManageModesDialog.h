// The manage dialog: rename, delete, add and apply modes; back them up and restore them.
#pragma once

namespace ui {

void OpenManageModesDialog();

}  // namespace ui
