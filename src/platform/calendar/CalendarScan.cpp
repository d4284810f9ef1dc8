#include "platform/calendar/CalendarScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace platform::calendar {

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

// Names and keywords are ASCII: they are told apart by ASCII rules, whatever the locale.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = AsciiUpper(c);
    return upper;
}

// Content lines with their folding undone, with the lines of the file they came from. Lines may
// end in CR LF, LF or CR; a line that starts with a space or a tab continues the one before.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool Next(std::string& line, std::size_t& first, std::size_t& last) {
        line.clear();
        if (pos_ >= text_.size())
            return false;
        first = ++number_;
        AppendPhysical(line);
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
            ++number_;
            AppendPhysical(line);
        }
        last = number_;
        return true;
    }
    // How far into the text the lines given so far reach.
    std::size_t Position() const { return pos_; }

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
    std::size_t number_ = 0;
};

std::string_view PropertyName(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    return line.substr(0, end);
}

// A content line: a name of letters, digits and "-" (as PropertyName takes it from the line),
// then its value, or its parameters and a value.
bool IsContentLine(std::string_view line, std::string_view name) {
    if (name.empty() || name.size() == line.size())
        return false;
    if (line[name.size()] == ';' && line.find(':', name.size()) == std::string_view::npos)
        return false;
    return std::all_of(name.begin(), name.end(), IsNameCharacter);
}

// The component that a BEGIN or END line names, in capitals.
std::string ComponentName(std::string_view line) {
    std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : Upper(Trim(line.substr(colon + 1)));
}

bool IsComponentName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), IsNameCharacter);
}

bool IsEventProperty(std::string_view name) {
    for (std::string_view wanted : kEventProperties)
        if (SameUpper(name, wanted))
            return true;
    return false;
}

class Scanner {
  public:
    Scanner(Store& store, ComponentReceiver& receiver)
        : store_(store), receiver_(receiver), parser_(icalparser_new()) {}
    ~Scanner() { icalparser_free(parser_); }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    void Line(std::string& line, std::size_t first, std::size_t last) {
        std::string_view name = PropertyName(line);
        bool begin = SameUpper(name, "BEGIN"), end = SameUpper(name, "END");
        // A BEGIN or END without a component's name opens or closes nothing: it is no content
        // line, and the parser must not see it (it loses count of its components).
        if ((begin || end) && !IsComponentName(ComponentName(line)))
            Malformed(first, last);
        else if (begin)
            Begin(line, first, last);
        else if (end)
            End(line, first, last);
        else
            Property(line, name, first, last);
    }

    void Finish(std::size_t lastLine) {
        FlushMalformed();
        // What the end of the file cuts off counts as far as it goes.
        CloseReadComponent(lastLine);
    }

  private:
    enum class Reading { None, Event, Zone };

    void Begin(std::string& line, std::size_t first, std::size_t last) {
        std::string component = ComponentName(line);
        if (component == "VCALENDAR") {
            CloseReadComponent(first - 1);
            unknownDepth_ = 0;
            store_.hadCalendar = true;
            if (calendarDepth_++ == 0)
                scope_ = ++scopes_;
            return;
        }
        if (component == "VEVENT" || component == "VTIMEZONE") {
            // Neither is ever nested: one that begins inside another ends what was open.
            CloseReadComponent(first - 1);
            unknownDepth_ = 0;
            store_.hadCalendar = true;
            reading_ = component == "VEVENT" ? Reading::Event : Reading::Zone;
            nested_.clear();
            firstLine_ = first;
            Feed(line, last);
            return;
        }
        if (reading_ == Reading::None) {
            ++unknownDepth_;  // to-dos, journal entries and the like hold no appointment
            return;
        }
        nested_.push_back(component);
        if (reading_ == Reading::Zone)
            Feed(line, last);  // its STANDARD and DAYLIGHT parts
    }

    void End(std::string& line, std::size_t first, std::size_t last) {
        std::string component = ComponentName(line);
        if (reading_ != Reading::None) {
            auto open = std::find(nested_.rbegin(), nested_.rend(), component);
            if (open != nested_.rend()) {
                // Components left open inside it end here too.
                std::size_t depth = static_cast<std::size_t>(nested_.rend() - open);
                while (nested_.size() > depth)
                    CloseNested();
                nested_.pop_back();
                if (reading_ == Reading::Zone)
                    Feed(line, last);
                return;
            }
            if (component == (reading_ == Reading::Event ? "VEVENT" : "VTIMEZONE")) {
                while (!nested_.empty())
                    CloseNested();
                FlushMalformed();
                Close(line, last);
                return;
            }
            if (component != "VCALENDAR") {
                Malformed(first, last);
                return;
            }
            CloseReadComponent(first - 1);
        }
        if (unknownDepth_ > 0) {
            --unknownDepth_;
            return;
        }
        if (component == "VCALENDAR" && calendarDepth_ > 0) {
            if (--calendarDepth_ == 0)
                scope_ = 0;
            return;
        }
        Malformed(first, last);  // an END without its BEGIN
    }

