#include "timeline/TimelinePicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace timeline {

namespace {

// Lengths in pixels at scale 1.
constexpr int kMargin = 16;
constexpr int kTitleHeight = 24;
constexpr int kHourLabelsHeight = 16;
constexpr int kRowsTop = kMargin + kTitleHeight + 8 + kHourLabelsHeight;
constexpr int kLabelWidth = 96;
constexpr int kTrackLeft = kMargin + kLabelWidth + 8;
constexpr int kTrackWidth = 768;  // 32 to the hour, 8 to a quarter
constexpr int kLegendGap = 28;
constexpr int kLegendWidth = 264;
constexpr int kSwatch = 16;
constexpr int kLegendTextLeft = kSwatch + 8;
// Rows beyond a month are compact.
constexpr int kMostRoomyRows = 31;

struct RowShape {
    int height;
    int summaryHeight;  // the summaries' line above the marks, 0 for none
    int markTop;
    int markHeight;
    int bandTop;
    int bandHeight;
};
constexpr RowShape kRoomyRow{46, 14, 16, 6, 24, 20};
constexpr RowShape kCompactRow{22, 0, 3, 3, 7, 13};

const QColor kInk(0x22, 0x22, 0x22);
const QColor kFaintInk(0x55, 0x55, 0x55);
const QColor kBackground(Qt::white);
const QColor kHourLine(0xE4, 0xE4, 0xE4);
const QColor kThreeHourLine(0xC4, 0xC4, 0xC4);
const QColor kMarkInk(0x33, 0x33, 0x33);
const QColor kAway(0x76, 0x2A, 0x83);
const QColor kNow(0xD0, 0x10, 0x10);

QFont Font(int pixels, bool bold = false) {
    return TextFont(pixels, bold);
}
QFont TitleFont() {
    return Font(17, true);
}
QFont HourFont() {
    return Font(11);
}
QFont DayFont() {
    return Font(12);
}
QFont BandFont(bool compact) {
    return Font(compact ? 10 : 12, true);
}
QFont SummaryFont() {
    return Font(11);
}
QFont LegendHeadingFont() {
    return Font(12, true);
}
QFont LegendFont() {
    return Font(12);
}

// Black or white, whichever stands out more on the colour (the contrast ratio of the web's
// accessibility guidelines).
QColor TextColourOn(const QColor& colour) {
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                             0.0722 * linear(colour.blueF());
    const double onWhite = 1.05 / (luminance + 0.05);
    const double onBlack = (luminance + 0.05) / 0.05;
    return onBlack >= onWhite ? kInk : QColor(Qt::white);
}

QString UnknownName() {
    return QStringLiteral("unknown");
}

// Text wrapped to width (at spaces where it can, anywhere in a word longer than a line);
// drawn at topLeft when a painter is given. Gives its height.
int WrappedText(QPainter* painter, const QFont& font, const QString& text, QPoint topLeft,
                int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, topLeft);
    return int(std::ceil(y));
}

