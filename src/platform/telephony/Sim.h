// The SIM manager and the emulated SIM card. The card's PIN is device data (InsertSim), kept as
// a hash and never in clear; a card without PIN lock has none. A card with a PIN is locked until
// the right PIN unlocks it; each wrong PIN uses one of three attempts and the third blocks the
// card, which then refuses every PIN. The PIN never leaves the card: not in the journal (which
// shows "****"), not in the status, not in any error.
#pragma once

#include <string>
#include <vector>

#include "platform/base/HResult.h"
#include "platform/base/Result.h"
#include "platform/base/Types.h"
#include "platform/base/Unique.h"
#include "platform/storage/StatusLine.h"

struct HSIM__;
using HSIM = HSIM__*;

using SIMCALLBACK = void (*)(DWORD notifyCode, const void* data, DWORD dataSize, DWORD param);

constexpr DWORD SIM_INIT_NONE = 0x00000000;
constexpr DWORD SIM_INIT_SIMCARD_NOTIFICATIONS = 0x00000001;

constexpr HRESULT SIM_E_SIMFAILURE = static_cast<HRESULT>(0x88000001);
constexpr HRESULT SIM_E_SIMPINREQUIRED = static_cast<HRESULT>(0x88000023);
constexpr HRESULT SIM_E_SIMPUKREQUIRED = static_cast<HRESULT>(0x88000024);
constexpr HRESULT SIM_E_INCORRECTPASSWORD = static_cast<HRESULT>(0x88000025);

// Notifications about the card are not sent on this device: asking for them gives E_NOTIMPL.
HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD notifyParam, HSIM* sim);
HRESULT SimDeinitialize(HSIM sim);
// Gives S_OK when the card is unlocked by the PIN, or was not waiting for one;
// SIM_E_INCORRECTPASSWORD for a wrong PIN (one attempt used); SIM_E_SIMPUKREQUIRED for a blocked
// card; E_INVALIDARG for a text that cannot be a PIN (4 to 8 digits), which the phone refuses
// before it reaches the card and which uses no attempt.
HRESULT SimUnlockPhone(HSIM sim, LPCWSTR password, LPCWSTR newPin);

namespace platform {

// A session with the SIM manager, ended when its scope ends (see base/Unique.h).
using UniqueSim = Unique<HSIM, SimDeinitialize>;

enum class SimState { Ready, Locked, Blocked };

// Puts a fresh card in the phone: with a PIN it is locked with three attempts; without one
// (empty) it is ready. A PIN is 4 to 8 digits.
Status InsertSim(const std::wstring& pin);
SimState CurrentSimState();
int SimAttemptsLeft();

// The card's state and attempts left; never its PIN.
std::vector<StatusLine> SimStatus();

}  // namespace platform
