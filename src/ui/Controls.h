// The Qt widget of each control kind, made to behave as the phone's control of that kind: multi-
// line check boxes wrap their text, centred labels and edit boxes centre, the group frame draws
// a frame and lets taps through to the controls inside it, drop-down lists drop down and keep
// their entries sorted when their style asks for it. Labels, buttons and check boxes take the
// panel colours and draw their whole text inside their box; edit boxes, lists and trees keep
// the system's colours.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>

#include "ui/Conventions.h"
#include "ui/FittedText.h"

class QStyleOptionComboBox;

namespace ui {

// The widget of a kind, with its text, at its pixel place, drawn at the layout's scale.
QWidget* MakeControlWidget(const ControlSpec& layout, const QString& text, const QRect& pixels,
                           int scale, QWidget* parent);

// Where a control of a layout's pixel place is: a drop-down list's place is its dropped height,
// while the closed box takes the height of its font.
QRect ControlPlace(const QWidget* control, const QRect& pixels);

// The palette of the panel (the dialog, labels, buttons, check boxes).
QPalette PanelPalette();

// The control's text as a person reads it on screen: a password field's mask characters, a
// list's chosen entry.
QString ControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);
// EM_SETPASSWORDCHAR: the edit box shows this character for each one of its text; 0 shows the
// text itself.
void SetPasswordCharacter(QLineEdit* edit, wchar_t mask);

// The drop-down list. Besides a choice (QComboBox::activated), it tells when its drop-down part
// opens and closes; the close comes once the part is gone, from the event loop, so what the
// window does then (open the picker) never runs inside the list's own handling. With an edit
// field (CBS_DROPDOWN) the person may also type a text of their own, which leaves no entry
// chosen (CB_GETCURSEL -1) and is the list's text.
class DropDownList final : public QComboBox {
  public:
    DropDownList(bool sorted, bool editField, QWidget* parent);

    // CB_ADDSTRING: at the end, or in alphabetical order (letter case aside) with CBS_SORT; the
    // entry's position. number is the caller's for the entry (CB_SETITEMDATA).
    int AddEntry(const QString& text, int number);
    // What a person's tap on the list does: open the drop-down part, or close it without a
    // choice.
    void Open();
    void Close();
    // A person's choice of an entry: the part opens, the entry is chosen and the part closes.
    void Choose(int position);

    std::function<void()> onDropDown;
    std::function<void()> onCloseUp;
    std::function<void()> onEditChange;

    void showPopup() override;
    void hidePopup() override;

    // The list's text as the closed box draws it (FitLine): a text too long for the box in a
    // smaller font, a path shortened in its folders with its file name whole.
    QString ShownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect TextRoom(const QStyleOptionComboBox& option) const;
    FittedLine ShownLine() const;
    void FitEditField();

    bool sorted_;
    bool open_ = false;
};

}  // namespace ui
