#include "apply/Power.h"

namespace apply {

namespace {

constexpr wchar_t kTimeoutsKey[] = L"\\System\\CurrentControlSet\\Control\\Power\\Timeouts";

}  // namespace

const std::array<DwordSetting, 2> kSuspendTimeouts = {{
    {L"PowerBatt", HKEY_LOCAL_MACHINE, kTimeoutsKey, L"BattSuspendTimeout"},
    {L"PowerAC", HKEY_LOCAL_MACHINE, kTimeoutsKey, L"ACSuspendTimeout"},
}};

}  // namespace apply
