// The mode editor: every setting of one mode at a time, on eleven category pages.
#pragma once

void OpenModeEditor();
