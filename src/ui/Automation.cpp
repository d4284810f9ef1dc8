#include "ui/Automation.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "ui/Controls.h"
#include "ui/PanelWindow.h"

namespace ui {

namespace {

using platform::Result;
using platform::Status;

// An empty last word counts: "type" may empty a box.
std::vector<std::string> Words(const std::string& request) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = request.find('\n', start);
        words.push_back(request.substr(start, end - start));
        if (end == std::string::npos)
            return words;
        start = end + 1;
    }
}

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

// A pixel value in layout units; the graph window's label may sit half a unit off the grid.
std::string Layout(int pixels, int scale) {
    if (pixels % scale == 0)
        return std::to_string(pixels / scale);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(pixels) / scale);
    return text;
}

std::string ListControls(const PanelWindow& window) {
    const int scale = window.Scale();
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window.Handle())));
    std::string out = "window title=" + Quoted(window.windowTitle()) + " handle=" + handle +
                      " x=" + std::to_string(window.x()) + " y=" + std::to_string(window.y()) +
                      " width=" + std::to_string(window.width()) +
                      " height=" + std::to_string(window.height()) +
                      " scale=" + std::to_string(scale) + "\n";
    int index = 0;
    for (const PanelWindow::Control& control : window.Controls()) {
        const QWidget* w = control.widget;
        out += "control index=" + std::to_string(index++) +
               " kind=" + KindWord(control.layout.kind) + " text=" + Quoted(ControlText(w)) +
               " x=" + Layout(w->x(), scale) + " y=" + Layout(w->y(), scale) +
               " width=" + Layout(w->width(), scale) + " height=" + Layout(w->height(), scale) +
               " enabled=" + (w->isEnabled() ? "1" : "0") +
               " visible=" + (w->isVisibleTo(&window) ? "1" : "0");
        if (auto* box = qobject_cast<const QCheckBox*>(w))
            out += std::string(" checked=") + (box->isChecked() ? "1" : "0");
        if (auto* list = qobject_cast<const QComboBox*>(w)) {
            out += " items=";
            for (int i = 0; i < list->count(); ++i)
                out += (i ? "," : "") + Quoted(list->itemText(i));
            out += " selected=" + std::to_string(list->currentIndex());
        }
        out += "\n";
    }
    return out;
}

// What a person can touch: an enabled control on a window that shows.
Status Touchable(const PanelWindow& window, const QWidget* control) {
    if (!control->isVisibleTo(&window))
        return Status::Error("the control is hidden");
    if (!control->isEnabled())
        return Status::Error("the control is disabled");
    return {};
}

Result<QWidget*> ControlAt(const PanelWindow& window, const std::string& indexText) {
    const auto& controls = window.Controls();
    char* end = nullptr;
    long index = std::strtol(indexText.c_str(), &end, 10);
    if (indexText.empty() || *end != '\0' || index < 0 ||
        index >= static_cast<long>(controls.size()))
        return Status::Error("no control with index " + indexText + " (see ui list)");
    return controls[static_cast<std::size_t>(index)].widget;
}

// Runs the action from the loop, after the answer has gone out; nothing happens if the
// control is gone by then.
template <typename Widget, typename Action>
void Later(Widget* control, Action action) {
    QPointer<Widget> target(control);
    QTimer::singleShot(0, control, [target, action] {
        if (target)
            action(target.data());
    });
}

Result<std::string> Click(PanelWindow& window, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    QAbstractButton* found = nullptr;
    bool sawText = false;
    for (const PanelWindow::Control& control : window.Controls()) {
        auto* button = qobject_cast<QAbstractButton*>(control.widget);
        if (!button || button->text() != wanted)
            continue;
        sawText = true;
        if (Touchable(window, button)) {
            found = button;
            break;
        }
    }
    if (!found && sawText)
        return Status::Error("the button \"" + text + "\" is disabled or hidden");
    if (!found)
        return Status::Error("no button or check box with the text \"" + text + "\"");
    Later(found, [](QAbstractButton* button) { button->click(); });
    return std::string("clicked\n");
}

Result<std::string> Select(PanelWindow& window, const std::string& indexText,
                           const std::string& entry) {
    Result<QWidget*> control = ControlAt(window, indexText);
    if (!control)
        return control.status();
    auto* list = qobject_cast<QComboBox*>(control.value());
    if (!list)
        return Status::Error("control " + indexText + " is not a list");
    if (Status touchable = Touchable(window, list); !touchable)
        return touchable;
    int position = list->findText(QString::fromStdString(entry), Qt::MatchExactly);
    if (position < 0) {
        char* end = nullptr;
        long number = std::strtol(entry.c_str(), &end, 10);
        if (!entry.empty() && *end == '\0' && number >= 0 && number < list->count())
            position = static_cast<int>(number);
    }
    if (position < 0)
        return Status::Error("list " + indexText + " has no entry \"" + entry + "\"");
    // The user's choice: the list's own signal of a choice, as a tap on the entry gives it.
    Later(list, [position](QComboBox* box) {
        box->setCurrentIndex(position);
        emit box->activated(position);
    });
    return std::string("selected\n");
}

Result<std::string> Type(PanelWindow& window, const std::string& indexText,
                         const std::string& text) {
    Result<QWidget*> control = ControlAt(window, indexText);
    if (!control)
        return control.status();
    auto* edit = qobject_cast<QLineEdit*>(control.value());
    if (!edit)
        return Status::Error("control " + indexText + " is not an edit box");
    if (Status touchable = Touchable(window, edit); !touchable)
        return touchable;
    // insert() is an edit by the user: it emits textEdited, as typing does.
    Later(edit, [typed = QString::fromStdString(text)](QLineEdit* box) {
        box->setFocus();
        box->selectAll();
        box->insert(typed);
    });
    return std::string("typed\n");
}

Result<std::string> Shot(PanelWindow& window) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!window.grab().toImage().convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG"))
        return Status::Error("the picture could not be made");
    return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

}  // namespace

Result<std::string> AnswerAutomation(HWND handle, const std::string& request) {
    PanelWindow* window = PanelWindow::FromHandle(handle);
    if (!window)
        return Status::Error(
            "the window does not answer automation (not one of the program's windows)");
    std::vector<std::string> words = Words(request);
    const std::string verb = words.empty() ? "" : words[0];
    if (verb == "list" && words.size() == 1)
        return ListControls(*window);
    if (verb == "click" && words.size() == 2)
        return Click(*window, words[1]);
    if (verb == "select" && words.size() == 3)
        return Select(*window, words[1], words[2]);
    if (verb == "type" && words.size() == 3)
        return Type(*window, words[1], words[2]);
    if (verb == "shot" && words.size() == 1)
        return Shot(*window);
    return Status::Error("unknown automation request \"" + verb + "\"");
}

}  // namespace ui
