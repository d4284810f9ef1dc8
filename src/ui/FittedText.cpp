/*
 * Finds a font, and for single lines also a shortened text, that fits a given space.
 * DrawFittedText relies on FittedFont, which measures the laid-out text against a box's width and
 * height; FitLine looks at width alone and calls FittedPath at each size for texts with a
 * backslash. Both searches go down one pixel at a time, so the first size that fits is the
 * largest.
 */
#include "ui/FittedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace ui {

namespace {

constexpr int kSmallestPixelSize = 4;
constexpr QChar kEllipsis(0x2026);

bool Fits(const QFont& font, const QRect& box, int flags, const QString& text) {
    const QRect needed = QFontMetrics(font).boundingRect(box, flags, text);
    // Width is checked too, because wrapping cannot narrow a single word that is wider than the
    // box.
    return needed.height() <= box.height() && needed.width() <= box.width();
}

}  // namespace

QFont FittedFont(const QFont& font, const QRect& box, int flags, const QString& text) {
    if (text.isEmpty() || Fits(font, box, flags, text))
        return font;
    QFont fitted = font;
    // pixelSize is -1 for a font set in points; the line height then serves as the starting size.
    const int from = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    for (int size = from - 1; size >= kSmallestPixelSize; --size) {
        fitted.setPixelSize(size);
        if (Fits(fitted, box, flags, text))
            return fitted;
    }
    // Nothing fitted: the text comes back at the smallest size tried and may still overflow.
    return fitted;
}

QString FittedPath(const QFontMetrics& metrics, const QString& path, int width) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    const qsizetype cut = path.lastIndexOf(u'\\');
    if (fits(path) || cut < 0)
        return path;
    // The file part keeps its leading backslash. "\windows\sounds\a.wav" splits into "", "windows"
    // and "sounds", giving "\windows\…\a.wav", then "\…\a.wav", and at last "…\a.wav", which may
    // still be too wide.
    const QString file = path.mid(cut);
    const QStringList folders = path.left(cut).split(u'\\');
    for (qsizetype kept = folders.size() - 1; kept > 0; --kept) {
        const QString shortened = folders.mid(0, kept).join(u'\\') + u'\\' + kEllipsis + file;
        if (fits(shortened))
            return shortened;
    }
    return kEllipsis + file;
}

FittedLine FitLine(const QFont& font, const QString& text, int width) {
    const bool path = text.contains(u'\\');
    const int from = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    // Integer division rounds down: from 13 the search stops at 9.
    const int smallest = std::max(kSmallestPixelSize, from * 3 / 4);
    FittedLine line{text, font};
    for (int size = from; size >= smallest; --size) {
        // The first pass leaves the font untouched, so a point-sized one that fits is returned as
        // it came.
        if (size != from)
            line.font.setPixelSize(size);
        const QFontMetrics metrics(line.font);
        line.text = path ? FittedPath(metrics, text, width) : text;
        if (metrics.horizontalAdvance(line.text) <= width)
            return line;
    }
    line.text = QFontMetrics(line.font).elidedText(line.text,
                                                   path ? Qt::ElideMiddle : Qt::ElideRight, width);
    return line;
}

void DrawFittedText(QPainter& painter, const QRect& box, int flags, const QString& text,
                    int margin) {
    painter.save();
    // The margin narrows only the box used for measuring; drawing takes the full box, which leaves
    // the spare pixels around the text.
    painter.setFont(FittedFont(painter.font(), box.adjusted(0, margin, 0, -margin), flags, text));
    painter.drawText(box, flags, text);
    painter.restore();
}

}  // namespace ui
