// What the other telephony services need of this process's open lines.
#pragma once

#include "platform/telephony/Telephony.h"

namespace platform {

bool IsOpenLine(HLINE line);

}  // namespace platform
