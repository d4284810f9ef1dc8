#include "apply/ApplyMode.h"

#include "apply/Backlight.h"
#include "apply/BluetoothApply.h"
#include "apply/Flags.h"
#include "apply/ModeCall.h"
#include "apply/ModeProgram.h"
#include "apply/Power.h"
#include "apply/RadioApply.h"
#include "apply/Ring.h"
#include "apply/Screen.h"
#include "apply/Volumes.h"
#include "core/Decimal.h"
#include "core/SettingsFile.h"
#include "core/SimCode.h"
#include "platform/events/Events.h"
#include "platform/process/Process.h"
#include "platform/sound/Sound.h"
#include "platform/storage/Database.h"
#include "platform/telephony/Telephony.h"

namespace apply {

using namespace core;

namespace {

// The backlight driver and the power manager wait on these to read their settings again.
void SignalNamedEvent(const wchar_t* name) {
    platform::UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, name));
    if (event)
        SetEvent(event.Get());
}

void PlayModeSound(const std::wstring& sound) {
    if (!sound.empty())
        PlaySoundW(sound.c_str(), nullptr, SND_ASYNC);
}

void ApplyScreenState(const std::wstring& text) {
    if (text.empty())
        return;
    int value = DecimalValue(text);
    switch (ScreenActionOf(value)) {
        case ScreenAction::Power:
            SetScreenPower(value);
            break;
        case ScreenAction::Orientation:
            SetScreenOrientation(value);
            break;
        case ScreenAction::None:
            break;
    }
}

void ApplyRadio(const SettingsFile& mode) {
    int radio = NumberValue(mode, L"Radio State");
    if (radio != 0 && radio != 1)
        return;  // 2: no change
    std::wstring code = UnsealSimCode(mode.Lookup(L"Sim Code"));
    ApplyRadioState(radio == 1 ? LINEEQUIPSTATE_FULL : LINEEQUIPSTATE_MINIMUM, code);
    code.assign(code.size(), L'\0');
}

}  // namespace

void ApplyMode(const std::wstring& path) {
    SettingsFile mode;
    mode.Load(path);  // a file that does not load is empty: every flag reads 0
    ApplyMode(mode);
    mode.Release();
}

void ApplyMode(const SettingsFile& mode) {
    // One apply is one durable transaction of the device, committed early only where the apply
    // waits for another process.
    platform::WriteBatch batch;

    if (CategoryOn(mode, L"EnableVolume")) {
        ApplySystemVolume(NumberValue(mode, L"System Volume"));
        ApplyPhoneVolume(NumberValue(mode, L"Phone Volume"));
        ApplySpeakerVolume(NumberValue(mode, L"Speaker Volume"));
    }
    if (CategoryOn(mode, L"EnableRing")) {
        ApplyRingMode(mode.Lookup(L"Ring Mode"));
        ApplyRingTone(mode.Lookup(L"Ring Tone"));
        int pickUp = NumberValue(mode, L"AutoPickUp");
        ApplyAutoPickUp(pickUp, NumberValue(mode, L"NbRingPickUp"));
    }
    bool sounds = CategoryOn(mode, L"Enablesound");
    if (sounds)
        ApplySoundMask(NumberValue(mode, L"Sound"));
    bool radio = CategoryOn(mode, L"EnableRadioBT");
    if (radio) {
        std::wstring state = std::to_wstring(NumberValue(mode, L"BT State"));
        // A call's headset stays on when the new mode turns Bluetooth on for calls too.
        bool forCalls = CallBluetoothState(state, true).has_value();
        SetBluetoothState(BluetoothStateToApply(state, forCalls && CallUnderWay()));
        ApplyHeadsetState(NumberValue(mode, L"Headset State"));
    }
    bool battery = CategoryOn(mode, L"EnableBckLightBatt");
    if (battery)
        for (const BacklightSetting& backlight : kBatteryBacklight)
            ApplyBacklightSetting(backlight, NumberValue(mode, backlight.setting.modeKey));
    bool external = CategoryOn(mode, L"EnableBckLightAC");
    if (external)
        for (const BacklightSetting& backlight : kExternalBacklight)
            ApplyBacklightSetting(backlight, NumberValue(mode, backlight.setting.modeKey));
    bool power = CategoryOn(mode, L"EnablePower");
    if (power)
        for (const DwordSetting& timeout : kSuspendTimeouts)
            WriteSetting(timeout, NumberValue(mode, timeout.modeKey));
    // The volumes and the sound mask written above take effect only once the audio system
    // reads them again.
    if (sounds)
        AudioUpdateFromRegistry();
    if (battery || external)
        SignalNamedEvent(L"BackLightChangeEvent");
    if (power)
        SignalNamedEvent(L"PowerManager/ReloadActivityTimeouts");
    if (CategoryOn(mode, L"EnableProgramRun")) {
        PlayModeSound(mode.Lookup(L"ModeSound"));
        ApplyScreenState(mode.Lookup(L"ScreenState"));
        PlaceModeCall(mode.Lookup(L"PhoneNumber"));
        StartModeProgram(mode.Lookup(L"ProgramToRun"));
    }
    if (radio)
        ApplyRadio(mode);
}

}  // namespace apply
