// Helpers of the window tests: a device with the program's files, program runs started the way
// the phone starts them, and the automation of their windows through mxbdevice ui.
#pragma once

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/Windows.h"
#include "support/TempDevice.h"
#include "support/WaitFor.h"

namespace uitest {

std::string GlobalFileText();
void DeleteModeFile(int mode);

HWND WaitForWindow(const std::wstring& title);
int CountWindowsTitled(const std::wstring& title);

// Runs of MXBTools started detached, as a tap starts them; those still alive when the test
// ends are stopped.
class ProgramRuns {
  public:
    ~ProgramRuns();
    long Start(const std::vector<std::wstring>& words);
    // A host program in the background (mxbdevice window ...).
    long StartHost(const std::filesystem::path& program, const std::vector<std::string>& args);
    bool WaitForEnd(long pid, int timeoutMs = 20000);

  private:
    std::vector<long> pids_;
};

struct ListedItem {
    std::string path;
    bool expanded = false;
    bool button = false;
    int picture = -1;
    bool selected = false;
};

// A report list's row: its texts, column by column.
struct ListedRow {
    std::vector<std::string> texts;
    bool selected = false;
};

struct ListedControl {
    int index = -1;
    std::string name;
    std::string kind;
    std::string text;
    double x = 0, y = 0, width = 0, height = 0;
    bool enabled = false;
    bool visible = false;
    bool covered = false;  // a window above lies over it
    std::optional<bool> checked;
    std::vector<std::string> items;
    int selected = -1;
    bool password = false;
    std::string handle;
    std::vector<ListedItem> treeItems;
    const ListedItem* Item(const std::string& path) const;
    bool editable = false;  // a list with an edit field
    // A list's text as its closed box shows it, where that is shortened to fit; else empty.
    std::string shown;
    // A report list's columns (headers and widths in layout units), its selection mark and its
    // rows from the top.
    std::vector<std::string> columns;
    std::vector<int> widths;
    int mark = -1;
    std::vector<ListedRow> rows;
    // The texts of the rows, each row's joined by "|": {"M-W-F--|07:05", ...}.
    std::vector<std::string> RowTexts() const;
};

struct Listing {
    std::string title;
    std::string handle;
    int x = 0, y = 0, width = 0, height = 0, scale = 0;
    bool visible = false;
    bool covered = false;
    std::vector<ListedControl> controls;
    const ListedControl* Find(const std::string& text) const;
    // The control of that name; a failed test and an empty control when there is none.
    const ListedControl& Named(const std::string& name) const;
};

// The rows of a picture's area that hold pixels of the panel's text colour: whether the text of
// a control stays inside its box, and its lines, each a band of such rows.
std::vector<bool> TextRows(const QImage& picture, const QRect& area);
int TextBands(const std::vector<bool>& rows);

// mxbdevice ui WORDS...
mxbtest::RunResult Ui(const std::vector<std::string>& words);
// The parsed answer of `mxbdevice ui list TITLE` (a failed test when it fails).
Listing UiList(const std::string& title);
Listing ParseListing(const std::string& answer);

}  // namespace uitest
