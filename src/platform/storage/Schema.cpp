/*
 * Holds one SQL script that makes the tables of device.db and puts in the first line and phone
 * device. IF NOT EXISTS and INSERT OR IGNORE let the script run again on a filled database and
 * leave its tables and rows as they are. For the same reason a column added to a statement here
 * does not reach a table that already exists. The text is many statements, so it needs a call that
 * runs a whole script: preparing it as a single statement would take only the first.
 */
#include "platform/storage/Schema.h"

namespace platform {

// reg_values.key holds a reg_keys id without a foreign key, so removing a key leaves its values
// behind unless they are deleted too. AUTOINCREMENT matters for calls because hanging up empties
// that table: without it the next call would get id 1 again, and call handles are made from the
// id. The first window gets id 1 and so handle 8. The seeded media_modes 20 is 16 + 4, and the 4
// is the interactive voice bit by which call events choose their monitors.
const char* const kDeviceSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS state(name TEXT PRIMARY KEY, value TEXT NOT NULL);
-- The journal is trimmed from its oldest end only, so its newest line stays and a new line's seq
-- (the largest plus one) is never one a line had before, without AUTOINCREMENT's second write.
CREATE TABLE IF NOT EXISTS journal(
    seq INTEGER PRIMARY KEY,
    time TEXT NOT NULL, pid INTEGER NOT NULL, op TEXT NOT NULL, args TEXT NOT NULL);

-- Registry: keys in creation order (id), names kept as first written, compared folded.
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    root INTEGER NOT NULL, parent INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,
    UNIQUE(root, parent, folded));
CREATE TABLE IF NOT EXISTS reg_values(
    key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,
    type INTEGER NOT NULL, data BLOB NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY(key, folded));

-- Pending start registrations: at most one per program path.
CREATE TABLE IF NOT EXISTS schedule(folded TEXT PRIMARY KEY, path TEXT NOT NULL, time TEXT NOT NULL);

-- Windows of the device's live processes. A window's handle is (id + 1) * 4, so handles are
-- multiples of 4, never reused, and 4 itself stays free for the desktop. parent is the parent's
-- id, 0 for a top-level window (a child of the desktop). z only grows: creation and
-- SetForegroundWindow give a window the next value, and the highest z among siblings is on top.
-- pid_start is the owner's start time, so a window is never taken for one of a later process
-- that got the same pid. claimed marks a title taken with SetWindowTextUniqueW.
CREATE TABLE IF NOT EXISTS windows(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pid INTEGER NOT NULL, pid_start INTEGER NOT NULL,
    class TEXT NOT NULL, title TEXT NOT NULL, parent INTEGER NOT NULL,
    visible INTEGER NOT NULL, claimed INTEGER NOT NULL DEFAULT 0,
    left INTEGER NOT NULL, top INTEGER NOT NULL, right INTEGER NOT NULL, bottom INTEGER NOT NULL,
    z INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS windows_siblings ON windows(parent, z);
CREATE INDEX IF NOT EXISTS windows_owner ON windows(pid, pid_start);

-- Named events: every process that creates a name reaches the same event; signals counts its
-- sets and pulses.
CREATE TABLE IF NOT EXISTS events(
    name TEXT PRIMARY KEY, manual INTEGER NOT NULL, signalled INTEGER NOT NULL, signals INTEGER NOT NULL);

-- Telephony: the line and phone devices, numbered from 0; the processes that opened a line with
-- monitor rights (line is their HLINE, instance their callback instance, pid_start tells the
-- process from a later one with its pid); the calls under way.
CREATE TABLE IF NOT EXISTS line_devices(id INTEGER PRIMARY KEY, name TEXT NOT NULL, media_modes INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_devices(
    id INTEGER PRIMARY KEY, name TEXT NOT NULL, ext_version INTEGER NOT NULL, handset_volume INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS line_monitors(
    pid INTEGER NOT NULL, pid_start INTEGER NOT NULL, line INTEGER NOT NULL, device INTEGER NOT NULL,
    instance INTEGER NOT NULL, PRIMARY KEY(pid, line));
CREATE TABLE IF NOT EXISTS calls(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT NOT NULL, incoming INTEGER NOT NULL, state INTEGER NOT NULL, started TEXT NOT NULL);
-- A phone of this generation: one cellular line for voice and data, and its handset at the
-- in-call volume that the standard registry holds (0xCCCC).
INSERT OR IGNORE INTO line_devices(id, name, media_modes) VALUES(0, 'Cellular Line', 20);
INSERT OR IGNORE INTO phone_devices(id, name, ext_version, handset_volume) VALUES(0, 'Cellular Phone', 65536, 52428);
)sql";

}  // namespace platform
