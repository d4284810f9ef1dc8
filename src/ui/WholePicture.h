// Whether a picture file holds all of its picture. The image readers decode what they can of a
// file that was cut short: a BMP's missing rows come from memory never written, a JPEG's from
// grey. Such a file is no picture: the loader gives nothing and the caller tries its next file.
#pragma once

#include <string_view>

namespace ui {

// BMP: the pixel rows the header describes fit in the file. JPEG: its segments and scans run on
// to the end-of-image marker. Other formats (PNG, GIF) are left to their readers, which refuse
// a cut-short file themselves; so are texts that are no known format.
bool IsWholePicture(std::string_view bytes);

}  // namespace ui
