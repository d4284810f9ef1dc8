/*
 * Describes a window as text for automation and decides whether a finger could reach it.
 * ListWindow writes one line for the window and one for each control, and puts a tree's items
 * right after the tree's own line. The small helpers fix how texts, flags, sizes and handles are
 * written, so that each record stays on one line. Reachable serves both the listing's visible flag
 * and the checks made before a tap.
 */
#include "ui/AutomationListing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdio>

#include "ui/Controls.h"
#include "ui/PanelWindow.h"

namespace ui {

namespace {

// Quotes and backslashes get a backslash and a line break becomes \n, so a text can neither end
// its field nor its line early: a"b is written "a\"b". Going byte by byte is sound in UTF-8, where
// no part of a longer character equals one of these.
std::string Quoted(const QString& text) {
    std::string out = "\"";
    for (char c : text.toStdString()) {
        if (c == '"' || c == '\\')
            out += '\\';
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
    // At scale 2, 30 pixels are written as 15 and 31 as 15.5; whole values carry no decimal point.
    if (pixels % scale == 0)
        return std::to_string(pixels / scale);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(pixels) / scale);
    return text;
}

std::string HandleText(HWND handle) {
    char text[16];
    // Padded to eight hexadecimal digits, so that handle 0x24 reads 0x00000024.
    std::snprintf(text, sizeof text, "0x%08lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(handle)));
    return text;
}

std::string TreeItems(const TreeControl& tree, int index) {
    std::string out;
    const TreeItem* current = tree.currentItem();
    // The iterator goes depth first, each parent before its children, and also visits items inside
    // collapsed parents. It wants a non-const tree, hence the cast; nothing is changed here.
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

}  // namespace

platform::Status Reachable(const PanelWindow& window) {
    if (!window.isVisible())
        return platform::Status::Error("the window is hidden");
    if (!window.isEnabled())
        return platform::Status::Error("the window is disabled");
    QWidget* modal = QApplication::activeModalWidget();
    // The modal window itself stays reachable; only the others are covered by it.
    if (modal && modal != &window)
        return platform::Status::Error("the window is covered by a modal window");
    return {};
}

std::string ListWindow(const PanelWindow& window) {
    const int scale = window.Scale();
    const bool reachable = static_cast<bool>(Reachable(window));
    QWidget* modal = QApplication::activeModalWidget();
    std::string out =
        "window title=" + Quoted(window.windowTitle()) + " handle=" + HandleText(window.Handle()) +
        " x=" + std::to_string(window.x()) + " y=" + std::to_string(window.y()) +
        " width=" + std::to_string(window.width()) + " height=" + std::to_string(window.height()) +
        " scale=" + std::to_string(scale) + " visible=" + Flag(window.isVisible()) +
        " covered=" + Flag(modal && modal != &window) + "\n";
    // Counts every control in the order of Controls(), named or not, which is the same order
    // FindControl uses for #INDEX.
    int index = 0;
    for (const PanelWindow::Control& control : window.Controls()) {
        const QWidget* w = control.widget;
        // A tree's text comes from the control's record, that of other controls from the widget.
        const QString text = control.layout.kind == ControlKind::Tree
                                 ? QString::fromStdWString(control.text)
                                 : ControlText(w);
        out += "control index=" + std::to_string(index) +
               " name=" + (control.layout.name ? control.layout.name : "") +
               " kind=" + KindWord(control.layout.kind) + " text=" + Quoted(text) +
               " x=" + Layout(w->x(), scale) + " y=" + Layout(w->y(), scale) +
               " width=" + Layout(w->width(), scale) + " height=" + Layout(w->height(), scale) +
               " enabled=" + Flag(w->isEnabled()) +
               " visible=" + Flag(reachable && w->isVisibleTo(&window)) +
               " handle=" + HandleText(control.handle);
        // Check boxes, and the push-like ones to come, which are checkable buttons.
        if (auto* box = qobject_cast<const QAbstractButton*>(w); box && box->isCheckable())
            out += std::string(" checked=") + Flag(box->isChecked());
        // Every echo mode but the normal one counts, as each of them shows something other than
        // what was typed.
        if (auto* edit = qobject_cast<const QLineEdit*>(w);
            edit && edit->echoMode() != QLineEdit::Normal)
            out += " password=1";
        if (auto* list = qobject_cast<const QComboBox*>(w)) {
            out += " items=";
            // Each entry is quoted by itself, so a comma inside an entry is not taken for the
            // separator.
            for (int i = 0; i < list->count(); ++i)
                out += (i ? "," : "") + Quoted(list->itemText(i));
            out += " selected=" + std::to_string(list->currentIndex());
        }
        out += "\n";
        if (auto* tree = dynamic_cast<const TreeControl*>(w))
            out += TreeItems(*tree, index);
        ++index;
    }
    return out;
}

}  // namespace ui
