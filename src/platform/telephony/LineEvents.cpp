/*
 * Writes a line event as seven space-separated numbers and reads it back.
 */
#include "platform/telephony/LineEvents.h"

#include <sstream>

namespace platform {

std::string EncodeLineEvent(const LineEventFrame& f) {
    std::ostringstream out;
    out << f.line << ' ' << f.device << ' ' << f.message << ' ' << f.instance << ' ' << f.param1
        << ' ' << f.param2 << ' ' << f.param3;
    return out.str();
}

std::optional<LineEventFrame> DecodeLineEvent(const std::string& payload) {
    std::istringstream in(payload);
    LineEventFrame f;
    if (!(in >> f.line >> f.device >> f.message >> f.instance >> f.param1 >> f.param2 >> f.param3))
        return std::nullopt;
    in >> std::ws;
    // Text left after the seventh number makes the whole payload invalid.
    if (!in.eof())
        return std::nullopt;
    return f;
}

DWORD CallHandleValue(std::int64_t callId) {
    // Bit 30 keeps the handle nonzero: call 5 becomes 0x40000005.
    return 0x40000000u | static_cast<DWORD>(callId & 0x3FFFFFFF);
}

}  // namespace platform
