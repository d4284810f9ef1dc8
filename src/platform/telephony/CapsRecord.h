// Telephony's capability records: a fixed part whose size the caller's API version decides,
// followed by variable data. The caller gives its room in dwTotalSize and learns from
// dwNeededSize what the whole answer takes, so it can ask again with a larger record.
#pragma once

#include <cstring>
#include <string>

#include "platform/base/Types.h"

namespace platform {

// Clears the fixed part, keeping the caller's room; false when not even that fits.
template <typename Record>
bool BeginCapsRecord(Record* record, DWORD fixed) {
    if (record->dwTotalSize < fixed)
        return false;
    const DWORD total = record->dwTotalSize;
    std::memset(record, 0, fixed);
    record->dwTotalSize = total;
    record->dwNeededSize = fixed;
    record->dwUsedSize = fixed;
    return true;
}

// The record's name, with its terminating zero, right after the fixed part. It is counted in
// the needed size always, and placed only when the room holds it whole.
template <typename Record>
void PlaceCapsName(Record* record, DWORD fixed, const std::wstring& name, DWORD& offset,
                   DWORD& size) {
    const DWORD bytes = static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR));
    record->dwNeededSize = fixed + bytes;
    if (record->dwTotalSize < record->dwNeededSize)
        return;
    offset = fixed;
    size = bytes;
    std::memcpy(reinterpret_cast<BYTE*>(record) + fixed, name.c_str(), bytes);
    record->dwUsedSize = record->dwNeededSize;
}

}  // namespace platform
