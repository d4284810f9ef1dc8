// Texts drawn whole inside their control. The phone's 8-point font fits the English texts of
// the layouts, but a translated text may need another line, and a message or button label up to
// its record's length (249 and 49 characters) more room than its box has: such a text is drawn
// in the largest smaller font in which all of its lines fit, rather than cut at the box's edge.
#pragma once

#include <QFont>
#include <QFontMetrics>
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

// A path shortened to width: the folders before the file name give way to an ellipsis one by
// one, the nearest the file name first, so that the file name stays whole, as in
// "\\windows\\...\\Chime Ring.wav". A text that fits, or that holds no backslash, comes back as
// it is.
QString FittedPath(const QFontMetrics& metrics, const QString& path, int width);

// One line of a list's box: the text in the font itself when it fits in width; else in the
// largest smaller font, down to three quarters of its size, that holds it (a path shortened in
// its folders at each size); where even that is too wide, at that smallest size with an
// ellipsis in it: in the middle of a path's file name, which keeps its extension, or at the end
// of any other text.
struct FittedLine {
    QString text;
    QFont font;
};
FittedLine FitLine(const QFont& font, const QString& text, int width);

}  // namespace ui
