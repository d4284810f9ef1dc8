#include "ui/TimelinePicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace timeline {

namespace {

// --- Reading ---------------------------------------------------------------------------------

struct RecordShape {
    std::string_view kind;
    std::vector<std::string_view> numbers;  // the names of its number fields, in order
    bool text;                              // a text field last, the rest of the line
};

const std::array<RecordShape, 6> kShapes{{
    {"title", {}, true},
    {"mode", {"N"}, true},
    {"day", {}, true},
    {"band", {"ROW", "FROM", "TO", "N"}, false},
    {"mark", {"ROW", "FROM", "TO", "BUSY"}, true},
    {"switch", {"ROW", "MINUTE", "N"}, false},
}};

struct Record {
    std::string_view kind;
    std::vector<int> numbers;
    QString text;
};

QString Quoted(std::string_view text) {
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

QString FieldList(const RecordShape& shape) {
    QStringList names;
    for (std::string_view name : shape.numbers)
        names << QString::fromLatin1(name.data(), qsizetype(name.size()));
    if (shape.text)
        names << QStringLiteral("TEXT");
    return names.join(QLatin1Char(' '));
}

// A number field: decimal digits only, few enough that no value overflows; the ranges are
// checked by the record.
std::optional<int> Number(std::string_view field) {
    if (field.empty() || field.size() > 6)
        return std::nullopt;
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Splits a line into its record; gives the error's message when the line is not one.
std::variant<Record, QString> SplitRecord(std::string_view line) {
    if (line.empty())
        return QStringLiteral("blank line");
    std::size_t tab = line.find('\t');
    std::string_view kind = line.substr(0, tab);
    auto shape = std::find_if(kShapes.begin(), kShapes.end(),
                              [&](const RecordShape& s) { return s.kind == kind; });
    if (shape == kShapes.end())
        return QStringLiteral("unknown record %1").arg(Quoted(kind));
    Record record{shape->kind, {}, {}};
    std::string_view rest = tab == std::string_view::npos ? std::string_view() : line.substr(tab);
    auto fieldsWanted = [&] {
        return QStringLiteral("%1 needs the fields %2")
            .arg(QString::fromLatin1(kind.data(), qsizetype(kind.size())), FieldList(*shape));
    };
    for (std::string_view name : shape->numbers) {
        if (rest.empty())
            return fieldsWanted();
        rest.remove_prefix(1);
        std::size_t end = rest.find('\t');
        std::string_view field = rest.substr(0, end);
        std::optional<int> value = Number(field);
        if (!value)
            return QStringLiteral("%1 %2 is not a number")
                .arg(QString::fromLatin1(name.data(), qsizetype(name.size())), Quoted(field));
        record.numbers.push_back(*value);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (shape->text) {
        if (rest.empty())
            return fieldsWanted();
        rest.remove_prefix(1);
        QStringDecoder decoder(QStringDecoder::Utf8);
        record.text = decoder.decode(QByteArrayView(rest.data(), qsizetype(rest.size())));
        if (decoder.hasError())
            return QStringLiteral("the text is not UTF-8");
    } else if (!rest.empty()) {
        return QStringLiteral("%1 has more fields than %2")
            .arg(QString::fromLatin1(kind.data(), qsizetype(kind.size())), FieldList(*shape));
    }
    return record;
}

// The records of one input, checked against what the lines before them named.
class Reader {
  public:
    // Gives an error's message, or an empty string when the record joins the timeline.
    QString Add(const Record& r, int line) {
        const std::vector<int>& n = r.numbers;
        if (r.kind == "title") {
            if (titleLine_)
                return QStringLiteral("a second title (the first is on line %1)").arg(titleLine_);
            titleLine_ = line;
            timeline_.title = r.text;
        } else if (r.kind == "mode") {
            if (n[0] < 1 || n[0] > kMostModes)
                return QStringLiteral("mode %1 is not one of 1 to %2").arg(n[0]).arg(kMostModes);
            if (modeLines_[n[0]])
                return QStringLiteral("mode %1 is named already on line %2")
                    .arg(n[0])
                    .arg(modeLines_[n[0]]);
            if (r.text.isEmpty())
                return QStringLiteral("mode %1 has no name").arg(n[0]);
            modeLines_[n[0]] = line;
            timeline_.modes.push_back({n[0], r.text});
        } else if (r.kind == "day") {
            if (timeline_.days.size() == kMostRows)
                return QStringLiteral("more than %1 days").arg(kMostRows);
            timeline_.days.push_back(r.text);
            bandsOfRow_.emplace_back();
        } else if (r.kind == "band") {
            Band band{n[0], n[1], n[2], n[3]};
            if (QString e = RowError(band.row); !e.isEmpty())
                return e;
            if (QString e = SpanError(band.from, band.to, false); !e.isEmpty())
                return e;
            if (band.mode != 0)
                if (QString e = ModeError(band.mode); !e.isEmpty())
                    return e;
            for (const auto& [other, otherLine] : bandsOfRow_[std::size_t(band.row)])
                if (band.from < other.to && other.from < band.to)
                    return QStringLiteral("the band overlaps the band of line %1").arg(otherLine);
            bandsOfRow_[std::size_t(band.row)].push_back({band, line});
            timeline_.bands.push_back(band);
        } else if (r.kind == "mark") {
            Mark mark{n[0], n[1], n[2], Busy::Busy, r.text};
            if (QString e = RowError(mark.row); !e.isEmpty())
                return e;
            if (QString e = SpanError(mark.from, mark.to, true); !e.isEmpty())
                return e;
            if (n[3] > int(Busy::OutOfOffice))
                return QStringLiteral(
                           "BUSY %1 is not one of 0 (free), 1 (tentative), 2 (busy) "
                           "and 3 (out of office)")
                    .arg(n[3]);
            mark.busy = Busy(n[3]);
            timeline_.marks.push_back(mark);
        } else {
            Switch change{n[0], n[1], n[2]};
            if (QString e = RowError(change.row); !e.isEmpty())
                return e;
            if (change.minute >= kMinutesPerDay)
                return QStringLiteral("MINUTE %1 is past the day's last, %2")
                    .arg(change.minute)
                    .arg(kMinutesPerDay - 1);
            if (QString e = ModeError(change.mode); !e.isEmpty())
                return e;
            timeline_.switches.push_back(change);
        }
        return {};
    }

    Timeline Take() { return std::move(timeline_); }

  private:
    QString RowError(int row) const {
        if (row >= int(timeline_.days.size()))
            return QStringLiteral("row %1 has no day line before it (%2 so far)")
                .arg(row)
                .arg(timeline_.days.size());
        return {};
    }
    static QString SpanError(int from, int to, bool emptyAllowed) {
        if (to > kMinutesPerDay)
            return QStringLiteral("TO %1 is past the day's end, %2").arg(to).arg(kMinutesPerDay);
        if (from > to || (from == to && !emptyAllowed))
            return QStringLiteral("FROM %1 is not before TO %2").arg(from).arg(to);
        return {};
    }
    QString ModeError(int mode) const {
        if (mode < 1 || mode > kMostModes)
            return QStringLiteral("mode %1 is not one of 1 to %2").arg(mode).arg(kMostModes);
        if (!modeLines_[mode])
            return QStringLiteral("mode %1 has no mode line before it").arg(mode);
        return {};
    }

    Timeline timeline_;
    int titleLine_ = 0;
    std::array<int, kMostModes + 1> modeLines_{};
    std::vector<std::vector<std::pair<Band, int>>> bandsOfRow_;
};

// --- Drawing ---------------------------------------------------------------------------------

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

QFont Font(int pixels, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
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

std::variant<Timeline, ReadError> ReadTimeline(std::string_view text) {
    Reader reader;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::variant<Record, QString> record = SplitRecord(line);
        if (auto* message = std::get_if<QString>(&record))
            return ReadError{lineNumber, *message};
        if (QString message = reader.Add(std::get<Record>(record), lineNumber); !message.isEmpty())
            return ReadError{lineNumber, message};
    }
    Timeline timeline = reader.Take();
    if (timeline.days.empty())
        return ReadError{0, QStringLiteral("no day line: nothing to draw")};
    return timeline;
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
