// The forms a listing of mxbdevice comes in: the people's, each command's own and the default,
// and two for scripts, chosen with --format: TSV (a header line of the field names, then a line
// a record, tabs, line breaks and backslashes written as \t, \n, \r and \\) and JSON (an array
// of objects, one a line, or one object for a command that shows a single record). Every field
// is whole in both, never padded or cut.
#pragma once

#include <concepts>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "device/CommandLine.h"

namespace mxbdevice {

enum class OutputFormat { kPeople, kTsv, kJson };

// The option, for the table of a command that lists.
inline constexpr OptionSpec kFormatOption = {
    "--format", "tsv|json", "for scripts: tab-separated values with a header line, or JSON"};

// The form the command line asks for. A value --format does not know is a wrong command line:
// it is reported, and nullopt tells the command to end with kExitUsage.
std::optional<OutputFormat> ChosenFormat(const Invocation& invocation);

// A field's value: a text, a number, a truth, or nothing (JSON's null, an empty TSV field).
class Value {
  public:
    Value() = default;
    Value(std::string text) : kind_(Kind::kText), text_(std::move(text)) {}
    Value(const char* text) : Value(std::string(text)) {}
    Value(bool truth) : kind_(Kind::kTruth), text_(truth ? "true" : "false") {}
    template <std::integral Number>
    requires(!std::same_as<Number, bool>) Value(Number number)
        : kind_(Kind::kNumber), text_(std::to_string(number)) {}
    template <typename Inner>
    Value(const std::optional<Inner>& maybe) {
        if (maybe)
            *this = Value(*maybe);
    }

    std::string Tsv() const;
    std::string Json() const;

  private:
    enum class Kind { kNothing, kText, kNumber, kTruth };
    Kind kind_ = Kind::kNothing;
    std::string text_;
};

// Writes records of the named fields to standard output as they come, so that a listing that
// goes on (journal --follow) can be read while it grows. The JSON array is closed by End or
// at the latest when the writer goes.
class RecordWriter {
  public:
    // format is kTsv or kJson; names are the fields' names, lower case with underscores.
    RecordWriter(OutputFormat format, std::vector<std::string> names);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // One value for each name, in their order.
    void Write(const std::vector<Value>& values);
    void End();

  private:
    OutputFormat format_;
    std::vector<std::string> names_;
    bool written_ = false;
    bool ended_ = false;
};

// A single record: TSV's header line and one line, or one JSON object.
void WriteRecord(OutputFormat format, const std::vector<std::string>& names,
                 const std::vector<Value>& values);

// A field name made of a label a person reads: "Current mode" is current_mode.
std::string FieldName(const std::string& label);

}  // namespace mxbdevice
