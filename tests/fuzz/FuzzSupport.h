// What the fuzz targets share: the emulated device that some of them need, made once per run in
// a temporary folder and removed at the end, and the input's bytes as the texts the parsers take.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/storage/Device.h"

namespace fuzz {

// The device of this fuzz run; made anew (all its data dropped) when fresh is set, so that what
// the inputs wrote does not pile up.
inline platform::Device& TheDevice(bool fresh = false) {
    // A plain buffer, which outlives every destructor, for the removal at exit.
    static char base[4096] = "";
    if (!base[0]) {
        std::string pattern = (std::filesystem::temp_directory_path() / "mxbfuzz-XXXXXX").string();
        if (pattern.size() >= sizeof base || !mkdtemp(pattern.data()))
            std::abort();
        pattern.copy(base, pattern.size());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(base, ec);
        });
        fresh = true;
    }
    const std::filesystem::path folder = std::filesystem::path(base) / "device";
    if (fresh) {
        if (!platform::Device::Create(folder, {}, true))
            std::abort();
        platform::Device::Select(folder);
    }
    platform::Device* device = platform::Device::Current();
    if (!device)
        std::abort();
    return *device;
}

// Bytes taken as Latin-1 characters, which is all that a code page can give.
inline std::wstring Widen(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes)
        text += static_cast<wchar_t>(c);
    return text;
}

// Reads the input front to back: a byte or a piece up to the next NUL.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}
    std::uint8_t Byte() {
        if (rest_.empty())
            return 0;
        auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    std::string_view Piece() {
        std::size_t end = rest_.find('\0');
        std::string_view piece = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return piece;
    }
    std::string_view Rest() const { return rest_; }
    bool Empty() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

}  // namespace fuzz
