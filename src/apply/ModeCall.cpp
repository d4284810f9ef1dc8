#include "apply/ModeCall.h"

#include "platform/telephony/Calls.h"

namespace apply {

int PlaceModeCall(const std::wstring& number) {
    if (number.empty())
        return 0;
    PHONEMAKECALLINFO call{};
    call.cbSize = sizeof call;
    call.dwFlags = PMCF_DEFAULT;
    call.pszDestAddress = number.c_str();
    return PhoneMakeCall(&call) == 0 ? 1 : 0;
}

}  // namespace apply
