// Bluetooth and the headset. Phones of this generation come with one of two stacks: the
// platform's own, switched with BthSetMode, or the Widcomm stack, which has no such call and is
// switched by commanding its tray window. Every state drives both; on a phone with one stack
// the other half does nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace apply {

enum class WidcommSwitch { None, On, Off };

// What one "BT State" value does to each stack, and which goes first.
struct BluetoothPlan {
    std::optional<DWORD> platformMode;  // BthSetMode's mode; nullopt: left alone
    WidcommSwitch widcomm = WidcommSwitch::None;
    bool widcommFirst = false;
};

// 0 off; 1 and 2 the platform stack connectable or discoverable; 3 no change; 4 the Widcomm
// stack on; 5 and 6 off while the mode is current (the call monitor turns Bluetooth on for each
// call). Whichever stack a state turns on is turned on last, after the other is off, so the two
// never run at once. Any other value changes nothing.
BluetoothPlan PlanBluetoothState(int state);

// state: the decimal text of a "BT State" value.
void SetBluetoothState(const std::wstring& state);

// The Bluetooth state ("BT State" text) a call's beginning or end asks for, by a mode's "BT
// State": 5 the platform stack connectable during calls, 6 the Widcomm stack; any other state
// asks for nothing.
std::optional<std::wstring> CallBluetoothState(std::wstring_view modeState, bool callBegins);

// What applying a mode's "BT State" sets: the state itself, except that during a call a state
// that turns Bluetooth on for calls leaves it on as the call needs it (the call's end switches it
// as the mode current then says).
std::wstring BluetoothStateToApply(std::wstring_view modeState, bool callUnderWay);

// Whether the phone has a call under way, as it keeps that in its state.
bool CallUnderWay();

// -1 the phone has no Widcomm stack, 0 it is off (also when its "StackMode" is missing or not
// a REG_DWORD), 1 it is on.
int ReadWidcommStackMode();

// 0 done or nothing to do; -1 no Widcomm stack; -2 no tray window; -3 the stack took more than
// 35 polls of 100 ms to come on, or never did. The wait keeps serving this thread's messages
// and timers, so the caller's windows stay alive.
int SwitchWidcommStack(bool on);

// 0 off, 1 on; 2 (no change) and any other value write nothing.
void ApplyHeadsetState(int value);

}  // namespace apply
