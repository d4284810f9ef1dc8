#include "core/Moments.h"

#include "platform/base/Text.h"
#include "platform/clock/Clock.h"

namespace core {

ULONGLONG NowMoment() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME fileTime{};
    SystemTimeToFileTime(&now, &fileTime);
    return platform::FileTimeValue(fileTime);
}

std::wstring MomentValue(ULONGLONG moment) {
    SYSTEMTIME utc = platform::UtcTimeFromMs(platform::MsFromFileTime(moment));
    return platform::FromUtf8(platform::FormatLocalTime(utc)) + L"Z";
}

std::optional<ULONGLONG> ParseMomentValue(std::wstring_view text) {
    if (text.empty() || text.back() != L'Z')
        return std::nullopt;
    auto utc = platform::ParseLocalTime(platform::ToUtf8(text.substr(0, text.size() - 1)));
    FILETIME fileTime{};
    if (!utc || !SystemTimeToFileTime(&*utc, &fileTime))
        return std::nullopt;
    return platform::FileTimeValue(fileTime);
}

}  // namespace core
