#include "core/GlobalSettings.h"

#include "core/Decimal.h"
#include "core/ModeFiles.h"
#include "core/Moments.h"
#include "core/SettingsFile.h"
#include "core/SettingsLock.h"
#include "core/SwitchRecord.h"

namespace core {

std::wstring ReadGlobalValue(std::wstring_view key) {
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    return global.Lookup(key);
}

int CurrentModeNumber() {
    return DecimalValue(ReadGlobalValue(kDefaultModeKey));
}

platform::Status WriteGlobalValues(const std::vector<GlobalSetting>& values) {
    SettingsLock lock;
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    for (const GlobalSetting& value : values)
        global.Update(value.key, value.value);
    return SaveSettings(global);
}

platform::Result<GlobalChange> GlobalChange::Make(const std::vector<GlobalSetting>& values) {
    SettingsLock lock;
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    GlobalChange change;
    change.written_ = values;
    for (const GlobalSetting& value : values) {
        change.replaced_.push_back({value.key, global.Lookup(value.key)});
        global.Update(value.key, value.value);
    }
    change.kept_ = platform::KeptFile::Keep(GlobalSettingsPath());
    if (platform::Status saved = SaveSettings(global); !saved)
        return saved;
    if (change.kept_)
        change.kept_->Replaced();
    return change;
}

platform::Status GlobalChange::TakeBack() {
    SettingsLock lock;
    if (kept_ && kept_->PutBack())
        return {};
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    for (std::size_t n = 0; n < written_.size(); ++n)
        if (global.Lookup(written_[n].key) == written_[n].value)
            global.Update(replaced_[n].key, replaced_[n].value);
    return SaveSettings(global);
}

namespace {

std::wstring_view ChoiceCause(UserChoice choice) {
    switch (choice) {
        case UserChoice::SetMode:
            return switchrecord::kSetMode;
        case UserChoice::Menu:
            return switchrecord::kMenu;
        case UserChoice::Picture:
            return switchrecord::kPicture;
        case UserChoice::Manage:
            return switchrecord::kManage;
    }
    return L"";
}

}  // namespace

std::vector<GlobalSetting> RecordValues(const ModeRecord& record) {
    std::vector<GlobalSetting> values = {{kDefaultModeKey, std::to_wstring(record.mode)}};
    if (record.switchMode)
        values.push_back({kSwitchModeKey, std::to_wstring(*record.switchMode)});
    if (record.switchOption)
        values.push_back({kSwitchOptionKey, std::wstring(*record.switchOption)});
    if (record.chosenBy) {
        // To the second, as the moment is kept.
        constexpr ULONGLONG kSecond = 10000000;
        ULONGLONG now = NowMoment() / kSecond * kSecond;
        values.push_back({kModeChosenTimeKey, MomentValue(now)});
        values.push_back(
            {kModeCauseKey,
             switchrecord::RecordText(now, ChoiceCause(*record.chosenBy),
                                      {{switchrecord::kMode, std::to_wstring(record.mode)},
                                       {switchrecord::kCurrent, std::to_wstring(record.mode)},
                                       {switchrecord::kApplies, L"1"}})});
    }
    values.insert(values.end(), record.alongside.begin(), record.alongside.end());
    return values;
}

}  // namespace core
