// Texts drawn whole inside their control. The phone's 8-point font fits the English texts of
// the layouts, but a translated text may need another line, and a message or button label up to
// its record's length (249 and 49 characters) more room than its box has: such a text is drawn
// in the largest smaller font in which all of its lines fit, rather than cut at the box's edge.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace ui {

// The font in which text, laid out with the Qt::AlignmentFlag and Qt::TextFlag flags, fits in
// box: font itself when the text fits, else the largest smaller pixel size that does (at least
// a few pixels, below which nothing is readable anyway).
QFont FittedFont(const QFont& font, const QRect& box, int flags, const QString& text);

// Draws text in box with the painter's pen, in the font fitted to the box less margin pixels at
// its top and bottom: room for the accents of a first line and the descenders of a last one.
void DrawFittedText(QPainter& painter, const QRect& box, int flags, const QString& text,
                    int margin = 0);

}  // namespace ui
