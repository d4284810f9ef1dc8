#include "apply/CurrentMode.h"

#include <optional>

#include "apply/ApplyMode.h"
#include "apply/NotificationsApply.h"
#include "core/FailureReport.h"
#include "core/ModeFiles.h"
#include "core/Moments.h"
#include "core/SettingsLock.h"
#include "core/WindowTitles.h"
#include "platform/process/DebugOutput.h"
#include "platform/storage/Database.h"
#include "platform/storage/DeviceFaults.h"

namespace apply {

using namespace core;

void ApplyModeFile(const std::wstring& path) {
    // Each apply's own batch joins this one.
    platform::WriteBatch batch;
    // One reading of the file for both.
    SettingsFile mode;
    mode.Load(path);
    ApplyMode(mode);
    ApplyNotifications(mode);
    mode.Release();
}

namespace {

// What the device refused while the mode file was applied, its batch's commit included.
std::optional<std::string> ApplyRefused(int mode) {
    platform::DeviceFaultWatch watch;
    ApplyModeFile(ModeFilePath(mode));
    return watch.Fault();
}

bool Refused(int mode, const std::string& what, const std::string& why) {
    ReportFailure("mode " + std::to_string(mode) + " " + what + ": " + why);
    return false;
}

constexpr const char* kNotCurrent = "was not made current";

}  // namespace

namespace {

// A person's choice is told to the debugger as a scheduled run's steps are, so that the
// journal holds every switch with its cause.
void TraceChoice(const std::vector<GlobalSetting>& values) {
    for (const GlobalSetting& value : values)
        if (value.key == kModeCauseKey)
            OutputDebugStringW(value.value.c_str());
}

}  // namespace

bool MakeModeCurrent(const ModeRecord& record, SwitchOrder order, Refresh refresh) {
    // One switch at a time: of two at once, the one recorded last is the one the phone is in.
    SettingsLock lock;
    const std::vector<GlobalSetting> values = RecordValues(record);
    if (record.chosenBy)
        TraceChoice(values);
    if (order == SwitchOrder::ApplyThenRecord) {
        if (std::optional<std::string> why = ApplyRefused(record.mode))
            return Refused(record.mode, kNotCurrent, *why);
        platform::DeviceFaultWatch watch;
        // A global file that is not there (and so is not written) is no refusal: the phone has
        // the mode, and no file names another.
        (void)WriteGlobalValues(values);
        if (watch.Fault())
            return Refused(record.mode, "reached the phone but was not recorded as current",
                           *watch.Fault());
        if (refresh == Refresh::Tell)
            BroadcastRefresh();
        return true;
    }

    // The mode is recorded first, so whoever asked for it sees it at once; applying it can take
    // a while. A record the device refused is not followed by the apply: the phone then stays
    // in the mode the file names.
    std::optional<std::string> recordRefused;
    platform::Result<GlobalChange> recorded = [&] {
        platform::DeviceFaultWatch watch;
        platform::Result<GlobalChange> change = GlobalChange::Make(values);
        recordRefused = watch.Fault();
        return change;
    }();
    if (recordRefused)
        return Refused(record.mode, kNotCurrent, *recordRefused);
    if (refresh == Refresh::Tell)
        BroadcastRefresh();
    std::optional<std::string> why = ApplyRefused(record.mode);
    if (!why)
        return true;
    // The file names the mode the phone is still in, as it did before the record. A file that
    // cannot be put back either has told why. A record that was not written (no global file)
    // has nothing to take back.
    if (recorded) {
        (void)recorded->TakeBack();
        if (refresh == Refresh::Tell)
            BroadcastRefresh();
    }
    return Refused(record.mode, kNotCurrent, *why);
}

void ApplyCurrentModeAgain(Refresh refresh) {
    SettingsLock lock;
    std::wstring current = ReadGlobalValue(kDefaultModeKey);
    // A global file that cannot be written leaves the choice unrecorded: what fell due before
    // it may then still be made up, as before the window was opened.
    (void)WriteGlobalValues({{kModeChosenTimeKey, MomentValue(NowMoment())}});
    if (refresh == Refresh::Tell)
        BroadcastRefresh();
    ApplyModeFile(ModeFilePathFromText(current));
}

}  // namespace apply
