#include "apply/Flags.h"

#include "core/Decimal.h"

namespace apply {

using namespace core;

int NumberValue(const SettingsFile& mode, std::wstring_view key) {
    return DecimalValue(mode.Lookup(key));
}

bool CategoryOn(const SettingsFile& mode, std::wstring_view flag) {
    return NumberValue(mode, flag) == 1;
}

bool NotificationsOn(const SettingsFile& mode) {
    return NumberValue(mode, L"EnableNotifs") != 0;
}

}  // namespace apply
