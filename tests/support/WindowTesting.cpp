/*
 * Drives the program's windows from a test process: it starts runs, waits for their windows and
 * reads back what they show. UiList asks mxbdevice ui for a window's listing through Ui, and
 * ParseListing turns the answer, line by line, into a Listing that tests search by text, name or
 * path. Pairs leaves quoted values as they were written, so whoever takes a value out undoes the
 * quoting. ProgramRuns keeps the pids it started and signals those still alive when it is
 * destroyed. TextRows and TextBands work on a picture instead: the rows from the first are what
 * the second counts.
 */
#include "support/WindowTesting.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>

#include <QColor>
#include <algorithm>
#include <sstream>

#include "core/ModeFiles.h"
#include "platform/base/ProcessIdentity.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/process/Process.h"

using namespace core;

// StartHost hands this to posix_spawn, so a host program inherits the offscreen setting that
// kOffscreen puts into the environment.
extern char** environ;

namespace uitest {

namespace {

// Child runs of the program never show their windows on a desktop the tests run on.
[[maybe_unused]] const int kOffscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 1); }();

// Given to CreateProcessW as the application name, apart from the command line, so the words
// passed to Start do not include the program.
const wchar_t* kProgram = L"\\Program Files\\MXBTools\\MXBTools.exe";

// Drops the first and last character without looking at them, so the text must still have both its
// quotes. An escaped n becomes a line break; another escaped character stands for itself. Fewer
// than three characters give an empty string.
std::string Unquote(const std::string& quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        // An escape needs a character between the backslash and the closing quote. A backslash
        // that is the last character inside is copied as it stands.
        if (quoted[i] == '\\' && i + 2 < quoted.size()) {
            ++i;
            out += quoted[i] == 'n' ? '\n' : quoted[i];
            continue;
        }
        out += quoted[i];
    }
    return out;
}

// The end of the quoted text that starts at begin (one past its closing quote).
std::size_t QuotedEnd(const std::string& text, std::size_t begin) {
    std::size_t at = begin + 1;
    // An escape is stepped over as a pair, so an escaped quote does not end the text: for "a\"b"
    // from 0 the scan visits 1, 2, 4 and 5, and the result is 6.
    while (at < text.size() && text[at] != '"')
        at += text[at] == '\\' ? 2 : 1;
    // When the closing quote is missing, the scan can stop one past the size; the limit keeps the
    // result usable as a position for the callers' substr.
    return std::min(at + 1, text.size());
}

// key=value pairs; a value is a number, or a quoted text, or a comma-separated run of them. A
// list's entries make a line as long as they are many, so it is read in one pass.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t at = 0;
    while (at < line.size()) {
        // Whichever comes first decides: a space means a bare word such as the leading "control",
        // an equals sign ends a key.
        const std::size_t end = line.find_first_of(" =", at);
        if (end == std::string::npos || line[end] == ' ') {
            at = end == std::string::npos ? line.size() : end + 1;  // a word without a value
            continue;
        }
        const std::string key = line.substr(at, end - at);
        std::size_t valueEnd = end + 1;
        if (valueEnd < line.size() && line[valueEnd] == '"') {
            valueEnd = QuotedEnd(line, valueEnd);
            // The run goes on only where a quote follows the comma, so "x","y z" is one value, and
            // the space inside its second text does not cut it.
            while (valueEnd + 1 < line.size() && line[valueEnd] == ',' && line[valueEnd + 1] == '"')
                valueEnd = QuotedEnd(line, valueEnd + 1);
        } else {
            // An unquoted value ends at the next space or the line's end; commas stay in it, so
            // widths=40,60 gives "40,60".
            valueEnd = std::min(line.find(' ', valueEnd), line.size());
        }
        pairs.emplace_back(key, line.substr(end + 1, valueEnd - end - 1));
        at = valueEnd + 1;
    }
    return pairs;
}

// Reads "x","y" as the two items x and y. An empty value gives no items, while a lone pair of
// quotes gives one empty item.
std::vector<std::string> QuotedList(const std::string& value) {
    std::vector<std::string> items;
    for (std::size_t at = 0; at < value.size() && value[at] == '"';) {
        const std::size_t end = QuotedEnd(value, at);
        items.push_back(Unquote(value.substr(at, end - at)));
        at = end + 1;  // past the comma
    }
    return items;
}

}  // namespace

// A read that gives no value comes back as empty text, so callers cannot tell it from an empty
// file.
std::string GlobalFileText() {
    return platform::ReadDeviceFile(GlobalSettingsPath()).value_or("");
}

