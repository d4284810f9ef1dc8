// Saving a document that was edited for a while (the mode editor's) into a file that another
// program may have written meanwhile (Manage's rename, a deletion's rules, a copy restored):
// under the SettingsLock, the document is saved whole while the file is still as it was loaded;
// else only what the document changed goes into the file as it is now, so that no writer
// undoes what another wrote.
#pragma once

#include <string>

#include "core/SettingsFile.h"
#include "platform/base/Result.h"

namespace core {

// loaded: the document's text as it was loaded. When the file was written the document holds
// its new text. Fails, saying why, when the file was not written.
platform::Status SaveEdits(SettingsFile& edited, const std::wstring& loaded);

}  // namespace core
