// Text laid out in a terminal's columns: how many columns a UTF-8 text takes (wide East Asian
// characters two, combining marks none), a text wrapped to a width at its blanks (a word longer
// than the width cut where the width ends, so that nothing of it is lost), and tables of such
// texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mxbdevice {

std::size_t DisplayWidth(std::string_view text);

// The lines of the text, none wider than width (at least 1) and none ending in a blank; the items
// of a list ("a, b, c") are kept whole on a line where they fit.
std::vector<std::string> WrapToWidth(std::string_view text, std::size_t width);

// Rows of cells in columns two blanks apart, within width where it can be: the first
// fixedColumns keep their widest cell's width, the others share what remains, each cell wrapped
// onto as many lines as it needs. No line ends in a blank.
std::string LayOutTable(const std::vector<std::vector<std::string>>& rows, std::size_t fixedColumns,
                        std::size_t width);

// The width a listing for people fits: the terminal's on standard output, COLUMNS where that is
// set, else 100.
std::size_t OutputWidth();

}  // namespace mxbdevice
