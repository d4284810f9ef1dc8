#include "platform/telephony/Sim.h"

#include <sodium.h>

#include <optional>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"

using namespace platform;

namespace {

constexpr int kAttempts = 3;
// What the journal shows for any PIN, whatever its length.
constexpr char kHiddenPin[] = "****";

class SimSession : public HandleObject {};

bool IsSession(HSIM sim) {
    return HandleAs<SimSession>(reinterpret_cast<HANDLE>(sim)) != nullptr;
}

bool PinShaped(std::wstring_view pin) {
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    for (wchar_t c : pin)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

// The card keeps a hash of its PIN, never the PIN (the setting "sim.pinhash", libsodium's
// Argon2id string). A PIN is four to eight digits, so no cost makes guessing it slow: the hash
// keeps the PIN out of every copy of the database, and these parameters keep an unlock at
// about 4 ms and 4 MiB, well below what a real card takes to answer.
constexpr unsigned long long kHashPasses = 3;
constexpr std::size_t kHashMemory = 4u << 20;
constexpr const char* kPinHash = "sim.pinhash";
// Where devices of older builds kept the PIN itself.
constexpr const char* kClearPin = "sim.pin";

std::optional<std::string> HashOf(std::wstring_view pin) {
    if (sodium_init() < 0)
        return std::nullopt;
    std::string text = ToUtf8(pin);
    char hash[crypto_pwhash_STRBYTES];
    int made = crypto_pwhash_str(hash, text.data(), text.size(), kHashPasses, kHashMemory);
    sodium_memzero(text.data(), text.size());
    if (made != 0)
        return std::nullopt;
    return std::string(hash);
}

bool PinMatches(const std::string& hash, std::wstring_view pin) {
    std::string text = ToUtf8(pin);
    bool matches = crypto_pwhash_str_verify(hash.c_str(), text.data(), text.size()) == 0;
    sodium_memzero(text.data(), text.size());
    return matches;
}

// Stores the card's PIN as its hash, and nothing where a PIN was once kept in clear; an empty
// PIN is a card without a PIN lock.
bool StorePin(Device& d, std::wstring_view pin) {
    std::string hash;
    if (!pin.empty()) {
        auto made = HashOf(pin);
        if (!made)
            return false;
        hash = std::move(*made);
    }
    return d.SetSetting(kPinHash, hash) && d.SetSetting(kClearPin, "");
}

// The hash of the card's PIN ("" for none). A device made by an older build has the PIN in
// clear: it is hashed in its place the first time the card is asked.
std::string PinHash(Device& d) {
    std::string clear = d.Setting(kClearPin);
    if (!clear.empty())
        StorePin(d, FromUtf8(clear));
    return d.Setting(kPinHash);
}

SimState StateOf(Device& d) {
    if (PinHash(d).empty())
        return SimState::Ready;
    std::string state = d.State("sim.state", "locked");
    if (state == "ready")
        return SimState::Ready;
    if (state == "blocked")
        return SimState::Blocked;
    return SimState::Locked;
}

}  // namespace

HRESULT SimInitialize(DWORD flags, SIMCALLBACK, DWORD, HSIM* sim) {
    if (!sim)
        return E_INVALIDARG;
    if (flags & SIM_INIT_SIMCARD_NOTIFICATIONS)
        return E_NOTIMPL;
    if (flags != SIM_INIT_NONE)
        return E_INVALIDARG;
    if (!Device::Current())
        return SIM_E_SIMFAILURE;
    *sim = reinterpret_cast<HSIM>(NewHandle(std::make_shared<SimSession>()));
    return S_OK;
}

HRESULT SimDeinitialize(HSIM sim) {
    if (!IsSession(sim))
        return E_INVALIDARG;
    ReleaseHandle(reinterpret_cast<HANDLE>(sim));
    return S_OK;
}

HRESULT SimUnlockPhone(HSIM sim, LPCWSTR password, LPCWSTR newPin) {
    if (!IsSession(sim))
        return E_INVALIDARG;
    std::wstring pin = password ? password : L"";
    std::string args =
        std::string(kHiddenPin) + (newPin && *newPin ? std::string(" ") + kHiddenPin : "");
    HRESULT result = SIM_E_SIMFAILURE;
    bool recorded = DeviceEffect([&](Device& d) {
        SimState state = StateOf(d);
        std::string outcome;
        if (state == SimState::Blocked) {
            result = SIM_E_SIMPUKREQUIRED;
            outcome = "blocked";
        } else if (state == SimState::Ready) {
            // A card that waits for no PIN does not look at one.
            result = S_OK;
            outcome = "ready";
        } else if (!PinShaped(pin)) {
            result = E_INVALIDARG;
            outcome = "refused";
        } else if (PinMatches(PinHash(d), pin)) {
            if (!d.SetState("sim.state", "ready") ||
                !d.SetState("sim.attempts", std::to_string(kAttempts)))
                return false;
            result = S_OK;
            outcome = "unlocked";
        } else {
            long long left = d.StateInt("sim.attempts", kAttempts) - 1;
            if (!d.SetState("sim.attempts", std::to_string(left)) ||
                (left <= 0 && !d.SetState("sim.state", "blocked")))
                return false;
            result = SIM_E_INCORRECTPASSWORD;
            outcome =
                left <= 0 ? "wrong, blocked" : "wrong, " + std::to_string(left) + " attempts left";
        }
        Journal("SimUnlockPhone", args + " " + outcome);
        return true;
    });
    return recorded ? result : SIM_E_SIMFAILURE;
}

namespace platform {

Status InsertSim(const std::wstring& pin) {
    if (!pin.empty() && !PinShaped(pin))
        return Status::Error("a SIM PIN is 4 to 8 digits");
    bool ok = DeviceEffect([&](Device& d) {
        return StorePin(d, pin) && d.SetState("sim.state", pin.empty() ? "ready" : "locked") &&
               d.SetState("sim.attempts", std::to_string(kAttempts));
    });
    return ok ? Status() : Status::Error("cannot write the SIM card to the device");
}

SimState CurrentSimState() {
    Device* d = Device::Current();
    return d ? StateOf(*d) : SimState::Locked;
}

int SimAttemptsLeft() {
    Device* d = Device::Current();
    return d ? static_cast<int>(d->StateInt("sim.attempts", kAttempts)) : 0;
}

std::vector<StatusLine> SimStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    bool hasPin = !PinHash(*d).empty();
    std::string value;
    switch (StateOf(*d)) {
        case SimState::Ready:
            value = hasPin ? "unlocked" : "ready (no PIN lock)";
            break;
        case SimState::Locked:
            value = "locked, " + std::to_string(SimAttemptsLeft()) + " attempts left";
            break;
        case SimState::Blocked:
            value = "blocked (PUK required)";
            break;
    }
    return {{"SIM", value}};
}

}  // namespace platform
