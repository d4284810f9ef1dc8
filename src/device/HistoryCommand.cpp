// history: the switches the phone made in the past days, why and what each did, from the
// device's own records, in the preview's table and picture.
#include <cstdio>
#include <string>

#include "device/Commands.h"
#include "device/History.h"
#include "device/OutputFormat.h"
#include "device/PreviewReport.h"
#include "device/TextColumns.h"
#include "device/TimelineOptions.h"
#include "platform/storage/DeviceTime.h"

namespace mxbdevice {

int RunHistory(const Invocation& in) {
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    std::optional<int> days = DaysOption(in, "--days", 7);
    if (!days)
        return kExitUsage;
    if (!OpenDevice())
        return kExitFailed;
    std::int64_t now = platform::DeviceNowMs();
    Preview history = HistoryFromJournal(LocalDaysLater(now, -*days), now);
    if (*format == OutputFormat::kPeople)
        std::fputs(PreviewTable(history, OutputWidth()).c_str(), stdout);
    else
        WritePreviewRecords(history, *format);
    std::fflush(stdout);
    if (std::optional<std::string> picture = in.Value("--picture")) {
        std::string title =
            std::to_string(*days) + (*days == 1 ? " day" : " days") + " to " + PreviewTime(now);
        if (platform::Status drawn =
                DrawTimelinePicture(PreviewTimeline(history, title, now), *picture);
            !drawn)
            return Fail(drawn.message());
    }
    return kExitOk;
}

}  // namespace mxbdevice
