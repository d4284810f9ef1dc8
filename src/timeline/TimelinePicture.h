// The picture of a timeline (see TimelineText.h for what it shows): where its parts lie, its
// colours, and the PNG file mxbtimeline writes.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include "timeline/TimelineText.h"

namespace timeline {

// The colour of mode 1..7's bands; mode 0, not known, is a mid grey.
QColor ModeColour(int mode);
// The day's track where no band lies.
QColor TrackColour();
// The line of the present moment.
QColor NowColour();

// The face of every text in the picture, at a size in pixels: DejaVu Sans, and for the scripts it
// does not cover the fonts of wide coverage that scripts/setup installs, through Qt's fallback.
QFont TextFont(int pixels, bool bold = false);

// Where things lie in the picture of a timeline, in pixels at scale 1 (a picture at scale 2 has
// every length doubled).
class Layout {
  public:
    explicit Layout(const Timeline& timeline);
    int Width() const;
    int Height() const;
    // The row's band, from minute 0 to 1440.
    QRect BandRect(int row) const;
    // The left edge of the minute's column in the bands.
    int MinuteX(int minute) const;
    // Rows beyond a month are drawn compact, so a year's picture stays of a size a viewer
    // opens: no summaries above the appointments, shorter bands.
    bool Compact() const { return compact_; }
    int RowTop(int row) const;
    int RowHeight() const;
    int RowsTop() const;
    int LegendLeft() const;

  private:
    int rows_;
    bool compact_;
    int legendHeight_;
};

// The picture at scale 1 (96 dpi) or 2 (192 dpi).
QImage DrawTimeline(const Timeline& timeline, int scale);

// Writes the picture as a PNG file: beside it first, then renamed over it, so a failure leaves
// no part of a picture. Gives an empty string or what went wrong.
QString WritePng(const QImage& picture, const QString& path);

}  // namespace timeline
