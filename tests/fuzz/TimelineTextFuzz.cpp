// Feeds arbitrary bytes to mxbtimeline's reader as the text mxbdevice preview hands it, and
// checks what it accepts against what its header promises the drawing: every row and mode a
// line names is there, and every span lies within its day.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "timeline/TimelineText.h"

namespace {

void Check(bool promise) {
    if (!promise)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = timeline::ReadTimeline(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto* parsed = std::get_if<timeline::Timeline>(&read);
    if (!parsed)
        return 0;
    const int rows = static_cast<int>(parsed->days.size());
    Check(rows <= timeline::kMostRows);
    for (const timeline::Mode& mode : parsed->modes)
        Check(mode.number >= 1 && mode.number <= timeline::kMostModes);
    for (const timeline::Band& band : parsed->bands)
        Check(band.row >= 0 && band.row < rows && band.from >= 0 && band.from < band.to &&
              band.to <= timeline::kMinutesPerDay && band.mode >= 0 &&
              band.mode <= timeline::kMostModes);
    for (const timeline::Mark& mark : parsed->marks)
        Check(mark.row >= 0 && mark.row < rows && mark.from >= 0 && mark.from <= mark.to &&
              mark.to <= timeline::kMinutesPerDay);
    for (const timeline::Switch& change : parsed->switches)
        Check(change.row >= 0 && change.row < rows && change.minute >= 0 &&
              change.minute < timeline::kMinutesPerDay && change.mode >= 0 &&
              change.mode <= timeline::kMostModes);
    return 0;
}
