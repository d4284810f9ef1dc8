#include "platform/calendar/CalendarScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace platform::calendar {

bool SameUpper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i])
            return false;
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

namespace {

// The VEVENT properties the store reads. Only these reach the parser: descriptions, attendees
// and alarms make up most of a real calendar, and parsing them would cost most of the time.
constexpr std::string_view kEventProperties[] = {"DTSTART",       "DTEND",
                                                 "DURATION",      "RRULE",
                                                 "RDATE",         "EXDATE",
                                                 "RECURRENCE-ID", "UID",
                                                 "SEQUENCE",      "STATUS",
                                                 "TRANSP",        "CATEGORIES",
                                                 "SUMMARY",       "X-MICROSOFT-CDO-BUSYSTATUS"};

// Content lines with their folding undone. Lines may end in CR LF, LF or CR; a line that
// starts with a space or a tab continues the one before.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool Next(std::string& line) {
        line.clear();
        if (pos_ >= text_.size())
            return false;
        AppendPhysical(line);
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
            AppendPhysical(line);
        }
        return true;
    }

  private:
    void AppendPhysical(std::string& line) {
        // memchr finds the LF of a CR LF or LF line at once; a CR before it ends the line too.
        const char* begin = text_.data() + pos_;
        std::size_t rest = text_.size() - pos_;
        const void* lf = std::memchr(begin, '\n', rest);
        std::size_t end =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : rest;
        if (const void* cr = std::memchr(begin, '\r', end))
            end = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        end += pos_;
        line.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_] == '\r')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string_view PropertyName(std::string_view line) {
    return line.substr(0, std::min(line.find_first_of(";:"), line.size()));
}

// The component that a BEGIN or END line names.
std::string_view ComponentName(std::string_view line) {
    std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view{} : Trim(line.substr(colon + 1));
}

bool IsEventProperty(std::string_view name) {
    for (std::string_view wanted : kEventProperties)
        if (SameUpper(name, wanted))
            return true;
    return false;
}

}  // namespace

bool ScanComponents(std::string_view text, const ComponentTaker& take) {
    icalparser* parser = icalparser_new();
    LineReader lines(text);
    std::string line;
    std::size_t scope = 0, scopes = 0;
    int calendarDepth = 0;
    bool hadCalendar = false;
    enum class State { Outside, Event, Zone, Skip } state = State::Outside;
    int nested = 0;   // components open inside a skipped one
    int skipped = 0;  // components open inside an event that the parser is not given

    auto feed = [&](std::string& content) {
        if (icalcomponent* done = icalparser_add_line(parser, content.data())) {
            take(done, scope);
            state = State::Outside;
        }
    };

    while (lines.Next(line)) {
        std::string_view name = PropertyName(line);
        bool begin = SameUpper(name, "BEGIN"), end = SameUpper(name, "END");
        switch (state) {
            case State::Outside:
                if (begin) {
                    std::string_view component = ComponentName(line);
                    if (SameUpper(component, "VCALENDAR")) {
                        hadCalendar = true;
                        if (calendarDepth++ == 0)
                            scope = ++scopes;
                    } else if (SameUpper(component, "VEVENT") ||
                               SameUpper(component, "VTIMEZONE")) {
                        state = SameUpper(component, "VEVENT") ? State::Event : State::Zone;
                        skipped = 0;
                        feed(line);
                    } else {
                        state = State::Skip;
                        nested = 0;
                    }
                } else if (end && SameUpper(ComponentName(line), "VCALENDAR") &&
                           calendarDepth > 0) {
                    if (--calendarDepth == 0)
                        scope = 0;
                }
                break;
            case State::Skip:
                if (begin)
                    ++nested;
                if (end && nested-- == 0)
                    state = State::Outside;
                break;
            case State::Zone:
                feed(line);
                break;
            case State::Event:
                if (skipped > 0) {
                    if (begin)
                        ++skipped;
                    if (end)
                        --skipped;
                } else if (begin) {
                    skipped = 1;  // alarms and the like
                } else if (end || IsEventProperty(name)) {
                    feed(line);
                }
                break;
        }
    }
    // A component cut off by the end of the file counts as far as it goes.
    if (state == State::Event || state == State::Zone) {
        // The parser keeps what it gives here and frees it with itself, so a copy is taken.
        if (icalcomponent* rest = icalparser_clean(parser))
            take(icalcomponent_new_clone(rest), scope);
    }
    icalparser_free(parser);
    return hadCalendar;
}

}  // namespace platform::calendar
