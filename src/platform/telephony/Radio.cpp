// The radio of the cellular line: its equipment state and network registration, kept in the
// device ("radio.equipstate", "radio.registration"). A phone comes with the radio on and
// registered automatically.
#include <string>

#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"
#include "platform/telephony/LineHandles.h"
#include "platform/telephony/Telephony.h"

using namespace platform;

namespace {

// The state is the index into the names, so their order must follow the LINEEQUIPSTATE_ values;
// the null at 0 fills the place below MINIMUM. Null for an unknown state also serves
// lineSetEquipmentState as its argument check.
const char* EquipStateName(DWORD state) {
    static const char* const kNames[] = {nullptr, "MINIMUM", "RXONLY", "TXONLY", "NOTXRX", "FULL"};
    return state >= LINEEQUIPSTATE_MINIMUM && state <= LINEEQUIPSTATE_FULL ? kNames[state]
                                                                           : nullptr;
}

// NONE has a name here although lineRegister refuses it for a manual registration; null means the
// format is unknown.
const char* OperatorFormatName(DWORD format) {
    switch (format) {
        case LINEOPFORMAT_NONE:
            return "NONE";
        case LINEOPFORMAT_ALPHASHORT:
            return "ALPHASHORT";
        case LINEOPFORMAT_ALPHALONG:
            return "ALPHALONG";
        case LINEOPFORMAT_NUMERIC:
            return "NUMERIC";
    }
    return nullptr;
}

DWORD EquipState(Device& d) {
    // A device that has stored no state counts as having its full radio.
    return static_cast<DWORD>(d.StateInt("radio.equipstate", LINEEQUIPSTATE_FULL));
}

}  // namespace

// Radio support is derived from the equipment state, not stored: only MINIMUM reads as off, so
// even NOTXRX is reported as on.
LONG lineGetEquipmentState(HLINE line, DWORD* equipState, DWORD* radioSupport) {
    if (!IsOpenLine(line))
        return LINEERR_INVALLINEHANDLE;
    if (!equipState || !radioSupport)
        return LINEERR_INVALPOINTER;
    Device* d = Device::Current();
    if (!d)
        return LINEERR_NOMEM;
    *equipState = EquipState(*d);
    *radioSupport =
        *equipState == LINEEQUIPSTATE_MINIMUM ? LINERADIOSUPPORT_OFF : LINERADIOSUPPORT_ON;
    return 0;
}

// Going back to FULL leaves the registration as it stands, so after a reduced state the caller
// must use lineRegister to get back on the network.
LONG lineSetEquipmentState(HLINE line, DWORD equipState) {
    if (!IsOpenLine(line))
        return LINEERR_INVALLINEHANDLE;
    const char* name = EquipStateName(equipState);
    if (!name)
        return LINEERR_INVALPARAM;
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.SetState("radio.equipstate", std::to_string(equipState)))
            return false;
        // Without the full radio the phone is off the network until it registers again.
        if (equipState != LINEEQUIPSTATE_FULL && !d.SetState("radio.registration", ""))
            return false;
        Journal("lineSetEquipmentState", name);
        return true;
    });
    return ok ? 0 : LINEERR_OPERATIONFAILED;
}

// Builds two texts from the arguments, one for the journal and one to store for RadioStatus.
// Automatic mode ignores the operator and its format, while both manual modes need a nonempty name
// and a format other than NONE.
LONG lineRegister(HLINE line, DWORD registerMode, LPCWSTR operatorName, DWORD operatorFormat) {
    if (!IsOpenLine(line))
        return LINEERR_INVALLINEHANDLE;
    std::string args;
    std::string registration;
    if (registerMode == LINEREGMODE_AUTOMATIC) {
        args = "AUTOMATIC";
        registration = "automatic";
    } else if (registerMode == LINEREGMODE_MANUAL || registerMode == LINEREGMODE_MANAUTO) {
        const char* format = OperatorFormatName(operatorFormat);
        if (!operatorName || !*operatorName || !format || operatorFormat == LINEOPFORMAT_NONE)
            return LINEERR_INVALPARAM;
        const char* mode = registerMode == LINEREGMODE_MANUAL ? "MANUAL" : "MANAUTO";
        args = std::string(mode) + " " + JournalText(operatorName) + " " + format;
        // For MANAUTO the stored text begins with "manual, else automatic", while the journal's
        // begins with "MANAUTO" and ends with the format, which is not stored.
        registration =
            (registerMode == LINEREGMODE_MANUAL ? "manual " : "manual, else automatic ") +
            JournalText(operatorName);
    } else {
        return LINEERR_INVALPARAM;
    }
    Device* d = Device::Current();
    if (!d)
        return LINEERR_NOMEM;
    // Registration needs the full radio. In any other state the call fails before anything is
    // stored or journaled.
    if (EquipState(*d) != LINEEQUIPSTATE_FULL)
        return LINEERR_OPERATIONFAILED;
    bool ok = DeviceEffect([&](Device& dev) {
        if (!dev.SetState("radio.registration", registration))
            return false;
        Journal("lineRegister", args);
        return true;
    });
    return ok ? 0 : LINEERR_OPERATIONFAILED;
}

namespace platform {

std::vector<StatusLine> RadioStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    DWORD equip = EquipState(*d);
    // A device that never stored a registration shows "registered, automatic". The empty text that
    // lineSetEquipmentState writes is shown as "not registered".
    std::string registration = d->State("radio.registration", "automatic");
    // A stored state without a name shows as "? (on)", since only MINIMUM counts as off.
    return {
        {"Radio", std::string(EquipStateName(equip) ? EquipStateName(equip) : "?") +
                      (equip == LINEEQUIPSTATE_MINIMUM ? " (off)" : " (on)")},
        {"Network registration",
         registration.empty() ? "not registered" : "registered, " + registration},
    };
}

}  // namespace platform
