// The phone radio and the SIM code sent when it comes on.
#pragma once

#include <string>

#include "platform/base/Types.h"

namespace apply {

// equipState: LINEEQUIPSTATE_FULL (5) or LINEEQUIPSTATE_MINIMUM (1). A radio already in that
// state is left alone and nothing is sent; switched to the full state it gets the SIM code
// (sent even when empty, but never a code the SIM refused before: see RefusedSimCodes.h) and
// registers on the network automatically.
//
// 0 when done; otherwise the telephony error (LINEERR_) or the SIM service's error (an
// HRESULT), and the radio stays as it was, except after a wrong code: the radio is on then, the
// SIM still waits for its code and the error is SIM_E_INCORRECTPASSWORD, also for a code kept
// back. The code never leaves this call.
LONG ApplyRadioState(DWORD equipState, const std::wstring& simCode);

}  // namespace apply
