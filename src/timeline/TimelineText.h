// A picture of the modes a phone was and will be in over some days, one row per day: what
// mxbtimeline draws from the text mxbdevice preview writes. The text, UTF-8, one record per line
// and its fields separated by a tab:
//
//   title  TEXT                      the heading
//   mode   N  NAME                   a mode of the legend, N 1..7 (its colour follows N)
//   day    LABEL                     a row, in order: the first day line is row 0
//   band   ROW  FROM  TO  N          mode N (0: not known) from minute FROM to TO of the row
//   mark   ROW  FROM  TO  BUSY  TEXT an appointment; BUSY 0 free, 1 tentative, 2 busy, 3 away
//   switch ROW  MINUTE  N            a switch into mode N
//   now    ROW  MINUTE               the present moment, between the past days and the coming
//
// A row, and a mode other than 0, is named by its own line before any line uses it, so a
// mistake is reported where it is made. The last field of title, mode, day and mark is the
// rest of the line, tabs and all: a summary may hold one.
#pragma once

#include <QString>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace timeline {

constexpr int kMinutesPerDay = 1440;
constexpr int kMostModes = 7;
constexpr int kMostRows = 366;

enum class Busy { Free = 0, Tentative = 1, Busy = 2, OutOfOffice = 3 };

struct Mode {
    int number = 0;  // 1..kMostModes
    QString name;
};

struct Band {
    int row = 0;
    int from = 0;  // minutes of the row's day, from < to
    int to = 0;
    int mode = 0;  // 0: no mode known
};

struct Mark {
    int row = 0;
    int from = 0;  // from == to: an appointment of no length
    int to = 0;
    Busy busy = Busy::Busy;
    QString text;
};

struct Switch {
    int row = 0;
    int minute = 0;
    int mode = 0;
};

struct Moment {
    int row = 0;
    int minute = 0;
};

struct Timeline {
    QString title;
    std::vector<Mode> modes;  // in the order of their lines
    std::vector<QString> days;
    std::vector<Band> bands;
    std::vector<Mark> marks;
    std::vector<Switch> switches;
    std::optional<Moment> now;
};

struct ReadError {
    int line = 0;  // from 1; 0 when the error is the input's as a whole
    QString message;
};

// What reading gives: the timeline, or the error that stopped the reading, which travels with the
// failure as a Result's reason does.
class TimelineRead : public std::variant<Timeline, ReadError> {
  public:
    using Alternatives = std::variant<Timeline, ReadError>;
    using Alternatives::Alternatives;

    bool ok() const { return std::holds_alternative<Timeline>(*this); }
    explicit operator bool() const { return ok(); }
    Timeline& value() { return std::get<Timeline>(*this); }
    const Timeline& value() const { return std::get<Timeline>(*this); }
    const ReadError& error() const { return std::get<ReadError>(*this); }
};

TimelineRead ReadTimeline(std::string_view text);

}  // namespace timeline
