#include "apply/CurrentMode.h"

#include "apply/ApplyMode.h"
#include "apply/NotificationsApply.h"
#include "core/ModeFiles.h"
#include "core/WindowLookup.h"
#include "platform/storage/Database.h"

void ApplyModeFile(const std::wstring& path) {
    // Each apply's own batch joins this one.
    platform::WriteBatch batch;
    ApplyMode(path);
    ApplyNotifications(path);
}

void MakeModeCurrent(const ModeRecord& record, SwitchOrder order, Refresh refresh) {
    if (order == SwitchOrder::ApplyThenRecord)
        ApplyModeFile(ModeFilePath(record.mode));
    // No caller has a message for a global file that cannot be written: the phone gets the mode
    // all the same, and the file keeps naming the mode it named.
    (void)RecordCurrentMode(record);
    if (refresh == Refresh::Tell)
        BroadcastRefresh();
    if (order == SwitchOrder::RecordThenApply)
        ApplyModeFile(ModeFilePath(record.mode));
}