    void Property(std::string& line, std::string_view name, std::size_t first, std::size_t last) {
        bool content = IsContentLine(line, name);
        if (!content && !Trim(line).empty() && unknownDepth_ == 0) {
            Malformed(first, last);
            return;
        }
        if (!content)
            return;
        if (reading_ == Reading::Zone ||
            (reading_ == Reading::Event && nested_.empty() && IsEventProperty(name)))
            Feed(line, last);
    }

    // An event's lines are kept until its end, when they are read at once; a zone's go to the
    // parser as they come.
    void Feed(std::string& line, std::size_t last) {
        lastLine_ = last;
        if (reading_ == Reading::Event) {
            if (eventLines_.size() == eventLineCount_)
                eventLines_.emplace_back();
            eventLines_[eventLineCount_++].swap(line);
            return;
        }
        if (icalcomponent* done = icalparser_add_line(parser_, line.data()))
            Hand(done, last);  // the parser closed it on its own
    }

    // Ends the component being read with its END line.
    void Close(std::string& end, std::size_t last) {
        if (reading_ == Reading::Event) {
            RawEvent event;
            std::size_t count = eventLineCount_;
            eventLineCount_ = 0;
            // The first line is the event's BEGIN.
            if (eventLines_[0] == "BEGIN:VEVENT" && end == "END:VEVENT" &&
                ReadPlainEvent(eventLines_.data() + 1, count - 1, event)) {
                reading_ = Reading::None;
                nested_.clear();
                receiver_.TakeEvent(std::move(event), scope_, firstLine_, last);
                return;
            }
            for (std::size_t i = 0; i < count; ++i)
                icalparser_add_line(parser_, eventLines_[i].data());
        }
        Hand(icalparser_add_line(parser_, end.data()), last);
    }

    void Hand(icalcomponent* component, std::size_t last) {
        const Reading kind = reading_;
        reading_ = Reading::None;
        nested_.clear();
        if (!component) {
            store_.skipped.push_back({firstLine_, last,
                                      std::string("a ") +
                                          (kind == Reading::Event ? "VEVENT" : "VTIMEZONE") +
                                          " that cannot be parsed"});
            return;
        }
        switch (icalcomponent_isa(component)) {
            case ICAL_VEVENT_COMPONENT: {
                RawEvent event = ReadEvent(component);
                icalcomponent_free(component);
                receiver_.TakeEvent(std::move(event), scope_, firstLine_, last);
                break;
            }
            case ICAL_VTIMEZONE_COMPONENT:
                receiver_.TakeZone(component, scope_, firstLine_, last);
                break;
            default:
                icalcomponent_free(component);
                break;
        }
    }

    void CloseNested() {
        if (reading_ == Reading::Zone) {
            std::string end = "END:" + nested_.back();
            icalparser_add_line(parser_, end.data());
        }
        nested_.pop_back();
    }

    // Ends the component being read, as if its END stood after the given line.
    void CloseReadComponent(std::size_t last) {
        if (reading_ == Reading::None)
            return;
        while (!nested_.empty())
            CloseNested();
        FlushMalformed();
        std::string end = reading_ == Reading::Event ? "END:VEVENT" : "END:VTIMEZONE";
        Close(end, std::max(firstLine_, std::min(last, lastLine_)));
    }

    // Lines that are no iCalendar, noted as one stretch while they follow each other.
    void Malformed(std::size_t first, std::size_t last) {
        if (malformedLast_ != 0 && first == malformedLast_ + 1) {
            malformedLast_ = last;
            return;
        }
        FlushMalformed();
        malformedFirst_ = first;
        malformedLast_ = last;
    }

    void FlushMalformed() {
        if (malformedLast_ == 0)
            return;
        store_.skipped.push_back({malformedFirst_, malformedLast_,
                                  malformedFirst_ == malformedLast_
                                      ? "not an iCalendar content line"
                                      : "not iCalendar content lines"});
        malformedFirst_ = malformedLast_ = 0;
    }

    Store& store_;
    ComponentReceiver& receiver_;
    icalparser* parser_;
    Reading reading_ = Reading::None;
    std::vector<std::string> nested_;      // parts open inside the component being read
    std::vector<std::string> eventLines_;  // of the event being read: its first eventLineCount_
    std::size_t eventLineCount_ = 0;
    std::size_t firstLine_ = 0, lastLine_ = 0;
    int unknownDepth_ = 0;  // components open that the store does not read
    int calendarDepth_ = 0;
    std::size_t scope_ = 0, scopes_ = 0;
    std::size_t malformedFirst_ = 0, malformedLast_ = 0;
};

}  // namespace

bool SameUpper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (AsciiUpper(text[i]) != upper[i])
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

void ScanCalendarText(std::string_view text, Store& store, ComponentReceiver& receiver,
                      const std::function<void(std::size_t)>& passed) {
    constexpr std::size_t kPassedStep = 1 << 20;
    Scanner scanner(store, receiver);
    LineReader lines(text);
    std::string line;
    std::size_t first = 0, last = 0, told = 0;
    while (lines.Next(line, first, last)) {
        scanner.Line(line, first, last);
        if (passed && lines.Position() - told >= kPassedStep)
            passed(told = lines.Position());
    }
    scanner.Finish(last);
}

}  // namespace platform::calendar
