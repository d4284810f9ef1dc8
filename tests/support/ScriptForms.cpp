/*
 * Turns script output, TSV or JSON, into records of plain text so that the two can be compared.
 * ReadTsv cuts the text into lines and SplitTabs cuts each line into fields, with the first line
 * naming the fields of those after it. ReadJson lets Qt parse and passes each object through
 * FromObject, which has Text spell the values. Both stop at the first error they find, and records
 * read before it stay in the result.
 */
#include "support/ScriptForms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace mxbtest {

namespace {

// Splits at raw tabs and undoes escapes in the same pass, so an escaped tab stays inside its
// field. An empty line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // The character after the backslash is consumed here, so \\t reads as a backslash and
            // a t, not as a tab. A lone backslash at the line's end is kept.
            char escaped = line[++i];
            fields.back() += escaped == 't'   ? '\t'
                             : escaped == 'n' ? '\n'
                             : escaped == 'r' ? '\r'
                                              : escaped;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string Text(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString().toStdString();
        case QJsonValue::Double:
            return std::to_string(value.toInteger());
        case QJsonValue::Bool:
            return value.toBool() ? "true" : "false";
        case QJsonValue::Null:
            return "";
        // Arrays and nested objects get a marker text instead of passing as empty.
        default:
            return "<not a plain value>";
    }
}

Record FromObject(const QJsonObject& object) {
    Record record;
    for (auto it = object.begin(); it != object.end(); ++it)
        record[it.key().toStdString()] = Text(it.value());
    return record;
}

}  // namespace

ReadRecords ReadTsv(const std::string& text) {
    ReadRecords read;
    // With a newline at the end, each find in the loop succeeds, so end is never npos.
    if (text.empty() || text.back() != '\n') {
        read.error = "no header line, or a last line without its end";
        return read;
    }
    std::size_t at = 0;
    bool header = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::vector<std::string> fields = SplitTabs(text.substr(at, end - at));
        at = end + 1;
        if (header) {
            read.names = fields;
            header = false;
            continue;
        }
        if (fields.size() != read.names.size()) {
            read.error = "a line of " + std::to_string(fields.size()) + " fields under " +
                         std::to_string(read.names.size()) + " names";
            return read;
        }
        Record record;
        for (std::size_t i = 0; i < fields.size(); ++i)
            record[read.names[i]] = fields[i];
        read.records.push_back(record);
    }
    return read;
}

ReadRecords ReadJson(const std::string& text) {
    ReadRecords read;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError) {
        read.error = error.errorString().toStdString() + " at " + std::to_string(error.offset);
        return read;
    }
    if (document.isObject()) {
        read.records.push_back(FromObject(document.object()));
        return read;
    }
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) {
            read.error = "an element of the array is not an object";
            return read;
        }
        read.records.push_back(FromObject(value.toObject()));
    }
    return read;
}

}  // namespace mxbtest
