/*
 * Turns records into tab-separated lines or JSON on standard output and picks the format from the
 * command line. Values pass through Value::Tsv or Value::Json, which escape text for their format,
 * and are then joined into a line or an object. RecordWriter streams many records and keeps track
 * of the JSON array's brackets and commas between calls, while WriteRecord prints a single one
 * without an array.
 */
#include "device/OutputFormat.h"

#include <cctype>

namespace mxbdevice {

namespace {

// The length of the well-formed UTF-8 sequence at text[at], 0 when there is none: JSON must be
// valid UTF-8 whatever a device's texts hold.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // Lead bytes 0x80 to 0xC1 and those above 0xF4 start no valid sequence: they are continuation
    // bytes, overlong two-byte forms or values beyond Unicode.
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // Must come before the continuation bytes are read: for the bytes E2 82 at the end of a text
    // the length is 3 but only 2 remain, so the result is 0.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && byte(at + 1) < 0xA0) || (lead == 0xED && byte(at + 1) > 0x9F) ||
        (lead == 0xF0 && byte(at + 1) < 0x90) || (lead == 0xF4 && byte(at + 1) > 0x8F))
        return 0;
    return length;
}

// Quotes and escapes a text, stepping by whole UTF-8 sequences so that multi-byte characters are
// copied unchanged.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = SequenceLength(text, i);
        // Only one byte is skipped, so valid text right after a broken sequence survives: E2 82
        // followed by "a" gives two replacement characters and then "a".
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out + "\"";
}

// Tabs and line ends inside a field would break the columns and rows. The backslash is doubled so
// that a typed \n stays distinct from an escaped line end.
std::string TsvField(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Joins fields that are already escaped; TsvHeader and TsvRecord do the escaping first.
std::string TsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + fields[i];
    return line + "\n";
}

std::string TsvHeader(const std::vector<std::string>& names) {
    std::vector<std::string> fields;
    for (const std::string& name : names)
        fields.push_back(TsvField(name));
    return TsvLine(fields);
}

std::string TsvRecord(const std::vector<Value>& values) {
    std::vector<std::string> fields;
    for (const Value& value : values)
        fields.push_back(value.Tsv());
    return TsvLine(fields);
}

// The names decide the shape: a name without a value gets null, and values beyond the last name
// are dropped.
std::string JsonObject(const std::vector<std::string>& names, const std::vector<Value>& values) {
    std::string object = "{";
    for (std::size_t i = 0; i < names.size(); ++i)
        object += (i ? "," : "") + JsonString(names[i]) + ":" +
                  (i < values.size() ? values[i].Json() : "null");
    return object + "}";
}

}  // namespace

// Without the option the output is for people. An unknown word is reported here, so a caller that
// gets nullopt only has to return its usage exit code.
std::optional<OutputFormat> ChosenFormat(const Invocation& invocation) {
    std::optional<std::string> value = invocation.Value(kFormatOption.name);
    if (!value)
        return OutputFormat::kPeople;
    if (*value == "tsv")
        return OutputFormat::kTsv;
    if (*value == "json")
        return OutputFormat::kJson;
    (void)UsageError(invocation, "--format is tsv or json, not '" + *value + "'");
    return std::nullopt;
}

std::string Value::Tsv() const {
    return TsvField(text_);
}

std::string Value::Json() const {
    switch (kind_) {
        case Kind::kNothing:
            return "null";
        case Kind::kText:
            return JsonString(text_);
        case Kind::kNumber:
        // Numbers and truth values go out unquoted, so their text must already be a valid JSON
        // literal.
        case Kind::kTruth:
            return text_;
    }
    return "null";
}

// The TSV header is written at once, so even a run without records prints its column names; JSON
// output starts with the first record or with End.
RecordWriter::RecordWriter(OutputFormat format, std::vector<std::string> names)
    : format_(format), names_(std::move(names)) {
    if (format_ == OutputFormat::kTsv)
        std::fputs(TsvHeader(names_).c_str(), stdout);
}

RecordWriter::~RecordWriter() {
    End();
}

// The separator goes before each JSON record, since the writer cannot know which is the last: two
// records give "[", the first object, a comma, the second, and End adds "]".
void RecordWriter::Write(const std::vector<Value>& values) {
    if (format_ == OutputFormat::kTsv)
        std::fputs(TsvRecord(values).c_str(), stdout);
    else
        std::fputs(((written_ ? ",\n" : "[\n") + JsonObject(names_, values)).c_str(), stdout);
    written_ = true;
}

// Works once, so an explicit call followed by the destructor closes the array a single time. With
// no record written, the JSON is still a valid empty array.
void RecordWriter::End() {
    if (ended_)
        return;
    ended_ = true;
    if (format_ == OutputFormat::kJson)
        std::fputs(written_ ? "\n]\n" : "[]\n", stdout);
    std::fflush(stdout);
}

void WriteRecord(OutputFormat format, const std::vector<std::string>& names,
                 const std::vector<Value>& values) {
    if (format == OutputFormat::kTsv)
        std::fputs((TsvHeader(names) + TsvRecord(values)).c_str(), stdout);
    else
        std::fputs((JsonObject(names, values) + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Makes a field name from a label: letters and digits in lower case, each run of other characters
// as one underscore, none at either end. "Headset key: (on)" becomes "headset_key_on"; a label
// without letters or digits gives an empty name.
std::string FieldName(const std::string& label) {
    std::string name;
    for (char c : label) {
        // std::isalnum is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            name += static_cast<char>(std::tolower(u));
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

}  // namespace mxbdevice
