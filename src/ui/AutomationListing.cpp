/*
 * Turns a window's live widgets into the text answer that automation reads, and decides whether a
 * finger could reach them. Reachable looks at the window itself and at the process's modal window,
 * while Screen takes a snapshot of the windows that lie above it on the screen. ListWindow
 * combines both: it takes one snapshot, then walks the controls in order and writes a line for
 * each, with tree items or report rows after it. CoveringWindow answers the same covering question
 * for a single control from a fresh snapshot. Nothing is kept between calls, so an answer holds
 * only for the moment it was made.
 */
#include "ui/AutomationListing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdio>

#include "ui/Controls.h"
#include "ui/PanelWindow.h"
#include "ui/ReportList.h"

namespace ui {

namespace {

// Works on the UTF-8 bytes, which is safe because no byte of a multi-byte character equals a
// quote, a backslash or a newline. The path \My Documents comes out as "\\My Documents".
std::string Quoted(const QString& text) {
    std::string out = "\"";
    for (char c : text.toStdString()) {
        if (c == '"' || c == '\\')
            out += '\\';
        // A raw newline would end the record early, since each control, item and row is one line
        // of the answer.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

const char* Flag(bool on) {
    return on ? "1" : "0";
}

// A pixel value in layout units; the graph window's label may sit half a unit off the grid.
std::string Layout(int pixels, int scale) {
    // Whole units print without a decimal: at scale 2, 30 pixels give "15" and 33 give "16.5".
    if (pixels % scale == 0)
        return std::to_string(pixels / scale);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(pixels) / scale);
    return text;
}

// Pads the handle with zeros to at least eight hex digits, so 0x24 reads 0x00000024.
std::string HandleText(HWND handle) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(handle)));
    return text;
}

// Writes a line for each item the iterator meets, tied to its control by index. With no current
// item the pointer is null and every line says selected=0.
std::string TreeItems(const TreeControl& tree, int index) {
    std::string out;
    const TreeItem* current = tree.currentItem();
    // The iterator takes only a non-const tree; the cast is for that alone, and the loop just
    // reads.
    for (QTreeWidgetItemIterator it(const_cast<TreeControl*>(&tree)); *it; ++it) {
        const TreeItem* item = *it;
        out += "item control=" + std::to_string(index) +
               " path=" + Quoted(TreeControl::ItemPath(item)) +
               " expanded=" + Flag(item->isExpanded()) +
               " button=" + Flag(tree.HasExpandButton(item)) +
               " picture=" + std::to_string(tree.Picture(item)) +
               " selected=" + Flag(item == current) + "\n";
    }
    return out;
}

// Quoting each text before joining keeps a comma inside a text apart from the separators. An empty
// list gives an empty string.
std::string QuotedTexts(const QStringList& texts) {
    std::string out;
    for (int i = 0; i < texts.size(); ++i)
        out += (i ? "," : "") + Quoted(texts[i]);
    return out;
}

// The columns on the control's line; the rows follow it.
std::string ReportColumns(const ReportList& report) {
    std::string widths;
    for (int width : report.ColumnWidths())
        widths += (widths.empty() ? "" : ",") + std::to_string(width);
    return " columns=" + QuotedTexts(report.Headers()) + " widths=" + widths +
           " mark=" + std::to_string(report.SelectionMark());
}

// A mark of -1 equals no row index, so every row then says selected=0.
std::string ReportRows(const ReportList& report, int index) {
    std::string out;
    const int mark = report.SelectionMark();
    for (int row = 0; row < report.RowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < report.columnCount(); ++column)
            texts.push_back(report.RowText(row, column));
        out += "row control=" + std::to_string(index) + " index=" + std::to_string(row) +
               " texts=" + QuotedTexts(texts) + " selected=" + Flag(row == mark) + "\n";
    }
    return out;
}

// Edges that only touch do not overlap: a window ending at x=100 leaves a control starting at
// x=100 free.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The window's place on the screen and the windows above it there that show, of any process:
// what stands between a finger and the window's controls. Windows without an area (the hidden
// tool windows of the device and its programs) cover nothing.
struct Screen {
    RECT window{};
    std::vector<platform::WindowInfo> above;

    // Collects windows in the order ListWindows gives them and stops at the panel, so what came
    // before it counts as above. If the panel is not listed, the collected windows are dropped:
    // above stays empty and window stays all zero.
    explicit Screen(const PanelWindow& panel) {
        std::vector<platform::WindowInfo> higher;
        for (platform::WindowInfo& other : platform::ListWindows()) {
            if (other.handle == panel.Handle()) {
                window = other.rect;
                above = std::move(higher);
                return;
            }
            const RECT& r = other.rect;
            if (!other.parent && other.visible && r.right > r.left && r.bottom > r.top)
                higher.push_back(std::move(other));
        }
    }

