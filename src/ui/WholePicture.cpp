#include "ui/WholePicture.h"

#include <cstdint>
#include <cstdlib>

namespace ui {

namespace {

std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

bool WholeBmp(std::string_view bytes) {
    constexpr std::size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader + 12)
        return false;
    const std::uint64_t pixelsAt = Little(bytes, 10, 4);
    const std::uint32_t headerSize = Little(bytes, kFileHeader, 4);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {  // the old core header: 16-bit sizes
        width = Little(bytes, kFileHeader + 4, 2);
        height = Little(bytes, kFileHeader + 6, 2);
        bits = Little(bytes, kFileHeader + 10, 2);
    } else {
        if (headerSize < 40 || bytes.size() < kFileHeader + 40)
            return false;
        width = static_cast<std::int32_t>(Little(bytes, kFileHeader + 4, 4));
        height = static_cast<std::int32_t>(Little(bytes, kFileHeader + 8, 4));
        bits = Little(bytes, kFileHeader + 14, 2);
        compression = Little(bytes, kFileHeader + 16, 4);
        imageSize = Little(bytes, kFileHeader + 20, 4);
    }
    constexpr std::uint32_t kRle8 = 1, kRle4 = 2;
    std::uint64_t pixelBytes;
    if (compression == kRle8 || compression == kRle4) {
        // Run-length rows have no fixed size; the header gives the whole.
        pixelBytes = imageSize;
    } else {
        const std::uint64_t rowBytes =
            (static_cast<std::uint64_t>(std::llabs(width)) * bits + 31) / 32 * 4;
        pixelBytes = rowBytes * static_cast<std::uint64_t>(std::llabs(height));
    }
    return pixelsAt + pixelBytes <= bytes.size();
}

// The markers of a JPEG file, from the start-of-image to the end-of-image marker: segments
// carry their length, and a scan's entropy-coded data runs to the next marker that is neither
// a stuffed 0xFF byte nor a restart marker.
bool WholeJpeg(std::string_view bytes) {
    std::size_t at = 2;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (;;) {
        while (at < bytes.size() && byte(at) != 0xFF)
            ++at;  // entropy-coded data of the scan before
        while (at < bytes.size() && byte(at) == 0xFF)
            ++at;  // fill bytes
        if (at >= bytes.size())
            return false;
        const unsigned char marker = byte(at++);
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;  // inside a scan, or a marker without a length
        if (at + 2 > bytes.size())
            return false;
        const std::size_t length = (static_cast<std::size_t>(byte(at)) << 8) | byte(at + 1);
        if (length < 2 || at + length > bytes.size())
            return false;
        at += length;
    }
}

}  // namespace

bool IsWholePicture(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return WholeBmp(bytes);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3))
        return WholeJpeg(bytes);
    return true;
}

}  // namespace ui
