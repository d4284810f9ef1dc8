// A time-out of the backlight and power pages: a check box that turns it on or off and a list of
// its lengths. The mode stores the time-out in seconds, 0 for off.
#pragma once

#include <optional>
#include <span>

#include "ui/PanelWindow.h"

namespace editor {

struct TimeoutEntry {
    const wchar_t* text;  // untranslated
    int seconds;
};

struct TimeoutChoice {
    std::span<const TimeoutEntry> entries;
    // The entry the list shows, disabled, while the time-out is off.
    int offPosition;
    // The entry that shows a stored time-out that is on: a position (none when it is no
    // position of the list), or nullopt to keep the one shown before.
    std::optional<int> (*positionOf)(int seconds);
};

// The rule of the lists whose entries are 1, 2, 3 ... minutes: the whole minutes of the
// seconds, less one; anything shorter than a minute or longer than the list selects nothing.
std::optional<int> PositionByMinutes(int seconds);

// At build: the entries, the first one selected.
void FillTimeoutList(ui::PanelWindow& window, QWidget* list, const TimeoutChoice& choice);
// From the stored seconds: the box checked and the list enabled unless they are 0.
void ShowTimeout(ui::PanelWindow& window, QWidget* box, QWidget* list, const TimeoutChoice& choice,
                 int seconds);
// The box's click: checked, the list is enabled with its first entry, whose seconds are to be
// stored; unchecked, the list is disabled and 0 is to be stored.
int TimeoutBoxClicked(ui::PanelWindow& window, QWidget* box, QWidget* list,
                      const TimeoutChoice& choice);
// The seconds of the list's selected entry; nullopt when none is selected.
std::optional<int> SelectedSeconds(const ui::PanelWindow& window, const QWidget* list,
                                   const TimeoutChoice& choice);

}  // namespace editor