    // The control's rectangle in screen pixels: its offset within the panel added to the panel's
    // corner. With the window at 55,99, a control at 15,5 starts at 70,104.
    RECT Of(const PanelWindow& panel, const QWidget* control) const {
        const QPoint at = control->mapTo(&panel, QPoint(0, 0));
        const LONG left = window.left + at.x();
        const LONG top = window.top + at.y();
        return RECT{left, top, left + control->width(), top + control->height()};
    }

    // The result points into above, so it must not outlive this Screen.
    const platform::WindowInfo* Over(const RECT& area) const {
        for (const platform::WindowInfo& other : above)
            if (Overlap(other.rect, area))
                return &other;
        return nullptr;
    }
};

}  // namespace

// An optional rather than a plain string, because a covering window may have an empty title and
// still covers.
std::optional<std::wstring> CoveringWindow(const PanelWindow& window, const QWidget* control) {
    const Screen screen(window);
    if (const platform::WindowInfo* over = screen.Over(screen.Of(window, control)))
        return over->title;
    return std::nullopt;
}

// The first reason that applies is the one reported. The modal window itself passes, so its own
// controls stay reachable while it runs.
platform::Status Reachable(const PanelWindow& window) {
    if (!window.isVisible())
        return platform::Status::Error("the window is hidden");
    if (!window.isEnabled())
        return platform::Status::Error("the window is disabled");
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &window)
        return platform::Status::Error("the window is covered by a modal window");
    return {};
}

std::string ListWindow(const PanelWindow& window) {
    const int scale = window.Scale();
    const bool reachable = static_cast<bool>(Reachable(window));
    // Asked again apart from Reachable, because a hidden or disabled window is unreachable without
    // being covered.
    QWidget* modal = QApplication::activeModalWidget();
    const bool underModal = modal && modal != &window;
    const Screen screen(window);
    std::string out =
        "window title=" + Quoted(window.windowTitle()) + " handle=" + HandleText(window.Handle()) +
        " x=" + std::to_string(window.x()) + " y=" + std::to_string(window.y()) +
        " width=" + std::to_string(window.width()) + " height=" + std::to_string(window.height()) +
        " scale=" + std::to_string(scale) + " visible=" + Flag(window.isVisible()) +
        " covered=" + Flag(underModal || screen.Over(screen.window)) + "\n";
    int index = 0;
    for (const PanelWindow::Control& control : window.Controls()) {
        const QWidget* w = control.widget;
        // ControlText knows no trees and would return an empty text, so a tree's comes from the
        // control record.
        const QString text = control.layout.kind == ControlKind::Tree
                                 ? QString::fromStdWString(control.text)
                                 : ControlText(w);
        out += "control index=" + std::to_string(index) +
               " name=" + (control.layout.name ? control.layout.name : "") +
               " kind=" + KindWord(control.layout.kind) + " text=" + Quoted(text) +
               " x=" + Layout(w->x(), scale) + " y=" + Layout(w->y(), scale) +
               " width=" + Layout(w->width(), scale) + " height=" + Layout(w->height(), scale);
        const bool covered = underModal || screen.Over(screen.Of(window, w));
        // isVisibleTo ignores whether the window itself is shown; reachable brings that in. A
        // disabled control can still be listed as visible, with enabled=0.
        out += std::string(" enabled=") + Flag(w->isEnabled()) +
               " visible=" + Flag(reachable && !covered && w->isVisibleTo(&window)) +
               " covered=" + Flag(covered) + " handle=" + HandleText(control.handle);
        // Check boxes, and the push-like ones to come, which are checkable buttons.
        if (auto* box = qobject_cast<const QAbstractButton*>(w); box && box->isCheckable())
            out += std::string(" checked=") + Flag(box->isChecked());
        if (auto* edit = qobject_cast<const QLineEdit*>(w);
            edit && edit->echoMode() != QLineEdit::Normal)
            out += " password=1";
        if (auto* list = qobject_cast<const QComboBox*>(w)) {
            if (list->isEditable())
                out += " editable=1";
            out += " items=";
            for (int i = 0; i < list->count(); ++i)
                out += (i ? "," : "") + Quoted(list->itemText(i));
            out += " selected=" + std::to_string(list->currentIndex());
        }
        // A text the closed box shortens to fit, as it shows it.
        if (auto* list = dynamic_cast<const DropDownList*>(w); list && list->ShownText() != text)
            out += " shown=" + Quoted(list->ShownText());
        // Looked up before the line ends, because the columns belong on the control's line and the
        // rows only after its newline.
        auto* report = dynamic_cast<const ReportList*>(w);
        if (report)
            out += ReportColumns(*report);
        out += "\n";
        if (auto* tree = dynamic_cast<const TreeControl*>(w))
            out += TreeItems(*tree, index);
        if (report)
            out += ReportRows(*report, index);
        // Counts hidden and covered controls too, so the number stays the creation position that
        // #INDEX refers to.
        ++index;
    }
    return out;
}

}  // namespace ui
