/*
 * Puts a mode's ring settings into two registry keys of the current user: script and tone are
 * values of one key, the pick-up flag and its ring count of the other.
 */
#include "apply/Ring.h"

#include "apply/RegistryWrite.h"

namespace apply {

namespace {

constexpr wchar_t kRingToneKey[] = L"\\ControlPanel\\Sounds\\RingTone0";
constexpr wchar_t kAutoPickUpKey[] = L"\\ControlPanel\\AutoPickUp";

}  // namespace

int ApplyRingMode(const std::wstring& code) {
    // NoKey gives 0 just as Written does, so a phone without the key does not fail here.
    return WriteTextValue(HKEY_CURRENT_USER, kRingToneKey, L"Script", code) == RegWrite::Failed ? -1
                                                                                                : 0;
}

int ApplyRingTone(const std::wstring& path) {
    if (path.empty())
        return 0;
    return WriteTextValue(HKEY_CURRENT_USER, kRingToneKey, L"Sound", path) == RegWrite::Failed ? -1
                                                                                               : 0;
}

int ApplyAutoPickUp(int pickUp, int rings) {
    WriteDwordValue(HKEY_CURRENT_USER, kAutoPickUpKey, L"Ring", static_cast<DWORD>(rings));
    WriteDwordValue(HKEY_CURRENT_USER, kAutoPickUpKey, L"AutoPickUp", static_cast<DWORD>(pickUp));
    return 0;
}

}  // namespace apply