// The result of the deletion is not looked at, so a test hears nothing if there was no file to
// delete.
void DeleteModeFile(int mode) {
    DeleteFileW(ModeFilePath(mode).c_str());
}

// Looks once, without waiting, and counts hidden windows too, unlike WaitForWindow.
int CountWindowsTitled(const std::wstring& title) {
    int count = 0;
    for (const platform::WindowInfo& window : platform::ListWindows())
        if (!window.parent && window.title == title)
            ++count;
    return count;
}

// Polls for up to WaitFor's default time and returns null, without failing the test, when no
// visible top-level window had the title. If several match in one look, the last one listed is
// returned.
HWND WaitForWindow(const std::wstring& title) {
    HWND found = nullptr;
    mxbtest::WaitFor([&] {
        for (const platform::WindowInfo& window : platform::ListWindows())
            if (!window.parent && window.title == title && window.visible)
                found = window.handle;
        return found != nullptr;
    });
    return found;
}

// Sends the signal and does not wait, so a run may still be ending after the destructor returns.
ProgramRuns::~ProgramRuns() {
    for (long pid : pids_)
        if (platform::ProcessAlive(pid))
            kill(static_cast<pid_t>(pid), SIGTERM);
}

long ProgramRuns::Start(const std::vector<std::wstring>& words) {
    std::wstring line = platform::JoinCommandLine(words);
    PROCESS_INFORMATION info{};
    // CreateProcessW takes a writable command line, hence data() on a local copy; without words it
    // gets null rather than an empty line.
    if (!CreateProcessW(kProgram, words.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, nullptr, &info)) {
        // The failure does not stop the test. The 0 is kept out of pids_, since kill with pid 0
        // would signal the test's own process group.
        ADD_FAILURE() << "MXBTools did not start";
        return 0;
    }
    // Closing the handles does not end the process; from here on it is followed by its pid alone.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    pids_.push_back(static_cast<long>(info.dwProcessId));
    return static_cast<long>(info.dwProcessId);
}

long ProgramRuns::StartHost(const std::filesystem::path& program,
                            const std::vector<std::string>& args) {
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of words, so words must not change or go away before
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Takes the program as a path, with no search through PATH, and returns an error number
    // instead of setting errno.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << program << " did not start";
        return 0;
    }
    pids_.push_back(pid);
    return pid;
}

// Asks whether the process is alive rather than collecting it, so the caller learns that it ended
// but not its exit code.
bool ProgramRuns::WaitForEnd(long pid, int timeoutMs) {
    return mxbtest::WaitFor([pid] { return !platform::ProcessAlive(pid); }, timeoutMs);
}

// Gives the first control whose whole text matches, or null without failing the test. The pointer
// leads into controls, so it lasts no longer than the listing.
const ListedControl* Listing::Find(const std::string& text) const {
    for (const ListedControl& control : controls)
        if (control.text == text)
            return &control;
    return nullptr;
}

const ListedControl& Listing::Named(const std::string& name) const {
    for (const ListedControl& control : controls)
        if (control.name == name)
            return control;
    ADD_FAILURE() << "no control named " << name << " in " << title;
    // Static, so that the returned reference stays valid after the call and the test can go on
    // past the failure.
    static const ListedControl none;
    return none;
}

const ListedItem* ListedControl::Item(const std::string& path) const {
    for (const ListedItem& item : treeItems)
        if (item.path == path)
            return &item;
    return nullptr;
}

std::vector<std::string> ListedControl::RowTexts() const {
    std::vector<std::string> joined;
    for (const ListedRow& row : rows) {
        std::string line;
        // The bar goes before every column but the first, so empty columns keep their place: "a",
        // "" and "c" give "a||c".
        for (std::size_t column = 0; column < row.texts.size(); ++column)
            line += (column ? "|" : "") + row.texts[column];
        joined.push_back(line);
    }
    return joined;
}

// The first entry belongs to area.top(), and both edges are included because QRect's bottom and
// right are the last row and column inside it. The area is in the picture's own pixels.
std::vector<bool> TextRows(const QImage& picture, const QRect& area) {
    const QColor text(0xDF, 0xEF, 0xF9);
    std::vector<bool> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x) {
            // The differences of the three channels are added up: white is 32 + 16 + 6 = 54 away
            // and counts as text, black is 223 + 239 + 249 = 711 away and does not.
            const QColor c = picture.pixelColor(x, y);
            // Near enough, as the text's edges blend into what is behind it.
            ink = std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) +
                      std::abs(c.blue() - text.blue()) <
                  160;
        }
        rows.push_back(ink);
    }
    return rows;
}

