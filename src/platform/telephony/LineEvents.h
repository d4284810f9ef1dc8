// The frame that carries one line event from the process that raised a call to a process that
// monitors the line: the six values of the monitor's line callback, and the line they are for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/telephony/Telephony.h"

namespace platform {

struct LineEventFrame {
    std::uint64_t line = 0;  // the monitor's HLINE, as the device registered it
    DWORD device = 0;        // hDevice of the callback: the line's or the call's handle
    DWORD message = 0;
    std::uint64_t instance = 0;
    std::uint64_t param1 = 0;
    std::uint64_t param2 = 0;
    std::uint64_t param3 = 0;
};

std::string EncodeLineEvent(const LineEventFrame& frame);
std::optional<LineEventFrame> DecodeLineEvent(const std::string& payload);

// The handle by which every process knows a call of the device.
DWORD CallHandleValue(std::int64_t callId);

}  // namespace platform