// The bar of an appointment in the row's strip of marks.
void DrawMarkBar(QPainter& p, QRect bar, Busy busy) {
    switch (busy) {
        case Busy::Free:
            p.fillRect(bar, kBackground);
            p.setPen(QPen(kMarkInk, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bar.adjusted(0, 0, -1, -1));
            break;
        case Busy::Tentative:
            p.fillRect(bar, kBackground);
            p.fillRect(bar, QBrush(kMarkInk, Qt::BDiagPattern));
            p.setPen(QPen(kMarkInk, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bar.adjusted(0, 0, -1, -1));
            break;
        case Busy::Busy:
            p.fillRect(bar, kMarkInk);
            break;
        case Busy::OutOfOffice:
            p.fillRect(bar, kAway);
            break;
    }
}

// A switch: a dark tick across the band, a little longer than it, with a light edge so it shows
// on the dark bands too.
void DrawSwitchTick(QPainter& p, int x, int top, int height) {
    p.fillRect(QRect(x - 2, top - 2, 4, height + 4), QColor(255, 255, 255, 200));
    p.fillRect(QRect(x - 1, top - 2, 2, height + 4), kInk);
}

// The present moment: a line in a colour no mode has, standing out of the band.
void DrawNowLine(QPainter& p, int x, int top, int height) {
    p.fillRect(QRect(x - 2, top - 6, 4, height + 12), kNow);
}

// The legend, right of the rows: the modes, then the key to the marks. Drawn when a painter is
// given; gives its height.
int Legend(QPainter* p, const Timeline& timeline, QPoint topLeft) {
    int y = topLeft.y();
    const int textLeft = topLeft.x() + kLegendTextLeft;
    const int textWidth = kLegendWidth - kLegendTextLeft;
    auto heading = [&](const QString& text) {
        const QFont font = LegendHeadingFont();
        if (p) {
            p->setFont(font);
            p->setPen(kInk);
            p->drawText(QRect(topLeft.x(), y, kLegendWidth, QFontMetrics(font).height()),
                        Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        y += QFontMetrics(font).height() + 4;
    };
    // An entry: its sample drawn by sample in the swatch's box, its text wrapped beside it.
    auto entry = [&](const QString& text, auto sample) {
        const QFont font = LegendFont();
        const int lineHeight = QFontMetrics(font).height();
        const QRect box(topLeft.x(), y + (lineHeight - kSwatch) / 2, kSwatch, kSwatch);
        if (p) {
            sample(*p, box);
            p->setPen(kInk);
        }
        const int height = WrappedText(p, font, text, QPoint(textLeft, y), textWidth);
        y += std::max(height, kSwatch) + 5;
    };
    auto swatch = [](const QColor& colour) {
        return [colour](QPainter& painter, QRect box) { painter.fillRect(box, colour); };
    };

    heading(QStringLiteral("Modes"));
    for (const Mode& mode : timeline.modes)
        entry(mode.name, swatch(ModeColour(mode.number)));
    if (std::any_of(timeline.bands.begin(), timeline.bands.end(),
                    [](const Band& b) { return b.mode == 0; }))
        entry(UnknownName(), swatch(ModeColour(0)));
    if (!timeline.switches.empty())
        entry(QStringLiteral("switch into a mode"), [](QPainter& painter, QRect box) {
            painter.fillRect(box.adjusted(0, 3, 0, -3), ModeColour(0));
            DrawSwitchTick(painter, box.center().x() + 1, box.top() + 3, box.height() - 6);
        });
    if (timeline.now)
        entry(QStringLiteral("now"), [](QPainter& painter, QRect box) {
            painter.fillRect(box.adjusted(0, 3, 0, -3), ModeColour(0));
            DrawNowLine(painter, box.center().x() + 1, box.top() + 6, box.height() - 12);
        });
    if (!timeline.marks.empty()) {
        y += 8;
        heading(QStringLiteral("Appointments"));
        const std::pair<Busy, const char*> kinds[] = {{Busy::Busy, "busy"},
                                                      {Busy::Tentative, "tentative"},
                                                      {Busy::Free, "free"},
                                                      {Busy::OutOfOffice, "out of office"}};
        for (const auto& kind : kinds)
            entry(QString::fromLatin1(kind.second), [busy = kind.first](QPainter& painter,
                                                                        QRect box) {
                DrawMarkBar(painter, QRect(box.left(), box.center().y() - 3, box.width(), 7), busy);
            });
    }
    return y - topLeft.y();
}

// The text of a band or a summary in room pixels: whole when it fits, else cut with an
// ellipsis; empty when not even its first letter and the ellipsis fit.
QString Fitted(const QFontMetrics& metrics, const QString& text, int room) {
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    const QString cut = metrics.elidedText(text, Qt::ElideRight, room);
    return cut.size() >= 2 ? cut : QString();
}

void DrawHeader(QPainter& p, const Timeline& timeline, const Layout& layout) {
    p.setPen(kInk);
    p.setFont(TitleFont());
    const QRect titleBox(kMargin, kMargin, layout.Width() - 2 * kMargin, kTitleHeight);
    p.drawText(
        titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(TitleFont()).elidedText(timeline.title, Qt::ElideRight, titleBox.width()));
    p.setFont(HourFont());
    p.setPen(kFaintInk);
    for (int hour = 0; hour <= 24; hour += 3) {
        const int x = layout.MinuteX(hour * 60);
        p.drawText(QRect(x - 20, kRowsTop - kHourLabelsHeight - 2, 40, kHourLabelsHeight),
                   Qt::AlignHCenter | Qt::AlignBottom, QString::number(hour));
    }
}

// The hour lines, behind the rows: every hour faint, every third hour stronger.
void DrawGrid(QPainter& p, const Layout& layout, int rows) {
    const int top = kRowsTop - 2;
    const int bottom = layout.RowTop(rows);
    for (int hour = 0; hour <= 24; ++hour) {
        const int x = layout.MinuteX(hour * 60);
        p.fillRect(QRect(x, top, 1, bottom - top), hour % 3 ? kHourLine : kThreeHourLine);
    }
}

QString ModeName(const Timeline& timeline, int mode) {
    for (const Mode& m : timeline.modes)
        if (m.number == mode)
            return m.name;
    return UnknownName();
}

void DrawBands(QPainter& p, const Timeline& timeline, const Layout& layout) {
    const QFont font = BandFont(layout.Compact());
    const QFontMetrics metrics(font);
    p.setFont(font);
    for (int row = 0; row < int(timeline.days.size()); ++row)
        p.fillRect(layout.BandRect(row), TrackColour());
    for (const Band& band : timeline.bands) {
        const QRect day = layout.BandRect(band.row);
        const int left = layout.MinuteX(band.from);
        const QRect box(left, day.top(), layout.MinuteX(band.to) - left, day.height());
        const QColor colour = ModeColour(band.mode);
        p.fillRect(box, colour);
        const QString name = Fitted(metrics, ModeName(timeline, band.mode), box.width() - 8);
        if (!name.isEmpty()) {
            p.setPen(TextColourOn(colour));
            p.drawText(box, Qt::AlignCenter, name);
        }
    }
    for (const Switch& change : timeline.switches) {
        const QRect day = layout.BandRect(change.row);
        DrawSwitchTick(p, layout.MinuteX(change.minute), day.top(), day.height());
    }
    if (timeline.now) {
        const QRect day = layout.BandRect(timeline.now->row);
        DrawNowLine(p, layout.MinuteX(timeline.now->minute), day.top(), day.height());
    }
}

void DrawMarks(QPainter& p, const Timeline& timeline, const Layout& layout) {
    const RowShape& shape = layout.Compact() ? kCompactRow : kRoomyRow;
    // The longest first, so a short appointment shows on an all-day one.
    std::vector<const Mark*> byLength;
    for (const Mark& mark : timeline.marks)
        byLength.push_back(&mark);
    std::stable_sort(byLength.begin(), byLength.end(), [](const Mark* a, const Mark* b) {
        return a->to - a->from > b->to - b->from;
    });
    for (const Mark* mark : byLength) {
        const int top = layout.RowTop(mark->row) + shape.markTop;
        const int left = layout.MinuteX(mark->from);
        if (mark->from == mark->to) {
            // No length: a tick, standing out of the strip so it is seen.
            p.fillRect(QRect(left - 1, top - 2, 2, shape.markHeight + 3),
                       mark->busy == Busy::OutOfOffice ? kAway : kMarkInk);
            continue;
        }
        const int width = std::max(layout.MinuteX(mark->to) - left, 2);
        DrawMarkBar(p, QRect(left, top, width, shape.markHeight), mark->busy);
    }
    if (!shape.summaryHeight)
        return;
    // Each summary from its appointment's start to the next appointment's start on the row; of
    // appointments that start together, the first's.
    std::vector<const Mark*> byStart;
    for (const Mark& mark : timeline.marks)
        byStart.push_back(&mark);
    std::stable_sort(byStart.begin(), byStart.end(), [](const Mark* a, const Mark* b) {
        return a->row != b->row ? a->row < b->row : a->from < b->from;
    });
    const QFont font = SummaryFont();
    const QFontMetrics metrics(font);
    p.setFont(font);
    p.setPen(kFaintInk);
    for (std::size_t i = 0; i < byStart.size(); ++i) {
        const Mark& mark = *byStart[i];
        if (i > 0 && byStart[i - 1]->row == mark.row && byStart[i - 1]->from == mark.from)
            continue;
        int end = kMinutesPerDay;
        for (std::size_t j = i + 1; j < byStart.size() && byStart[j]->row == mark.row; ++j)
            if (byStart[j]->from > mark.from) {
                end = byStart[j]->from;
                break;
            }
        const int left = layout.MinuteX(mark.from);
        const int room = layout.MinuteX(end) - left - 6;
        const QString text = Fitted(metrics, mark.text, room);
        if (!text.isEmpty())
            p.drawText(QRect(left, layout.RowTop(mark.row) + 1, room, shape.summaryHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void DrawDayLabels(QPainter& p, const Timeline& timeline, const Layout& layout) {
    const QFont font = DayFont();
    const QFontMetrics metrics(font);
    p.setFont(font);
    p.setPen(kInk);
    for (int row = 0; row < int(timeline.days.size()); ++row) {
        const QRect band = layout.BandRect(row);
        p.drawText(
            QRect(kMargin, band.top(), kLabelWidth, band.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(timeline.days[std::size_t(row)], Qt::ElideRight, kLabelWidth));
    }
}
}  // namespace

QFont TextFont(int pixels, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The characters it lacks (CJK, Arabic, Thai, Devanagari, ...) are drawn from another
    // installed sans-serif face rather than as empty boxes.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QColor ModeColour(int mode) {
    // The colours of Okabe and Ito, which people with any common kind of colour blindness tell
    // apart, ordered so the modes next to each other differ most.
    static const QColor kColours[kMostModes + 1] = {
        QColor(0xA6, 0xA6, 0xA6),  // not known
        QColor(0x00, 0x72, 0xB2),  // blue
        QColor(0xE6, 0x9F, 0x00),  // orange
        QColor(0x00, 0x9E, 0x73),  // bluish green
        QColor(0xD5, 0x5E, 0x00),  // vermilion
        QColor(0xCC, 0x79, 0xA7),  // reddish purple
        QColor(0x56, 0xB4, 0xE9),  // sky blue
        QColor(0xF0, 0xE4, 0x42),  // yellow
    };
    return kColours[std::clamp(mode, 0, kMostModes)];
}

QColor NowColour() {
    return kNow;
}

QColor TrackColour() {
    return QColor(0xEE, 0xEE, 0xEE);
}

Layout::Layout(const Timeline& timeline)
    : rows_(int(timeline.days.size())),
      compact_(rows_ > kMostRoomyRows),
      legendHeight_(Legend(nullptr, timeline, QPoint(0, 0))) {}

int Layout::Width() const {
    return LegendLeft() + kLegendWidth + kMargin;
}

int Layout::Height() const {
    return std::max(RowTop(rows_), kRowsTop + legendHeight_) + kMargin;
}

int Layout::RowHeight() const {
    return (compact_ ? kCompactRow : kRoomyRow).height;
}

int Layout::RowsTop() const {
    return kRowsTop;
}

int Layout::RowTop(int row) const {
    return kRowsTop + row * RowHeight();
}

QRect Layout::BandRect(int row) const {
    const RowShape& shape = compact_ ? kCompactRow : kRoomyRow;
    return QRect(kTrackLeft, RowTop(row) + shape.bandTop, kTrackWidth, shape.bandHeight);
}

int Layout::MinuteX(int minute) const {
    return kTrackLeft + (minute * kTrackWidth + kMinutesPerDay / 2) / kMinutesPerDay;
}

int Layout::LegendLeft() const {
    return kTrackLeft + kTrackWidth + kLegendGap;
}

QImage DrawTimeline(const Timeline& timeline, int scale) {
    const Layout layout(timeline);
    QImage picture(layout.Width() * scale, layout.Height() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    // The density the picture is meant for, so a viewer that reads it shows it at its size.
    const int dotsPerMetre = int(std::lround(96.0 * scale / 0.0254));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    picture.fill(kBackground);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawHeader(p, timeline, layout);
    DrawGrid(p, layout, int(timeline.days.size()));
    DrawBands(p, timeline, layout);
    DrawMarks(p, timeline, layout);
    DrawDayLabels(p, timeline, layout);
    Legend(&p, timeline, QPoint(layout.LegendLeft(), kRowsTop));
    return picture;
}

QString WritePng(const QImage& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : QStringLiteral("cannot encode the PNG");
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

}  // namespace timeline
