// Deleting a mode. The mode files stay numbered without gaps, so the files after the deleted
// one move down a number; every reference to a mode number moves with its mode: the global
// file's "DefaultMode", "SwitchMode" and "ModeCause" and the mode field of every "Calendar Rule"
// entry.
#pragma once

#include <optional>
#include <vector>

namespace switching {

// What closing the gaps in the numbering did: the numbers whose mode is gone and the files that
// moved down.
struct ModeRenumbering {
    struct Move {
        int from;
        int to;
    };
    std::vector<int> gone;
    std::vector<Move> moved;
    // The number that a reference to mode n holds now: nullopt when mode n is gone, n itself
    // when it did not move (also for a number that names no mode).
    std::optional<int> Follow(int n) const;
};

// Moves the mode files after each missing number down, in number order: with modes 1 to m and
// k missing, k + 1 to m become k to m - 1, and k is gone. A move never replaces a file; one the
// device refuses leaves that file at its number. A missing number after the last mode is no
// gap.
ModeRenumbering CloseModeNumberingGap();

// Brings every reference to a mode number to the number its mode has now. A "Calendar Rule"
// entry that leads to a mode that is gone is removed. When the current mode ("DefaultMode") is
// gone, the mode that took its number is current, or the last mode when none did; a
// "SwitchMode" naming a mode that is gone becomes "-1", so the end of the appointment leads
// back to the mode whose rule led away. The record of why the current mode is current
// ("ModeCause") follows too, and is emptied when the mode it made current is gone. Files that
// need no change are not written.
void FollowRenumbering(const ModeRenumbering& renumbering);

// Closes the gaps in the numbering and follows them: a Delete cut short between two of its
// renames (the process killed, the phone switched off) leaves a gap that nothing else closes.
// Tools and Manage do it when they start, before they show a mode.
void CloseModeNumberingGapsLeft();

// Deletes mode file n, closes the gap and follows it. False when the file could not be deleted
// (then nothing has changed).
bool DeleteMode(int mode);

}  // namespace switching
