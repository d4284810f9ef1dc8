#include "apply/RadioApply.h"

#include "core/RefusedSimCodes.h"
#include "platform/process/DebugOutput.h"
#include "platform/telephony/Sim.h"
#include "platform/telephony/Telephony.h"

namespace apply {

using namespace core;

namespace {

constexpr DWORD kLowestLineVersion = 0x00010004;
constexpr DWORD kHighestLineVersion = 0x00020000;

void IgnoreLineEvents(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

// Line device 0, the cellular line, opened as its owner for the one task; the line is closed
// before the registration that opened it.
struct CellularLine {
    platform::UniqueLineApp app;
    platform::UniqueLine line;

    LONG Open() {
        DWORD devices = 0;
        if (LONG rc = lineInitialize(app.Put(), nullptr, IgnoreLineEvents, L"MXBTools", &devices)) {
            app.Detach();
            return rc;
        }
        DWORD version = 0;
        LINEEXTENSIONID extension{};
        if (LONG rc = lineNegotiateAPIVersion(app.Get(), 0, kLowestLineVersion, kHighestLineVersion,
                                              &version, &extension))
            return rc;
        if (LONG rc = lineOpen(app.Get(), 0, line.Put(), version, 0, 0, LINECALLPRIVILEGE_OWNER,
                               LINEMEDIAMODE_INTERACTIVEVOICE, nullptr)) {
            line.Detach();
            return rc;
        }
        return 0;
    }
};

// Gives the SIM the code, unless the card refused that code before: the card would count it as
// one more wrong attempt, and three block it. Both the refusal and each code kept back are told,
// so that whoever looks at the journal learns why the phone stays locked.
HRESULT SendSimCode(HSIM sim, const std::wstring& code) {
    if (IsRefusedSimCode(code)) {
        OutputDebugStringW(
            L"SIM code not sent: the SIM refused it before; it is sent again once "
            L"the mode holds another code");
        return SIM_E_INCORRECTPASSWORD;
    }
    HRESULT unlocked = SimUnlockPhone(sim, code.c_str(), L"");
    if (unlocked == SIM_E_INCORRECTPASSWORD && RecordRefusedSimCode(code).ok())
        OutputDebugStringW(
            L"SIM code refused by the SIM: it is not sent again until the mode "
            L"holds another code");
    return unlocked;
}

}  // namespace

LONG ApplyRadioState(DWORD equipState, const std::wstring& simCode) {
    CellularLine cellular;
    if (LONG rc = cellular.Open())
        return rc;
    DWORD current = 0;
    DWORD radioSupport = 0;
    // A state that cannot be read cannot be compared: the radio is left as it is.
    if (LONG rc = lineGetEquipmentState(cellular.line.Get(), &current, &radioSupport))
        return rc;
    platform::UniqueSim sim;
    if (HRESULT hr = SimInitialize(SIM_INIT_NONE, nullptr, 0, sim.Put())) {
        sim.Detach();
        return hr;
    }
    if (current == equipState)
        return 0;
    // A radio that did not change must not be given the code: a SIM counts every code it sees.
    if (LONG rc = lineSetEquipmentState(cellular.line.Get(), equipState))
        return rc;
    if (equipState != LINEEQUIPSTATE_FULL)
        return 0;
    HRESULT unlocked = SendSimCode(sim.Get(), simCode);
    lineRegister(cellular.line.Get(), LINEREGMODE_AUTOMATIC, nullptr, LINEOPFORMAT_NONE);
    return unlocked;
}

}  // namespace apply