// Counts the rows where a band begins, that is, set rows with no set row just before: no, yes,
// yes, no, yes gives 2.
int TextBands(const std::vector<bool>& rows) {
    int bands = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        bands += rows[i] && (i == 0 || !rows[i - 1]);
    return bands;
}

mxbtest::RunResult Ui(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"ui"};
    args.insert(args.end(), words.begin(), words.end());
    return mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), args);
}

// Order matters: row and item lines belong to the control line last read before them, and are
// passed over if there was none. Unknown lines and keys are ignored.
Listing ParseListing(const std::string& answer) {
    Listing listing;
    std::size_t start = 0;
    while (start < answer.size()) {
        std::size_t end = answer.find('\n', start);
        if (end == std::string::npos)
            end = answer.size();
        std::string line = answer.substr(start, end - start);
        start = end + 1;
        auto pairs = Pairs(line);
        if (line.rfind("window ", 0) == 0) {
            for (const auto& [key, value] : pairs) {
                if (key == "title")
                    listing.title = Unquote(value);
                if (key == "handle")
                    listing.handle = value;
                if (key == "visible")
                    listing.visible = value == "1";
                if (key == "covered")
                    listing.covered = value == "1";
                // std::stoi throws on text that does not start with a number, so a malformed
                // answer ends the test with an exception.
                if (key == "x")
                    listing.x = std::stoi(value);
                if (key == "y")
                    listing.y = std::stoi(value);
                if (key == "width")
                    listing.width = std::stoi(value);
                if (key == "height")
                    listing.height = std::stoi(value);
                if (key == "scale")
                    listing.scale = std::stoi(value);
            }
        } else if (line.rfind("control ", 0) == 0) {
            ListedControl c;
            for (const auto& [key, value] : pairs) {
                if (key == "index")
                    c.index = std::stoi(value);
                if (key == "name")
                    c.name = value;
                if (key == "handle")
                    c.handle = value;
                if (key == "password")
                    c.password = value == "1";
                if (key == "covered")
                    c.covered = value == "1";
                if (key == "kind")
                    c.kind = value;
                if (key == "text")
                    c.text = Unquote(value);
                if (key == "shown")
                    c.shown = Unquote(value);
                if (key == "x")
                    c.x = std::stod(value);
                if (key == "y")
                    c.y = std::stod(value);
                if (key == "width")
                    c.width = std::stod(value);
                if (key == "height")
                    c.height = std::stod(value);
                if (key == "enabled")
                    c.enabled = value == "1";
                if (key == "visible")
                    c.visible = value == "1";
                // Left empty when the line has no such key, so a control without a check state
                // differs from an unchecked one.
                if (key == "checked")
                    c.checked = value == "1";
                if (key == "items")
                    c.items = QuotedList(value);
                if (key == "selected")
                    c.selected = std::stoi(value);
                if (key == "editable")
                    c.editable = value == "1";
                if (key == "columns")
                    c.columns = QuotedList(value);
                if (key == "widths") {
                    std::istringstream numbers(value);
                    for (std::string number; std::getline(numbers, number, ',');)
                        c.widths.push_back(std::stoi(number));
                }
                if (key == "mark")
                    c.mark = std::stoi(value);
            }
            listing.controls.push_back(c);
        } else if (line.rfind("row ", 0) == 0 && !listing.controls.empty()) {
            ListedRow row;
            for (const auto& [key, value] : pairs) {
                if (key == "texts")
                    row.texts = QuotedList(value);
                if (key == "selected")
                    row.selected = value == "1";
            }
            listing.controls.back().rows.push_back(row);
        } else if (line.rfind("item ", 0) == 0 && !listing.controls.empty()) {
            ListedItem item;
            for (const auto& [key, value] : pairs) {
                if (key == "path")
                    item.path = Unquote(value);
                if (key == "expanded")
                    item.expanded = value == "1";
                if (key == "button")
                    item.button = value == "1";
                if (key == "picture")
                    item.picture = std::stoi(value);
                if (key == "selected")
                    item.selected = value == "1";
            }
            listing.controls.back().treeItems.push_back(item);
        }
    }
    return listing;
}

Listing UiList(const std::string& title) {
    mxbtest::RunResult listed = Ui({"list", title});
    // A failed run is reported but does not stop here; whatever it printed is still parsed, and
    // missing lines leave the defaults.
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    return ParseListing(listed.out);
}

}  // namespace uitest
