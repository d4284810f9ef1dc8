// Reading back what mxbdevice writes for scripts (--format tsv|json), as a script would: every
// record as its fields by name, each value as text (a JSON number or truth in its spelling, null
// and an empty TSV field as ""), so that the two forms can be compared with each other and with
// the people's form.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mxbtest {

using Record = std::map<std::string, std::string>;

struct ReadRecords {
    std::vector<std::string> names;  // in the order TSV's header gives them
    std::vector<Record> records;
    std::string error;  // why the text is not of its form, "" when it is
};

// A header line of names, then a line a record with as many fields; \t, \n, \r, \\ undone.
ReadRecords ReadTsv(const std::string& text);
// An array of objects, or a single object (one record); parsed by Qt's JSON reader.
ReadRecords ReadJson(const std::string& text);

}  // namespace mxbtest
