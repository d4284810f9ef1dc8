#include "device/TextColumns.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/base/Text.h"

namespace mxbdevice {

namespace {

constexpr std::size_t kWidthWhenNoTerminal = 100;

struct Range {
    char32_t first, last;
};

// Characters that take no column of their own: combining marks, joiners, variation selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
};

// Characters a terminal draws two columns wide: the East Asian wide and full-width ones and
// the emoji pictographs.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool In(char32_t c, const Range (&ranges)[N]) {
    for (const Range& range : ranges)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

std::size_t CharWidth(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || In(c, kZeroWidth))
        return 0;
    return In(c, kWide) ? 2 : 1;
}

// The code point at text[at] and the length of its UTF-8 sequence; a byte that begins no valid
// sequence stands for itself, one column wide, as a terminal shows a replacement.
char32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    length = lead < 0x80         ? 1
             : lead >> 5 == 0x6  ? 2
             : lead >> 4 == 0xE  ? 3
             : lead >> 3 == 0x1E ? 4
                                 : 0;
    if (length == 0 || at + length > text.size()) {
        length = 1;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return c;
}

// Cuts a word wider than width into pieces that fit, at character boundaries.
void CutWord(std::string_view word, std::size_t width, std::vector<std::string>& lines) {
    std::string piece;
    std::size_t used = 0;
    for (std::size_t at = 0; at < word.size();) {
        std::size_t length = 0;
        std::size_t columns = CharWidth(Decode(word, at, length));
        if (used + columns > width && !piece.empty()) {
            lines.push_back(piece);
            piece.clear();
            used = 0;
        }
        piece.append(word.substr(at, length));
        used += columns;
        at += length;
    }
    if (!piece.empty())
        lines.push_back(piece);
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        columns += CharWidth(Decode(text, at, length));
        at += length;
    }
    return columns;
}

using platform::SplitText;

std::vector<std::string> WrapToWidth(std::string_view text, std::size_t width) {
    width = width ? width : 1;
    std::vector<std::string> lines;
    std::string line;
    std::size_t used = 0;
    auto place = [&](std::string_view piece) {
        std::size_t columns = DisplayWidth(piece);
        if (!line.empty() && used + 1 + columns <= width) {
            line += " ";
            line += piece;
            used += 1 + columns;
            return true;
        }
        if (line.empty() && columns <= width) {
            line = piece;
            used = columns;
            return true;
        }
        return false;
    };
    auto endLine = [&] {
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        used = 0;
    };
    // A list's items ("a, b, c") stay whole on a line where they fit; an item too long for a line
    // of its own is wrapped at its blanks, a word too long at the width.
    for (std::string_view item : SplitText(text, ',')) {
        if (item.data() + item.size() != text.data() + text.size())
            item = std::string_view(item.data(), item.size() + 1);  // with its comma
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        if (item.empty() || place(item))
            continue;
        endLine();
        if (place(item))
            continue;
        for (std::string_view word : SplitText(item, ' ')) {
            if (word.empty() || place(word))
                continue;
            endLine();
            if (place(word))
                continue;
            CutWord(word, width, lines);
            line = lines.back();
            lines.pop_back();
            used = DisplayWidth(line);
        }
    }
    endLine();
    if (lines.empty())
        lines.push_back("");
    return lines;
}

std::string LayOutTable(const std::vector<std::vector<std::string>>& rows, std::size_t fixedColumns,
                        std::size_t width) {
    // A wrapped column keeps at least this much, however narrow the output.
    constexpr std::size_t kNarrowest = 12;
    constexpr std::size_t kGap = 2;
    std::size_t count = 0;
    for (const auto& row : rows)
        count = std::max(count, row.size());
    std::vector<std::size_t> widths(count, 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    std::size_t used = count ? kGap * (count - 1) : 0;
    for (std::size_t i = 0; i < count && i < fixedColumns; ++i)
        used += widths[i];
    // The wrapped columns share what remains, the narrowest first: a column that needs less
    // than its share leaves the rest to the others.
    std::vector<std::size_t> order;
    for (std::size_t i = fixedColumns; i < count; ++i)
        order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return widths[a] < widths[b]; });
    std::size_t remaining = width > used ? width - used : 0;
    for (std::size_t n = 0; n < order.size(); ++n) {
        std::size_t share = remaining / (order.size() - n);
        std::size_t& column = widths[order[n]];
        column = std::min(column, std::max(share, std::min(column, kNarrowest)));
        remaining = remaining > column ? remaining - column : 0;
    }

    std::string out;
    for (const auto& row : rows) {
        std::vector<std::vector<std::string>> cells;
        std::size_t lines = 1;
        for (std::size_t i = 0; i < row.size(); ++i) {
            cells.push_back(i < fixedColumns ? std::vector<std::string>{row[i]}
                                             : WrapToWidth(row[i], widths[i]));
            lines = std::max(lines, cells.back().size());
        }
        for (std::size_t line = 0; line < lines; ++line) {
            std::string text;
            std::size_t column = 0;  // where the text ends, in columns
            std::size_t start = 0;   // where the cell begins
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (line < cells[i].size() && !cells[i][line].empty()) {
                    text.append(start - column, ' ');
                    text += cells[i][line];
                    column = start + DisplayWidth(cells[i][line]);
                }
                start += widths[i] + kGap;
            }
            out += text + "\n";
        }
    }
    return out;
}

std::size_t OutputWidth() {
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        long value = std::strtol(columns, &end, 10);
        if (*columns && *end == '\0' && value > 0 && value < 10000)
            return static_cast<std::size_t>(value);
    }
    return kWidthWhenNoTerminal;
}

}  // namespace mxbdevice
