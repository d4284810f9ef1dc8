/*
 * Holds the SQL that Device::Create runs to lay out the database of a new device.
 */
#include "platform/Schema.h"

namespace platform {

// IF NOT EXISTS makes a second run harmless to existing rows, but it also means that a changed
// column here does not reach a table that already exists. The primary keys on name carry the
// upserts of settings and state.
const char* const kDeviceSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS state(name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS journal(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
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
)sql";

}  // namespace platform
