// What the preview and history share on their command lines: a number of days, and the
// picture of the days, which mxbtimeline draws from the timeline's text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "device/CommandLine.h"
#include "platform/base/Result.h"

namespace mxbdevice {

// The furthest a preview looks ahead, and history back.
constexpr int kMostDays = 366;

// The value of the option (--days, --past): a number of days from 1 to kMostDays, fallback
// without the option. A wrong value is reported as a wrong command line and gives nullopt.
std::optional<int> DaysOption(const Invocation& invocation, const char* option, int fallback);

// Hands the timeline (PreviewTimeline's text) to mxbtimeline, which draws it as a PNG file.
platform::Status DrawTimelinePicture(const std::string& timeline,
                                     const std::filesystem::path& picture);

}  // namespace mxbdevice
