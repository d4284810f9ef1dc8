// A program's messages to a debugger. The emulated device keeps them in its journal, as a
// debugger attached to the phone would show them, so that whoever looks at a run can see why the
// program did what it did.
#pragma once

#include "platform/base/Types.h"

// Journaled as OutputDebugStringW "text"; a null text writes nothing.
void OutputDebugStringW(LPCWSTR text);
