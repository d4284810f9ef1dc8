/*
 * Carries out a text request on one of the program's windows and gives the answer as a string.
 * AnswerAutomation splits the request into words and picks a handler by the verb and the number of
 * words; the handler finds its control through Target, which looks the word up and checks that a
 * finger could reach the control. Clicks, selections, typing, row taps, label edits and tree taps
 * are then queued with Later, so their answer says that the action was accepted, not that it has
 * finished. Opening or closing a drop-down, expanding or collapsing a tree item, the listing and
 * the picture are done before the answer is given.
 */
#include "ui/Automation.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>
#include <QTimer>
#include <optional>
#include <vector>

#include "ui/AutomationListing.h"
#include "ui/Controls.h"
#include "ui/PanelWindow.h"
#include "ui/ReportList.h"

namespace ui {

namespace {

using platform::Result;
using platform::Status;
using Control = PanelWindow::Control;

// An empty last word counts: "type" may empty a box, "tree ... tap" taps empty space.
std::vector<std::string> Words(const std::string& request) {
    // The words are separated by newlines, so they may hold spaces. "type", "name" and a closing
    // newline give three words, the last one empty; an empty request gives one empty word.
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = request.find('\n', start);
        // For the last word end is npos, and the huge length that results is cut by substr() to
        // what is left.
        words.push_back(request.substr(start, end - start));
        if (end == std::string::npos)
            return words;
        start = end + 1;
    }
}

// A whole decimal number, or -1.
int Number(const std::string& text) {
    // Nine digits fit an int, so stoi() cannot overflow. Signs are refused, which keeps -1 free to
    // mean "not a number".
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

// What a finger can touch: an enabled control that shows, on a window it can reach, with no
// window above it on the screen.
Status Touchable(const PanelWindow& window, const QWidget* control) {
    // The first obstacle found is the one reported, from the window inward to the control and last
    // to what lies above it.
    if (Status reachable = Reachable(window); !reachable)
        return reachable;
    // Asked relative to the window: a control on a hidden page inside it counts as hidden,
    // whatever the state of the window itself.
    if (!control->isVisibleTo(&window))
        return Status::Error("the control is hidden");
    if (!control->isEnabled())
        return Status::Error("the control is disabled");
    if (std::optional<std::wstring> over = CoveringWindow(window, control))
        return Status::Error("the control is covered by the window \"" +
                             QString::fromStdWString(*over).toStdString() + "\"");
    return {};
}

// The field a person types into: an edit box, or the edit field of a drop-down list that has
// one.
QLineEdit* TypingField(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    // A drop-down list has an edit field only when it is editable; for other lists, and for other
    // controls, the answer is null.
    if (auto* list = qobject_cast<QComboBox*>(control); list && list->isEditable())
        return list->lineEdit();
    return nullptr;
}

// The control a word names, of the kind the verb acts on (kindWord, or any when null).
Result<const Control*> FindControl(const PanelWindow& window, const std::string& word,
                                   const char* kindWord) {
    const auto& controls = window.Controls();
    // Taps reach check boxes too, typing the edit field of a list and a time picker.
    auto ofKind = [kindWord](const Control& c) {
        // Compared as std::string so that the characters count and not the addresses of the two
        // words.
        if (!kindWord || std::string(KindWord(c.layout.kind)) == kindWord)
            return true;
        const std::string kind = kindWord;
        return (kind == "button" && c.layout.kind == ControlKind::CheckBox) ||
               (kind == "edit" &&
                (c.layout.kind == ControlKind::TimePicker || TypingField(c.widget)));
    };
    // The lookup goes by index, then by name, then by shown text, and the first way that finds a
    // control wins.
    const Control* found = nullptr;
    // "3" and "#3" both mean index 3, counted from 0. A word of up to nine digits is always taken
    // as an index: in a window of five controls "7" is an error, even if a button shows 7.
    const int index = Number(word.size() > 1 && word[0] == '#' ? word.substr(1) : word);
    if (index >= 0) {
        if (index >= static_cast<int>(controls.size()))
            return Status::Error("no control with index " + word + " (see ui list)");
        found = &controls[static_cast<std::size_t>(index)];
    }
    for (const Control& c : controls)
        if (!found && c.layout.name && word == c.layout.name)
            found = &c;
    if (!found) {
        // Of several controls with that text, the first one a finger can reach.
        const QString text = QString::fromStdString(word);
        for (const Control& c : controls) {
            // The text search passes over controls of the wrong kind, so a label with the same
            // text as a button does not get in the way of a click. A control found by index or
            // name is checked for its kind only at the end.
            if (!ofKind(c) || ControlText(c.widget) != text)
                continue;
            // A later match replaces an earlier one only if it can be touched and the earlier one
            // cannot. When none can, the first stays, and Target reports what stands in its way.
            if (!found || (!Touchable(window, found->widget) && Touchable(window, c.widget)))
                found = &c;
        }
    }
    if (!found)
        return Status::Error(std::string("no ") + (kindWord ? kindWord : "control") +
                             " named or showing \"" + word + "\" (see ui list)");
    // Without a kindWord ofKind accepts any control, so kindWord is not null when this message is
    // built.
    if (!ofKind(*found))
        return Status::Error("control \"" + word + "\" is not a " + kindWord);
    return found;
}

// The touchable control a word names.
Result<QWidget*> Target(const PanelWindow& window, const std::string& word, const char* kindWord) {
    // The kind is settled here, and the callers' static casts rely on it: each verb asks for the
    // kind whose class it casts to.
    auto control = MXB_TRY(FindControl(window, word, kindWord));
    if (Status touchable = Touchable(window, control->widget); !touchable)
        return Status::Error("\"" + word + "\": " + touchable.message());
    return control->widget;
}

// Runs the action from the loop, after the answer has gone out; nothing happens if the
// control is gone by then.
template <typename Widget, typename Action>
void Later(Widget* control, Action action) {
    QPointer<Widget> target(control);
    // A zero timer fires when control is back in the event loop. The action is copied into the
    // timer's function because the handler's own variables are gone by then, so actions have to
    // capture values, not references.
    QTimer::singleShot(0, control, [target, action] {
        if (target)
            action(target.data());
    });
}

Result<std::string> Click(const PanelWindow& window, const std::string& word) {
    auto control = MXB_TRY(Target(window, word, "button"));
    // click() runs the connected slots before it returns; called directly, it would hold back the
    // answer until they were done.
    Later(static_cast<QAbstractButton*>(control), [](QAbstractButton* button) { button->click(); });
    return std::string("clicked\n");
}

Result<std::string> Select(const PanelWindow& window, const std::string& word,
                           const std::string& entry) {
    auto control = MXB_TRY(Target(window, word, "list"));
    auto* list = static_cast<DropDownList*>(control);
    int position = -1;
    // "#2" is always position 2, counted from 0, while "2" is first looked for as an entry's text.
    // The "#" form thus reaches a position whose number another entry happens to show.
    if (entry.size() > 1 && entry[0] == '#') {
        position = Number(entry.substr(1));
    } else {
        position = list->findText(QString::fromStdString(entry), Qt::MatchExactly);
        // A bare number that no entry shows is a position too.
        if (position < 0)
            position = Number(entry);
    }
    // Catches both a word that is neither entry nor number, which left -1, and a position past the
    // end.
    if (position < 0 || position >= list->count())
        return Status::Error("list \"" + word + "\" has no entry \"" + entry + "\"");
    Later(list, [position](DropDownList* box) { box->Choose(position); });
    return std::string("selected\n");
}

Result<std::string> Type(const PanelWindow& window, const std::string& word,
                         const std::string& text) {
    auto control = MXB_TRY(Target(window, word, "edit"));
    // The picker is handled first because it is neither a QLineEdit nor a combo box, and
    // TypingField would give null for it.
    if (auto* picker = qobject_cast<QTimeEdit*>(control)) {
        // The picker takes a time in the form it shows.
        const QTime time = QTime::fromString(QString::fromStdString(text), picker->displayFormat());
        // Checked before anything is queued, so that the answer can still carry the error. With
        // the form HH:mm, "25:00" is refused.
        if (!time.isValid())
            return Status::Error("\"" + text + "\" is no time of the form " +
                                 picker->displayFormat().toStdString());
        Later(picker, [time](QTimeEdit* p) { p->setTime(time); });
        return std::string("typed\n");
    }
    QLineEdit* field = TypingField(control);
    // insert() is an edit by the user: it emits textEdited, as typing does, and keeps to the
    // box's limit.
    Later(field, [typed = QString::fromStdString(text)](QLineEdit* box) {
        box->setFocus();
        // With everything selected, insert() replaces the old contents, and an empty text just
        // deletes them.
        box->selectAll();
        box->insert(typed);
    });
    return std::string("typed\n");
}

Result<ReportList*> ReportRow(const PanelWindow& window, const std::string& word,
                              const std::string& row, int& position) {
    auto control = MXB_TRY(Target(window, word, "report"));
    auto* report = static_cast<ReportList*>(control);
    // Rows are plain numbers from 0; there is no "#" form here. On failure position may be out of
    // range, so callers use it only after the result has been found good.
    position = Number(row);
    if (position < 0 || position >= report->RowCount())
        return Status::Error("list \"" + word + "\" has no row " + row);
    return report;
}

Result<std::string> TapRow(const PanelWindow& window, const std::string& word,
                           const std::string& row) {
    int position = -1;
    auto report = MXB_TRY(ReportRow(window, word, row, position));
    Later(report, [position](ReportList* list) { list->TapRow(position); });
    return std::string("tapped\n");
}

Result<std::string> EditLabel(const PanelWindow& window, const std::string& word,
                              const std::string& row, const std::string& text) {
    int position = -1;
    auto report = MXB_TRY(ReportRow(window, word, row, position));
    // Asked before queueing, so a list with editing switched off gives an error instead of an
    // answer that the label was edited.
    if (report->editTriggers() == QAbstractItemView::NoEditTriggers)
        return Status::Error("list \"" + word + "\" takes no edits of its rows");
    Later(report, [position, typed = QString::fromStdString(text)](ReportList* list) {
        list->EditLabel(position, typed);
    });
    return std::string("edited\n");
}

Result<std::string> DropDown(const PanelWindow& window, const std::string& word,
                             const std::string& action) {
    auto control = MXB_TRY(Target(window, word, "list"));
    auto* list = static_cast<DropDownList*>(control);
    // Done at once and not through Later, so the next request comes after the call to open or
    // close the list.
    if (action == "open") {
        list->Open();
        return std::string("opened\n");
    }
    if (action == "close") {
        list->Close();
        return std::string("closed\n");
    }
    return Status::Error("dropdown takes open or close, not \"" + action + "\"");
}

Result<std::string> TreeAction(const PanelWindow& window, const std::string& word,
                               const std::string& action, const std::string& path) {
    auto control = MXB_TRY(Target(window, word, "tree"));
    TreeControl* tree = PanelWindow::Tree(control);
    // An empty path is not an error yet: it stands for the tree's empty space when tapping, and is
    // refused further down for expand and collapse.
    TreeItem* item = path.empty() ? nullptr : tree->ItemAtPath(QString::fromStdString(path));
    if (!path.empty() && !item)
        return Status::Error("the tree has no item \"" + path + "\"");
    if (action == "tap" || action == "doubletap") {
        // Qt gives an invalid rectangle for an item that is not laid out, as under a collapsed
        // parent.
        if (item && !tree->visualItemRect(item).isValid())
            return Status::Error("\"" + path + "\" is inside a collapsed item");
        // Items fill the tree from the top, so a point near the bottom edge tells whether space is
        // left: in a viewport of 200 by 300 it is (100, 298).
        if (!item &&
            tree->itemAt(QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 2)))
            return Status::Error("the tree's items leave no empty space to tap");
        // The item is found again when the tap comes: what ran meanwhile may have deleted it.
        Later(tree, [wanted = QString::fromStdString(path),
                     twice = action == "doubletap"](TreeControl* t) {
            TreeItem* at = wanted.isEmpty() ? nullptr : t->ItemAtPath(wanted);
            // If a named item has gone meanwhile, nothing is tapped. Passing the null on would
            // turn the tap into one on empty space.
            if (at || wanted.isEmpty())
                t->Tap(at, twice);
        });
        return std::string("tapped\n");
    }
    if (action != "expand" && action != "collapse")
        return Status::Error("tree takes expand, collapse, tap or doubletap, not \"" + action +
                             "\"");
    if (!item)
        return Status::Error(action + " needs an item's path");
    const bool expand = action == "expand";
    // One and the same button serves both actions, so the present state has to be the opposite of
    // the wanted one before it is tapped.
    if (item->isExpanded() == expand)
        return Status::Error("\"" + path + "\" is " + (expand ? "expanded" : "collapsed") +
                             " already");
    if (!tree->TapExpandButton(item))
        return Status::Error("\"" + path + "\" has no expand button");
    // Gives "expanded 3 items" or "collapsed 3 items". Only direct children count, and they are
    // counted after the tap.
    return action + "ed " + std::to_string(item->childCount()) + " items\n";
}

Result<std::string> Shot(PanelWindow& window) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // grab() renders the window itself, so other windows lying above it do not show and no
    // Touchable check is needed. The RGB format leaves out the alpha channel.
    if (!window.grab().toImage().convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG"))
        return Status::Error("the picture could not be made");
    // The answer is the PNG's raw bytes. The size is passed along because the data holds zero
    // bytes, at which a plain C string would end.
    return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

}  // namespace

Result<std::string> AnswerAutomation(HWND handle, const std::string& request) {
    PanelWindow* window = PanelWindow::FromHandle(handle);
    if (!window)
        return Status::Error(
            "the window does not answer automation (not one of the program's windows)");
    std::vector<std::string> words = Words(request);
    // The number of words has to match exactly, so a typed text or a label cannot hold a newline:
    // it would be split into further words.
    const std::string verb = words.empty() ? "" : words[0];
    if (verb == "list" && words.size() == 1)
        return ListWindow(*window);
    if (verb == "click" && words.size() == 2)
        return Click(*window, words[1]);
    if (verb == "select" && words.size() == 3)
        return Select(*window, words[1], words[2]);
    if (verb == "type" && words.size() == 3)
        return Type(*window, words[1], words[2]);
    if (verb == "row" && words.size() == 3)
        return TapRow(*window, words[1], words[2]);
    if (verb == "label" && words.size() == 4)
        return EditLabel(*window, words[1], words[2], words[3]);
    if (verb == "dropdown" && words.size() == 3)
        return DropDown(*window, words[1], words[2]);
    // The path is required even when it is empty: tapping empty space takes "tree", the control,
    // "tap" and a closing newline.
    if (verb == "tree" && words.size() == 4)
        return TreeAction(*window, words[1], words[2], words[3]);
    if (verb == "shot" && words.size() == 1)
        return Shot(*window);
    // A known verb with the wrong number of words ends here too.
    return Status::Error("unknown automation request \"" + verb + "\"");
}

}  // namespace ui
