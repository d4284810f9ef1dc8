// Reading a VEVENT's properties: from libical's parse of it, or from its plain lines directly.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/calendar/CalendarEvent.h"
#include "platform/calendar/CalendarScan.h"
#include "platform/calendar/CalendarStore.h"

namespace platform::calendar {

namespace {

// Both ways of reading an event make their times here, so they agree on what counts as a time. A
// value that is not plausible gives a RawTime with present false and no tzid, and the callers
// decide whether to store or drop it.
RawTime TimeOf(icaltimetype value, std::string_view tzid) {
    RawTime raw;
    if (!PlausibleTime(value))
        return raw;
    raw.time = value;
    raw.present = true;
    raw.tzid = std::string(Trim(tzid));
    return raw;
}

// A property without a TZID parameter gives an empty tzid. The null from libical must not reach
// the string_view, which would measure it as a C string.
RawTime TimeOf(icalproperty* property, icaltimetype value) {
    const char* id = nullptr;
    if (icalparameter* tz = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
        id = icalparameter_get_tzid(tz);
    return TimeOf(value, id ? id : "");
}

// A value that is none of the four words gives -1, the same as RawEvent's cdoBusy holds when the
// property is absent.
LONG CdoBusyStatus(std::string_view value) {
    value = Trim(value);
    if (SameUpper(value, "FREE"))
        return 0;
    if (SameUpper(value, "TENTATIVE"))
        return 1;
    if (SameUpper(value, "BUSY"))
        return 2;
    if (SameUpper(value, "OOF"))
        return 3;
    return -1;
}

// A negative duration counts as none: -PT15M is -900 seconds and gives 0, while PT1H30M gives
// 5400.
std::int64_t DurationSeconds(icaldurationtype duration) {
    return std::max<std::int64_t>(0, icaldurationtype_as_int(duration));
}

// A value that is blank after trimming adds nothing, so the list holds no empty names.
void AddCategory(RawEvent& raw, std::string_view value) {
    std::string_view name = Trim(value);
    if (!name.empty())
        raw.categories.emplace_back(name);
}

}  // namespace

// Where a property that holds one value is repeated, the last one wins, while rules, extras,
// exdates, categories and errors pile up in file order. ReadPlainLine keeps to the same scheme,
// and a change to either has to be made in both.
RawEvent ReadEvent(icalcomponent* event) {
    RawEvent raw;
    // libical keeps the position of this walk inside the component itself, so nothing in the loop
    // may start another walk over the same event's properties.
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
        switch (icalproperty_isa(p)) {
            case ICAL_DTSTART_PROPERTY:
                raw.start = TimeOf(p, icalproperty_get_dtstart(p));
                break;
            case ICAL_DTEND_PROPERTY:
                raw.end = TimeOf(p, icalproperty_get_dtend(p));
                break;
            case ICAL_DURATION_PROPERTY:
                raw.durationSeconds = DurationSeconds(icalproperty_get_duration(p));
                break;
            case ICAL_RECURRENCEID_PROPERTY:
                raw.recurrenceId = TimeOf(p, icalproperty_get_recurrenceid(p));
                break;
            case ICAL_RRULE_PROPERTY: {
                icalrecurrencetype rule = icalproperty_get_rrule(p);
                // The calendar scale belongs to the property's value; only Gregorian rules are
                // expanded here.
                rule.rscale = nullptr;
                // A rule without a frequency cannot be expanded and is left out. ReadPlainLine
                // refuses the line in the same case, which brings the event here.
                if (rule.freq != ICAL_NO_RECURRENCE)
                    raw.rules.push_back(rule);
                break;
            }
            case ICAL_RDATE_PROPERTY: {
                icaldatetimeperiodtype value = icalproperty_get_rdate(p);
                RawExtra extra;
                // An RDATE holds either a period or a single time, and a null period means the
                // time is the one to read.
                if (!icalperiodtype_is_null_period(value.period)) {
                    extra.start = TimeOf(p, value.period.start);
                    // A period is written with an end or with a duration. For
                    // 20240101T090000Z/PT1H the end is null, so periodSeconds becomes 3600 and
                    // periodEnd stays absent.
                    if (!icaltime_is_null_time(value.period.end))
                        extra.periodEnd = TimeOf(p, value.period.end);
                    else
                        extra.periodSeconds = DurationSeconds(value.period.duration);
                } else {
                    extra.start = TimeOf(p, value.time);
                }
                // An extra date is worth nothing without its start, so one with an implausible
                // start is dropped together with its period.
                if (extra.start.present)
                    raw.extras.push_back(std::move(extra));
                break;
            }
            case ICAL_EXDATE_PROPERTY: {
                // The value itself: libical's own getter looks the TZID up among its built-in
                // zones and then on disk, for each EXDATE again, though TimeOf takes the TZID
                // as it is and the zones are resolved once for the file.
                RawTime t = TimeOf(p, icalvalue_get_datetime(icalproperty_get_value(p)));
                if (t.present)
                    raw.exdates.push_back(std::move(t));
                break;
            }
            case ICAL_UID_PROPERTY:
                // The test for null is needed because a std::string cannot be assigned from a null
                // pointer.
                if (const char* uid = icalproperty_get_uid(p))
                    raw.uid = uid;
                break;
            case ICAL_SEQUENCE_PROPERTY:
                raw.sequence = icalproperty_get_sequence(p);
                break;
            case ICAL_STATUS_PROPERTY: {
                icalproperty_status status = icalproperty_get_status(p);
                // Both flags are set from each STATUS, so a later one also clears what an earlier
                // one set.
                raw.cancelled = status == ICAL_STATUS_CANCELLED;
                raw.tentative = status == ICAL_STATUS_TENTATIVE;
                break;
            }
            case ICAL_TRANSP_PROPERTY: {
                icalproperty_transp transp = icalproperty_get_transp(p);
                raw.transparent = transp == ICAL_TRANSP_TRANSPARENT ||
                                  transp == ICAL_TRANSP_TRANSPARENTNOCONFLICT;
                break;
            }
            case ICAL_CATEGORIES_PROPERTY:
                // The property's value goes in as one category and is not split at commas here.
                if (const char* value = icalproperty_get_categories(p))
                    AddCategory(raw, value);
                break;
            case ICAL_SUMMARY_PROPERTY:
                if (const char* summary = icalproperty_get_summary(p))
                    raw.summary = summary;
                break;
            case ICAL_XLICERROR_PROPERTY:
                // libical leaves an X-LIC-ERROR property in the component for what it could not
                // parse. Its message is kept with the event instead of being lost.
                if (const char* message = icalproperty_get_xlicerror(p))
                    raw.errors.emplace_back(Trim(message));
                break;
            case ICAL_X_PROPERTY: {
                const char* name = icalproperty_get_x_name(p);
                const char* value = icalproperty_get_x(p);
                // Properties that start with X- share one kind in libical, so the name has to be
                // compared to find the one that matters. Others are passed over.
                if (name && value && SameUpper(name, "X-MICROSOFT-CDO-BUSYSTATUS"))
                    raw.cdoBusy = CdoBusyStatus(value);
                break;
            }
            default:
                break;
        }
    }
    return raw;
}

namespace {

// The plain form of a line, which libical reads one way only: the property's name in capitals,
// parameters only of the kinds the store reads or that change nothing (TZID, VALUE of a time,
// LANGUAGE), each value without blanks around it and without quotes, commas, colons or
// semicolons inside, and a value without blanks around it.
struct PlainLine {
    // These are views into the line given to SplitPlain and hold only as long as that string does.
    std::string_view name;
    // Without the quotes if it had any, and empty when the line names no zone.
    std::string_view tzid;
    std::string_view value;
};

bool Blank(char c) {
    // isspace is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127, hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// An empty text is refused too. That keeps front and back defined here, and also value.front in
// PlainInteger, which sees only values that passed this test.
bool Unpadded(std::string_view text) {
    return !text.empty() && !Blank(text.front()) && !Blank(text.back());
}

// Where the first of some characters stands in a text from a place, or its size.
std::size_t FindAny(std::string_view text, std::size_t from, std::string_view characters) {
    for (; from < text.size(); ++from)
        for (char c : characters)
            if (text[from] == c)
                return from;
    return text.size();
}

// RDATE is left out on purpose: ReadPlainLine has no branch for it, so an event with one goes to
// libical.
bool IsTimeProperty(std::string_view name) {
    return name == "DTSTART" || name == "DTEND" || name == "RECURRENCE-ID" || name == "EXDATE";
}

// For DTSTART;TZID="Europe/Berlin":20240105T090000 the name is DTSTART, the tzid Europe/Berlin and
// the value all that follows the colon. False may leave plain partly filled, and the caller then
// gives up on the line.
bool SplitPlain(std::string_view line, PlainLine& plain) {
    // A line with a zero byte would end early wherever it is handled as a C string, as the rule
    // and duration parsers below do.
    if (line.find('\0') != std::string_view::npos)
        return false;
    std::size_t at = FindAny(line, 0, ";:");
    plain.name = line.substr(0, at);
    const bool time = IsTimeProperty(plain.name);
    bool tzid = false;
    // At the top of each turn at stands on the semicolon before a parameter. The loop ends at the
    // first other character, which must turn out to be the colon.
    while (at < line.size() && line[at] == ';') {
        const std::size_t equals = line.find('=', at);
        if (equals == std::string_view::npos)
            return false;
        // The equals sign may be found beyond the colon, as in SUMMARY;X:a=b. The name is then
        // X:a, which matches no known parameter, so the line is refused.
        const std::string_view name = line.substr(at + 1, equals - at - 1);
        std::string_view value;
        at = equals + 1;
        if (at < line.size() && line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string_view::npos)
                return false;
            value = line.substr(at + 1, close - at - 1);
            // Whatever follows the closing quote must be a semicolon or the colon. With any other
            // character the loop ends and the test for the colon fails.
            at = close + 1;
        } else {
            // The quote is among the stops so that one inside an unquoted value ends it there, and
            // the line is refused for lack of a colon.
            const std::size_t end = FindAny(line, at, ";:\"");
            value = line.substr(at, end - at);
            at = end;
        }
        // This looks inside quoted values as well, where separators are legal. A comma would make
        // a list of values, which is left to libical.
        if (!Unpadded(value) || FindAny(value, 0, ";:,\"") != value.size())
            return false;
        // Only the first TZID is taken. A second one falls through to the last branch and refuses
        // the line, as does a TZID on a property that is not a time.
        if (name == "TZID" && time && !tzid) {
            tzid = true;
            plain.tzid = value;
        } else if (name == "VALUE" && time) {
            // The value's own form tells a date from a date and time either way.
            if (value != "DATE" && value != "DATE-TIME")
                return false;
        } else if (name != "LANGUAGE" || time) {
            return false;
        }
    }
    // Reached with at beyond the end when the line has no colon at all, so the size is tested
    // first.
    if (at >= line.size() || line[at] != ':')
        return false;
    // Later colons belong to the value, so a summary such as Call: Monday stays whole.
    plain.value = line.substr(at + 1);
    return Unpadded(plain.value);
}

// The caller makes sure that from + count lies within the text and that count is small enough for
// an int. After a false, number holds whatever digits came before the bad one.
bool Digits(std::string_view text, std::size_t from, std::size_t count, int& number) {
    number = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    return true;
}

// A date (YYYYMMDD) or a date and time (YYYYMMDDTHHMMSS, with Z for UTC), as libical takes the
// digits (it checks no ranges; a time that is not plausible counts as none).
bool PlainTime(std::string_view value, icaltimetype& time) {
    // Starting from the null time clears is_date and the zone, which the branches below set only
    // where they apply.
    time = icaltime_null_time();
    // The three lengths are those of 20240105, 20240105T093000 and 20240105T093000Z. Testing them
    // first keeps the fixed positions read below inside the value.
    if (value.size() != 8 && value.size() != 15 && value.size() != 16)
        return false;
    if (!Digits(value, 0, 4, time.year) || !Digits(value, 4, 2, time.month) ||
        !Digits(value, 6, 2, time.day))
        return false;
    if (value.size() == 8) {
        time.is_date = 1;
    } else {
        if (value[8] != 'T' || !Digits(value, 9, 2, time.hour) ||
            !Digits(value, 11, 2, time.minute) || !Digits(value, 13, 2, time.second))
            return false;
        if (value.size() == 16) {
            if (value[15] != 'Z')
                return false;
            // The pointer is libical's own shared UTC zone, so nothing here has to free it.
            time.zone = icaltimezone_get_utc_timezone();
        }
    }
    // A value of nothing but zeros reads as the null time, which stands for no time at all, so the
    // line is left to libical.
    return !icaltime_is_null_time(time);
}

// At most nine digits are taken, so the largest result, 999999999, fits a 32-bit int. A lone minus
// sign is refused by the size test, and a plus sign by Digits.
bool PlainInteger(std::string_view value, int& number) {
    const bool negative = value.front() == '-';
    const std::size_t from = negative ? 1 : 0;
    if (value.size() <= from || value.size() - from > 9 ||
        !Digits(value, from, value.size() - from, number))
        return false;
    if (negative)
        number = -number;
    return true;
}

// An exact comparison: a word in small letters does not match, and the event then goes to libical.
bool OneOf(std::string_view value, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), value) != words.end();
}

