/*
 * Shrinks a font one pixel at a time until the laid-out text fits its box, then draws with it.
 */
#include "ui/FittedText.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui {

namespace {

constexpr int kSmallestPixelSize = 4;

bool Fits(const QFont& font, const QRect& box, int flags, const QString& text) {
    // The box gives the width to wrap in, but a single long word can still stick out, so width is
    // checked as well as height.
    const QRect needed = QFontMetrics(font).boundingRect(box, flags, text);
    return needed.height() <= box.height() && needed.width() <= box.width();
}

}  // namespace

QFont FittedFont(const QFont& font, const QRect& box, int flags, const QString& text) {
    if (text.isEmpty() || Fits(font, box, flags, text))
        return font;
    QFont fitted = font;
    // A font set in points reports a pixel size of -1; its line height then starts the search.
    const int from = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    for (int size = from - 1; size >= kSmallestPixelSize; --size) {
        fitted.setPixelSize(size);
        if (Fits(fitted, box, flags, text))
            return fitted;
    }
    // Nothing fitted: the text gets the last size tried and may overflow.
    return fitted;
}

void DrawFittedText(QPainter& painter, const QRect& box, int flags, const QString& text,
                    int margin) {
    painter.save();
    painter.setFont(FittedFont(painter.font(), box.adjusted(0, margin, 0, -margin), flags, text));
    painter.drawText(box, flags, text);
    painter.restore();
}

}  // namespace ui
