// What a preview found, for a person: the table of the runs that switched or decided something,
// with their causes and effects, and the description of its timeline that mxbtimeline draws
// (one row per local day, the modes as bands, the appointments as marks). Times are the
// device's local times, in the zone and with the weekdays the program itself goes by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/OutputFormat.h"
#include "device/Preview.h"

namespace mxbdevice {

// The table in columns within width (see TextColumns.h), the lines before and after it wrapped
// to it too.
using ModeNameList = std::vector<std::string>;

// A mode by its name, by "mode N" where it has none.
std::string ModeNameText(const ModeNameList& modeNames, int mode);
// A switch's cause in words, the modes by their names.
std::string SwitchStepText(const ModeNameList& modeNames, const PreviewStep& step);
// " (late: due 07:30, the phone was off)" for a step that fell due before the run at ran (the
// phone was off, or the preview began later), else nothing.
std::string LateText(const PreviewStep& step, std::int64_t ran);

std::string PreviewTable(const Preview& preview, std::size_t width);
// The table's runs as records for scripts (tsv or json), every field whole.
void WritePreviewRecords(const Preview& preview, OutputFormat format);

// The input of mxbtimeline: title, mode, day, band, mark, switch and now records, one a line.
// A moment `now` within it is marked.
std::string PreviewTimeline(const Preview& preview, const std::string& title,
                            std::optional<std::int64_t> now = std::nullopt);

// "Mon 2026-12-21 07:30:05", with the zone's offset where the clocks pass that time twice.
std::string PreviewTime(std::int64_t ms);

}  // namespace mxbdevice
