/*
 * Turns the tab-separated text into a Timeline, or stops at the first line that does not fit and
 * gives its number and a message. ReadTimeline cuts the text into lines; SplitRecord checks a
 * line's form alone, against the table of shapes; Reader::Add then checks the values against the
 * earlier lines and appends them. The order of lines therefore matters: a row or mode has to be
 * named before it is used. Nothing gathered so far is handed out once an error is found.
 */
#include "timeline/TimelineText.h"

#include <QStringDecoder>
#include <QStringList>
#include <array>
#include <optional>

namespace timeline {

namespace {

struct RecordShape {
    std::string_view kind;
    std::vector<std::string_view> numbers;  // the names of its number fields, in order
    bool text;                              // a text field last, the rest of the line
};

// The order of the names is the order in which Reader::Add reads numbers[0], numbers[1] and so on,
// so a change here needs the same change there. The names also appear in error messages.
const std::array<RecordShape, 7> kShapes{{
    {"title", {}, true},
    {"mode", {"N"}, true},
    {"day", {}, true},
    {"band", {"ROW", "FROM", "TO", "N"}, false},
    {"mark", {"ROW", "FROM", "TO", "BUSY"}, true},
    {"switch", {"ROW", "MINUTE", "N"}, false},
    {"now", {"ROW", "MINUTE"}, false},
}};

// After SplitRecord succeeds, numbers holds exactly one value for each name in the shape, which
// lets Reader::Add index it without checking its size. The kind views the literal in kShapes, not
// the input line.
struct Record {
    std::string_view kind;
    std::vector<int> numbers;
    QString text;
};

QString Quoted(std::string_view text) {
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// For mark this gives "ROW FROM TO BUSY TEXT", for day just "TEXT".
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
    // Six digits reach 999999 at most, which fits an int. A sign is refused like any other
    // non-digit, so no negative number gets past here and later checks of rows and minutes need
    // only an upper bound.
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
    // Without a tab, find() gives npos and substr() takes the whole line as the kind.
    std::string_view kind = line.substr(0, tab);
    auto shape = std::find_if(kShapes.begin(), kShapes.end(),
                              [&](const RecordShape& s) { return s.kind == kind; });
    if (shape == kShapes.end())
        return QStringLiteral("unknown record %1").arg(Quoted(kind));
    Record record{shape->kind, {}, {}};
    // The rest keeps its leading tab, which tells a missing field from an empty one: "day" leaves
    // nothing and is refused, while "day" and a tab gives a row with an empty label. For "switch",
    // 0, 480, 2 the rest shrinks from three tabbed fields to two, to one, to nothing.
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
        // Both arguments go into one arg() call, so a field that itself holds %1 or %2 is shown as
        // written instead of being filled in.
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
        // A decoder object remembers that it met invalid bytes, where a plain conversion would
        // replace them silently. The decoding happens on the assignment to the text, so hasError()
        // is asked after it.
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
        // Each branch finishes its checks before it changes anything, so a refused record leaves
        // the timeline as it was.
        const std::vector<int>& n = r.numbers;
        if (r.kind == "title") {
            if (titleLine_)
                return QStringLiteral("a second title (the first is on line %1)").arg(titleLine_);
            titleLine_ = line;
            timeline_.title = r.text;
        } else if (r.kind == "mode") {
            // The range comes first because the number is the index into modeLines_. Mode 0 cannot
            // be named, though a band may use it.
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
            // Grows in step with the days, so a row that passes RowError is also a valid index
            // here.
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
            // Bands are half-open, so they may touch: 60 to 120 and 120 to 180 pass, since 120 <
            // 120 is false, but 60 to 121 and 120 to 180 overlap. Only bands of the same row are
            // compared.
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
            // Checked before the cast below, so that busy holds one of the enumeration's named
            // values.
            if (n[3] > int(Busy::OutOfOffice))
                return QStringLiteral(
                           "BUSY %1 is not one of 0 (free), 1 (tentative), 2 (busy) "
                           "and 3 (out of office)")
                    .arg(n[3]);
            mark.busy = Busy(n[3]);
            timeline_.marks.push_back(mark);
        } else if (r.kind == "now") {
            if (timeline_.now)
                return QStringLiteral("a second now");
            Moment now{n[0], n[1]};
            if (QString e = RowError(now.row); !e.isEmpty())
                return e;
            // The day's end itself, 1440, is allowed for the present moment; a switch has to fall
            // on 1439 or earlier.
            if (now.minute > kMinutesPerDay)
                return QStringLiteral("MINUTE %1 is past the day's end, %2")
                    .arg(now.minute)
                    .arg(kMinutesPerDay);
            timeline_.now = now;
        } else {
            // The last kind left in kShapes is switch. A kind added to the table without a branch
            // of its own would be read as one.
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
        // With two day lines read, rows 0 and 1 pass and row 2 fails; before the first day line
        // even row 0 fails.
        if (row >= int(timeline_.days.size()))
            return QStringLiteral("row %1 has no day line before it (%2 so far)")
                .arg(row)
                .arg(timeline_.days.size());
        return {};
    }
    static QString SpanError(int from, int to, bool emptyAllowed) {
        // FROM has no check of its own against the day's end: it may not exceed TO, and TO may not
        // exceed 1440.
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
    // Lines count from 1, so 0 means no title yet; modeLines_ uses 0 in the same way.
    int titleLine_ = 0;
    std::array<int, kMostModes + 1> modeLines_{};
    // Repeats the bands of the timeline by row, each with its line number, for the overlap check
    // and its message.
    std::vector<std::vector<std::pair<Band, int>>> bandsOfRow_;
};

}  // namespace

TimelineRead ReadTimeline(std::string_view text) {
    Reader reader;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A newline at the very end leaves nothing to read and makes no extra line, but two in a
        // row give a blank line, which SplitRecord refuses.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::variant<Record, QString> record = SplitRecord(line);
        if (auto* message = std::get_if<QString>(&record))
            return ReadError{lineNumber, *message};
        if (QString message = reader.Add(std::get<Record>(record), lineNumber); !message.isEmpty())
            return ReadError{lineNumber, message};
    }
    Timeline timeline = reader.Take();
    // Empty input also ends here, as the loop never runs for it.
    if (timeline.days.empty())
        return ReadError{0, QStringLiteral("no day line: nothing to draw")};
    return timeline;
}

}  // namespace timeline
