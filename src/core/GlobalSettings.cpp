#include "core/GlobalSettings.h"

#include "core/Decimal.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"

std::wstring ReadGlobalValue(std::wstring_view key) {
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    return global.Lookup(key);
}

int CurrentModeNumber() {
    return DecimalValue(ReadGlobalValue(kDefaultModeKey));
}

bool WriteGlobalValues(const std::vector<GlobalSetting>& values) {
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    for (const GlobalSetting& value : values)
        global.Update(value.key, value.value);
    return global.Save();
}

bool RecordCurrentMode(const ModeRecord& record) {
    std::vector<GlobalSetting> values = {{kDefaultModeKey, std::to_wstring(record.mode)}};
    if (record.switchMode)
        values.push_back({kSwitchModeKey, std::to_wstring(*record.switchMode)});
    if (record.switchOption)
        values.push_back({kSwitchOptionKey, std::wstring(*record.switchOption)});
    values.insert(values.end(), record.alongside.begin(), record.alongside.end());
    return WriteGlobalValues(values);
}
