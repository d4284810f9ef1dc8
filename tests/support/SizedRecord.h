// A telephony record of variable size (LINEDEVCAPS, PHONECAPS) that tells the service it has
// `total` bytes, in a buffer with guard bytes behind them: a service that writes past the size it
// was given changes the byte at `total`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace mxbtest {

template <class Record>
class SizedRecord {
  public:
    static constexpr unsigned char kGuard = 0xEE;

    explicit SizedRecord(DWORD total)
        : bytes_(std::max<std::size_t>(std::size_t{total} + 1, sizeof(Record)), kGuard),
          total_(total) {
        Get()->dwTotalSize = total;
    }

    Record* Get() { return reinterpret_cast<Record*>(bytes_.data()); }
    Record* operator->() { return Get(); }
    // The first byte after the size the service was told.
    unsigned char ByteAfter() const { return bytes_[total_]; }
    // The NUL-ended text the record holds at a byte offset.
    std::wstring TextAt(DWORD offset) const {
        return reinterpret_cast<const wchar_t*>(bytes_.data() + offset);
    }

  private:
    std::vector<unsigned char> bytes_;
    DWORD total_;
};

}  // namespace mxbtest
