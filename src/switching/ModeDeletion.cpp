#include "switching/ModeDeletion.h"

#include <algorithm>
#include <string>

#include "core/Decimal.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/SettingsLock.h"
#include "core/SwitchRecord.h"
#include "platform/files/Files.h"
#include "switching/CalendarRules.h"

namespace switching {

using namespace core;

namespace {

bool Loads(int mode) {
    SettingsFile document;
    const int loaded = document.Load(ModeFilePath(mode));
    document.Release();
    return loaded == 1;
}

// The number that stands for a gone current mode: the one that took its number, else the last
// mode before it.
int Successor(int gone) {
    for (int n = gone; n >= 1; --n)
        if (Loads(n))
            return n;
    return gone;
}

void FollowInModeFiles(const ModeRenumbering& renumbering) {
    const auto follow = [&renumbering](int n) { return renumbering.Follow(n); };
    for (int n = 1; n <= kModeCount; ++n) {
        SettingsLock lock;
        SettingsFile modeFile;
        if (!modeFile.Load(ModeFilePath(n)))
            continue;
        const std::wstring rules = modeFile.Lookup(L"Calendar Rule");
        const std::wstring renumbered = RenumberCalendarRules(rules, follow);
        if (renumbered != rules) {
            modeFile.Update(L"Calendar Rule", renumbered);
            // A file the device refuses keeps its rules as they were: nothing is lost.
            (void)modeFile.Save();
        }
        modeFile.Release();
    }
}

// The record of why the current mode is current ("ModeCause"), with the modes it names at their
// new numbers; empty when the mode it made current, or chose, is gone: the mode now current was
// made so by the deletion, not by that switch. A mode to go back to that is gone is "-1", as
// "SwitchMode" is then.
std::wstring FollowInSwitchRecord(const std::wstring& record, const ModeRenumbering& renumbering) {
    namespace field = switchrecord;
    std::wstring followed;
    std::size_t start = 0;
    while (start <= record.size()) {
        std::size_t end = record.find(L'\t', start);
        if (end == std::wstring::npos)
            end = record.size();
        std::wstring part = record.substr(start, end - start);
        const std::size_t equals = part.find(L'=');
        const std::wstring_view name = std::wstring_view(part).substr(0, equals);
        if (equals != std::wstring::npos) {
            const std::wstring value = part.substr(equals + 1);
            if (name == field::kMode || name == field::kCurrent || name == field::kBack) {
                const int mode = DecimalValue(value);
                const std::optional<int> now = renumbering.Follow(mode);
                if (!now && name != field::kBack)
                    return {};
                if (now != mode)
                    part.replace(equals + 1, std::wstring::npos,
                                 now ? std::to_wstring(*now) : std::wstring(kNoSwitchMode));
            } else if (name == field::kRule) {
                part.replace(equals + 1, std::wstring::npos,
                             RenumberCalendarRules(
                                 value, [&renumbering](int n) { return renumbering.Follow(n); }));
            }
        }
        followed += (start == 0 ? L"" : L"\t") + part;
        start = end + 1;
    }
    return followed;
}

void FollowInGlobalFile(const ModeRenumbering& renumbering) {
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    const std::wstring current = global.Lookup(kDefaultModeKey);
    const std::wstring switchMode = global.Lookup(kSwitchModeKey);
    const std::wstring cause = global.Lookup(kModeCauseKey);
    global.Release();

    std::vector<GlobalSetting> changes;
    const int currentMode = DecimalValue(current);
    if (const std::optional<int> now = renumbering.Follow(currentMode); !now)
        changes.push_back({kDefaultModeKey, std::to_wstring(Successor(currentMode))});
    else if (*now != currentMode)
        changes.push_back({kDefaultModeKey, std::to_wstring(*now)});
    const int back = DecimalValue(switchMode);
    if (const std::optional<int> now = renumbering.Follow(back); !now)
        changes.push_back({kSwitchModeKey, std::wstring(kNoSwitchMode)});
    else if (*now != back)
        changes.push_back({kSwitchModeKey, std::to_wstring(*now)});
    if (const std::wstring followed = FollowInSwitchRecord(cause, renumbering); followed != cause)
        changes.push_back({kModeCauseKey, followed});
    if (!changes.empty())
        (void)WriteGlobalValues(changes);
}

}  // namespace

std::optional<int> ModeRenumbering::Follow(int n) const {
    if (std::find(gone.begin(), gone.end(), n) != gone.end())
        return std::nullopt;
    for (const Move& move : moved)
        if (move.from == n)
            return move.to;
    return n;
}

ModeRenumbering CloseModeNumberingGap() {
    ModeRenumbering renumbering;
    std::vector<int> missing;
    int target = 0;  // the number the next mode moves to; 0 while no number is free
    for (int n = 1; n <= kModeCount; ++n) {
        if (!Loads(n)) {
            missing.push_back(n);
            if (target == 0)
                target = n;
            continue;
        }
        if (target == 0)
            continue;
        if (MoveFileW(ModeFilePath(n).c_str(), ModeFilePath(target).c_str())) {
            renumbering.moved.push_back({n, target});
            ++target;
        } else {
            // A file that stays where it is keeps the numbers after it from moving past it.
            target = 0;
        }
    }
    // A gap is what a mode moved into or past.
    for (int n : missing)
        for (const ModeRenumbering::Move& move : renumbering.moved)
            if (n < move.from && std::find(renumbering.gone.begin(), renumbering.gone.end(), n) ==
                                     renumbering.gone.end())
                renumbering.gone.push_back(n);
    return renumbering;
}

void FollowRenumbering(const ModeRenumbering& renumbering) {
    if (renumbering.gone.empty() && renumbering.moved.empty())
        return;
    FollowInModeFiles(renumbering);
    FollowInGlobalFile(renumbering);
}

void CloseModeNumberingGapsLeft() {
    FollowRenumbering(CloseModeNumberingGap());
}

bool DeleteMode(int mode) {
    if (!DeleteFileW(ModeFilePath(mode).c_str()))
        return false;
    ModeRenumbering renumbering = CloseModeNumberingGap();
    if (std::find(renumbering.gone.begin(), renumbering.gone.end(), mode) == renumbering.gone.end())
        renumbering.gone.push_back(mode);
    FollowRenumbering(renumbering);
    return true;
}

}  // namespace switching
