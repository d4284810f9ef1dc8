#include "platform/storage/Schema.h"

namespace platform {

const char* const kDeviceSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS state(name TEXT PRIMARY KEY, value TEXT NOT NULL);
-- The journal is trimmed from its oldest end only, so its newest line stays and a new line's seq
-- (the largest plus one) is never one a line had before, without AUTOINCREMENT's second write.
CREATE TABLE IF NOT EXISTS journal(
    seq INTEGER PRIMARY KEY,
    time TEXT NOT NULL, pid INTEGER NOT NULL, op TEXT NOT NULL, args TEXT NOT NULL);
)sql";

}  // namespace platform
