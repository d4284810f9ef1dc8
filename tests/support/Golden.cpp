/*
 * Compares a text with a golden file and explains a difference as a unified diff. The comparison
 * itself is made on the raw bytes; only after it fails are both texts made printable, written to a
 * temporary folder and given to the diff program.
 */
#include "support/Golden.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>

#include "support/TempDevice.h"

namespace mxbtest {

namespace {

// Line feeds and tabs stay as they are, so that diff still works line by line. Other control
// characters become escapes, for example byte 0x1B becomes \x1B, and bytes from 0x80 up pass
// through, which keeps UTF-8 readable.
std::string Visible(const std::string& text) {
    std::string shown;
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\0') {
            shown += "\\0";
        } else if (byte < 0x20 && c != '\n' && c != '\t') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

// The output of diff -u between the two texts.
std::string UnifiedDiff(const std::string& expected, const std::string& actual,
                        const std::string& label) {
    // mkdtemp replaces the X letters in place, so this must be a writable array, and each call
    // gets a folder of its own.
    char folder[] = "/tmp/mxb-golden-XXXXXX";
    if (!mkdtemp(folder))
        return "(no folder for the diff)";
    std::filesystem::path base(folder);
    WriteHostFile(base / "golden", Visible(expected));
    WriteHostFile(base / "actual", Visible(actual));
    std::string command = "diff -u --label '" + label + "' --label 'written' '" +
                          (base / "golden").string() + "' '" + (base / "actual").string() + "'";
    std::string diff;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, out)) > 0)
            diff.append(buffer, n);
        pclose(out);
    }
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    // The diff can be empty though the texts differ: a carriage return and a written-out \r look
    // the same once made visible.
    return diff.empty() ? "(diff gave nothing)" : diff;
}

}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& actual,
                                         const std::filesystem::path& golden) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(golden, error))
        return ::testing::AssertionFailure() << "the golden file " << golden << " is missing";
    std::string expected = ReadHostFile(golden);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from " << golden.filename() << ":\n"
                                         << UnifiedDiff(expected, actual, golden.filename());
}

}  // namespace mxbtest
