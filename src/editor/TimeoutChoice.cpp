/*
 * Keeps a check box and a list in step with one number of seconds. ShowTimeout goes from the
 * seconds to the controls; TimeoutBoxClicked and SelectedSeconds go back, leaving the storing to
 * their caller. List positions index choice.entries, so FillTimeoutList has to run first.
 */
#include "editor/TimeoutChoice.h"

namespace editor {

std::optional<int> PositionByMinutes(int seconds) {
    // Integer division drops the odd seconds: 150 gives 1, the entry of two minutes, and 59 gives
    // -1.
    return seconds / 60 - 1;
}

void FillTimeoutList(ui::PanelWindow& window, QWidget* list, const TimeoutChoice& choice) {
    for (const TimeoutEntry& entry : choice.entries)
        window.AddEntry(list, entry.text);
    window.SelectEntry(list, 0);
}

void ShowTimeout(ui::PanelWindow& window, QWidget* box, QWidget* list, const TimeoutChoice& choice,
                 int seconds) {
    window.SetChecked(box, seconds != 0);
    window.SetEnabled(list, seconds != 0);
    if (seconds == 0)
        window.SelectEntry(list, choice.offPosition);
    else if (const std::optional<int> position = choice.positionOf(seconds))
        window.SelectEntry(list, *position);
}

int TimeoutBoxClicked(ui::PanelWindow& window, QWidget* box, QWidget* list,
                      const TimeoutChoice& choice) {
    const bool on = window.IsChecked(box);
    window.SetEnabled(list, on);
    if (!on)
        return 0;
    window.SelectEntry(list, 0);
    // The entries must not be empty here, since front() needs a first one.
    return choice.entries.front().seconds;
}

std::optional<int> SelectedSeconds(const ui::PanelWindow& window, const QWidget* list,
                                   const TimeoutChoice& choice) {
    const int position = window.SelectedEntry(list);
    if (position < 0 || position >= static_cast<int>(choice.entries.size()))
        return std::nullopt;
    return choice.entries[static_cast<std::size_t>(position)].seconds;
}

}  // namespace editor