// A text value that libical takes as it is: without escapes.
bool PlainText(std::string_view value) {
    return value.find('\\') == std::string_view::npos;
}

// False means that the line is not certain to be read as libical would, not that it is wrong. It
// expects a line that SplitPlain accepted, so the value is not empty.
bool ReadPlainLine(const PlainLine& line, RawEvent& raw) {
    const std::string_view name = line.name, value = line.value;
    if (IsTimeProperty(name)) {
        icaltimetype time;
        if (!PlainTime(value, time))
            return false;
        // An implausible time does not refuse the line. It is stored as an absent start, end or
        // recurrence id, or dropped if it is an EXDATE, just as ReadEvent does.
        RawTime t = TimeOf(time, line.tzid);
        if (name == "DTSTART")
            raw.start = std::move(t);
        else if (name == "DTEND")
            raw.end = std::move(t);
        else if (name == "RECURRENCE-ID")
            raw.recurrenceId = std::move(t);
        else if (t.present)
            raw.exdates.push_back(std::move(t));
        return true;
    }
    if (name == "RRULE") {
        // What libical's own parse of the value does: a rule it cannot read is an error there.
        std::string text(value);
        icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
        // A rule with a calendar scale is left to libical's own reading. The scale's text belongs
        // to no property here, unlike in ReadEvent, so it is freed before the rule is given up.
        if (rule.rscale) {
            icalmemory_free_buffer(rule.rscale);
            return false;
        }
        if (rule.freq == ICAL_NO_RECURRENCE)
            return false;
        raw.rules.push_back(rule);
        return true;
    }
    if (name == "DURATION") {
        std::string text(value);
        icaldurationtype duration = icaldurationtype_from_string(text.c_str());
        // A bad duration must not pass as one of zero seconds, so the event goes to libical, which
        // deals with the error in its own way.
        if (icaldurationtype_is_bad_duration(duration))
            return false;
        raw.durationSeconds = DurationSeconds(duration);
        return true;
    }
    if (name == "UID" || name == "SUMMARY") {
        if (!PlainText(value))
            return false;
        (name == "UID" ? raw.uid : raw.summary) = std::string(value);
        return true;
    }
    if (name == "CATEGORIES") {
        // A list: each of its values a category of its own.
        if (!PlainText(value) || value.find('"') != std::string_view::npos)
            return false;
        for (std::size_t from = 0;;) {
            // Without a further comma, find gives npos, and min turns that into the end of the
            // value. For Work,Home the commas are at 4 and then 9, the size, so Work and Home are
            // added and the loop returns.
            const std::size_t comma = std::min(value.find(',', from), value.size());
            const std::string_view category = value.substr(from, comma - from);
            // An empty part, as in Work,,Home, or a blank after the comma refuses the line.
            // Categories added before it stay in raw, which is why a refused raw cannot be used.
            if (!Unpadded(category))
                return false;
            AddCategory(raw, category);
            if (comma == value.size())
                return true;
            from = comma + 1;
        }
    }
    if (name == "SEQUENCE")
        return PlainInteger(value, raw.sequence);
    if (name == "STATUS") {
        // Only words known here are taken. Any other is left to libical to judge, instead of being
        // read as neither cancelled nor tentative.
        if (!OneOf(value, {"TENTATIVE", "CONFIRMED", "CANCELLED", "NEEDS-ACTION", "COMPLETED",
                           "IN-PROCESS", "DRAFT", "FINAL"}))
            return false;
        raw.cancelled = value == "CANCELLED";
        raw.tentative = value == "TENTATIVE";
        return true;
    }
    if (name == "TRANSP") {
        if (!OneOf(value, {"OPAQUE", "OPAQUE-NOCONFLICT", "TRANSPARENT", "TRANSPARENT-NOCONFLICT"}))
            return false;
        raw.transparent = value == "TRANSPARENT" || value == "TRANSPARENT-NOCONFLICT";
        return true;
    }
    if (name == "X-MICROSOFT-CDO-BUSYSTATUS") {
        if (!PlainText(value))
            return false;
        // An unknown word does not refuse the line: it gives -1, as it does in ReadEvent.
        raw.cdoBusy = CdoBusyStatus(value);
        return true;
    }
    return false;  // RDATE (periods, lists), and names not in capitals
}

}  // namespace

// Stops at the first line that is not plain. Raw then still holds what the earlier lines put in,
// so after a false it is not to be taken as an event or handed on for more reading. With no lines
// the result is true and raw is unchanged.
bool ReadPlainEvent(const std::string* lines, std::size_t count, RawEvent& raw) {
    for (std::size_t i = 0; i < count; ++i) {
        // Made anew for each line, so that the zone of one line cannot carry over to a later line
        // without a TZID.
        PlainLine line;
        if (!SplitPlain(lines[i], line) || !ReadPlainLine(line, raw))
            return false;
    }
    return true;
}

}  // namespace platform::calendar
