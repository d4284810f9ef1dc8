// Feeds arbitrary bytes to the preview's reader of the steps a scheduled run tells the debugger
// (the arguments of an OutputDebugStringW journal line, as the copy's journal holds them), and
// what it takes to the report and the picture's text made from it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "device/Preview.h"
#include "device/PreviewReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::JournalLine line;
    line.operation = "OutputDebugStringW";
    line.arguments.assign(reinterpret_cast<const char*>(data), size);
    std::optional<mxbdevice::PreviewStep> read = mxbdevice::JournalSwitchStep(line);
    if (!read)
        return 0;
    const mxbdevice::PreviewStep& step = *read;
    // A week from Monday 2026-12-21 00:00 UTC, as a preview looks at; the copy's journal may
    // tell of a step at any moment.
    mxbdevice::Preview preview;
    preview.from = 1798156800000;
    preview.until = preview.from + 7 * 24 * 3600 * 1000LL;
    preview.initialMode = step.current;
    preview.modeNames = {"Mute", "Quiet", "Normal", "Loud", "Soft", "", ""};
    preview.runs.push_back({step.ms, step.current, step.current, {step}, {}});
    preview.started = 1;
    (void)mxbdevice::PreviewTable(preview, 100);
    (void)mxbdevice::PreviewTimeline(preview, "fuzz");
    return 0;
}
