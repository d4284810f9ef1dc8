#include "ui/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStylePainter>
#include <QTimeEdit>
#include <QTimer>
#include <utility>

#include "ui/FittedText.h"
#include "ui/ReportList.h"
#include "ui/TreeControl.h"

namespace ui {

namespace {

QColor Colour(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A pixel above and below a text that fills its box: its lines stay clear of the box's edges.
constexpr int kTextMargin = 1;

QColor TextColour(const QWidget* control, QPalette::ColorRole role) {
    return control->palette().color(control->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                    role);
}

// The phone's check box: the box at the left, as tall as the text's capitals at any density,
// then the text, wrapped in the rest of the control's width for the multi-line kind; a tap
// anywhere on the control toggles it.
class PanelCheckBox final : public QCheckBox {
  public:
    PanelCheckBox(const QString& text, bool multiLine, QWidget* parent)
        : QCheckBox(text, parent), multiLine_(multiLine) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const int side = std::max(style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this),
                                  fontMetrics().ascent());
        QStyleOptionButton indicator = option;
        indicator.rect = QRect(0, (height() - side) / 2, side, side);
        p.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
        const int textLeft = side + fontMetrics().averageCharWidth();
        const QRect textRect(textLeft, 0, width() - textLeft, height());
        const int flags =
            Qt::AlignLeft | Qt::AlignVCenter | (multiLine_ ? Qt::TextWordWrap : Qt::TextSingleLine);
        p.setPen(TextColour(this, QPalette::WindowText));
        p.setFont(
            FittedFont(font(), textRect.adjusted(0, kTextMargin, 0, -kTextMargin), flags, text()));
        p.drawText(textRect, flags, text());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = p.boundingRect(textRect, flags, text()).adjusted(-1, 0, 1, 0);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

  private:
    bool multiLine_;
};

// A label draws its text whole: wrapped in its width, in a smaller font where the lines would
// not fit its height.
class PanelLabel final : public QLabel {
  public:
    PanelLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(TextColour(this, QPalette::WindowText));
        DrawFittedText(p, contentsRect(), int(alignment()) | Qt::TextWordWrap, text(), kTextMargin);
    }
};

// A push button's label is centred on one line, or on more in a smaller font when it is longer
// than the button is wide.
// A push-like check box is the same button, which stays down while it is checked: then drawn
// in the panel's colours the other way round, so a row of them reads at a glance.
class PanelButton final : public QPushButton {
  public:
    PanelButton(const QString& text, bool checkable, QWidget* parent) : QPushButton(text, parent) {
        setAutoDefault(false);
        setCheckable(checkable);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        QColor textColour = TextColour(this, QPalette::ButtonText);
        if (isChecked()) {
            const QColor face = textColour;
            textColour = palette().color(QPalette::Button);
            option.palette.setColor(QPalette::Button, face);
        }
        p.drawControl(QStyle::CE_PushButton, option);
        const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        p.setPen(textColour);
        DrawFittedText(p, room, Qt::AlignCenter | Qt::TextWordWrap, text(), kTextMargin);
    }
};

// The group frame: a thin line in the panel's text colour, never over the controls it holds,
// and transparent to taps.
class GroupFrame final : public QWidget {
  public:
    explicit GroupFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1));
        // The phone's group box leaves room at the top for a caption; these frames have none,
        // so the line runs at the top edge's text middle as it does there.
        const int top = fontMetrics().height() / 2;
        p.drawRoundedRect(QRectF(0.5, top + 0.5, width() - 1.0, height() - top - 1.0), 3, 3);
    }
};

// The phone's time picker: its digits whole in the box at any density. Where the window's font
// would not hold the widest time beside the up-down buttons, a smaller one does.
class TimePicker final : public QTimeEdit {
  public:
    explicit TimePicker(QWidget* parent) : QTimeEdit(parent) {
        setDisplayFormat(QStringLiteral("H:mm"));
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QTimeEdit::resizeEvent(event);
        const QFont own = parentWidget() ? parentWidget()->font() : QApplication::font();
        const QFontMetrics metrics(own);
        QChar widest = u'0';
        for (QChar digit : QStringLiteral("123456789"))
            if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
                widest = digit;
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        const QRect field =
            style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
        // The line edit keeps a margin at each side, and room for its cursor.
        const QRect room = field.adjusted(kEditMargin, 0, -kEditMargin - 1, 0);
        setFont(FittedFont(own, room, Qt::AlignLeft | Qt::TextSingleLine,
                           QString(2, widest) + u':' + QString(2, widest)));
    }

  private:
    static constexpr int kEditMargin = 2;
};

// The closed height of a drop-down list: the phone gives the control its dropped height and
// draws the closed box from its font.
int ClosedListHeight(const QWidget* list) {
    return list->fontMetrics().height() + 8;
}

}  // namespace

DropDownList::DropDownList(bool sorted, bool editField, QWidget* parent)
    : QComboBox(parent), sorted_(sorted) {
    if (!editField)
        return;
    setEditable(true);
    // The phone's edit field takes the text as typed: it neither completes it from the entries
    // nor adds it to them.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { FitEditField(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // What the person types is the list's text now, no longer the entry chosen before.
        if (currentIndex() >= 0) {
            const int cursor = lineEdit()->cursorPosition();
            setCurrentIndex(-1);
            setEditText(text);
            lineEdit()->setCursorPosition(cursor);
        }
        if (onEditChange)
            onEditChange();
    });
}

// The edit field shows its text in the font that holds it, as the closed box does, and from
// its start while the person is not typing in it.
void DropDownList::FitEditField() {
    QLineEdit* field = lineEdit();
    // The field keeps a margin of two pixels at each side and a pixel for its cursor.
    field->setFont(FitLine(font(), field->text(), field->contentsRect().width() - 5).font);
    if (!field->hasFocus())
        field->setCursorPosition(0);
}

void DropDownList::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    if (isEditable())
        FitEditField();
}

int DropDownList::AddEntry(const QString& text, int number) {
    int position = count();
    if (sorted_) {
        // After the entries that sort before it or equal it: a halving search, since a folder's
        // worth of ring tones may fill the list.
        int low = 0;
        int high = count();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (QString::compare(itemText(middle), text, Qt::CaseInsensitive) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        position = low;
    }
    const bool first = count() == 0;
    insertItem(position, text, number);
    // The phone's list keeps its selection when an entry is added; Qt's selects the first entry
    // that a list gets.
    if (first)
        setCurrentIndex(-1);
    return position;
}

void DropDownList::Open() {
    showPopup();
}

void DropDownList::Close() {
    hidePopup();
}

void DropDownList::Choose(int position) {
    if (onDropDown)
        onDropDown();
    setCurrentIndex(position);
    emit activated(position);
    open_ = true;
    hidePopup();
}

void DropDownList::showPopup() {
    if (!std::exchange(open_, true) && onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

void DropDownList::hidePopup() {
    QComboBox::hidePopup();
    if (!std::exchange(open_, false))
        return;
    QPointer<DropDownList> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->onCloseUp)
            self->onCloseUp();
    });
}

// The room the closed box gives its text: the edit field less a pixel on each side.
QRect DropDownList::TextRoom(const QStyleOptionComboBox& option) const {
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .adjusted(1, 0, -1, 0);
}

FittedLine DropDownList::ShownLine() const {
    if (isEditable())
        return {currentText(), font()};
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return FitLine(font(), currentText(), TextRoom(option).width());
}

QString DropDownList::ShownText() const {
    return ShownLine().text;
}

// QComboBox's own drawing, with the text as ShownText gives it, in the font that holds it: no
// text is cut at the box's edge.
void DropDownList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const FittedLine shown = ShownLine();
    option.currentText = shown.text;
    painter.setFont(shown.font);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QPalette PanelPalette() {
    QPalette palette = QApplication::palette();
    const QColor background = Colour(PanelBackground);
    const QColor text = Colour(PanelText);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    // Disabled texts fade towards the background, so a disabled button still reads as a button.
    const QColor faded((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                       (text.blue() + background.blue()) / 2);
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::Button, background);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faded);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faded);
    palette.setColor(QPalette::Disabled, QPalette::Text, faded);
    return palette;
}

QWidget* MakeControlWidget(const ControlSpec& layout, const QString& text, const QRect& pixels,
                           int scale, QWidget* parent) {
    const DWORD style = layout.style ? layout.style : DefaultStyle(layout.kind);
    QWidget* widget = nullptr;
    bool systemColours = false;
    switch (layout.kind) {
        case ControlKind::PushButton:
            widget = new PanelButton(text, false, parent);
            break;
        case ControlKind::GroupFrame:
            widget = new GroupFrame(parent);
            break;
        case ControlKind::CheckBox:
            if (style & BS_PUSHLIKE)
                widget = new PanelButton(text, true, parent);
            else
                widget = new PanelCheckBox(text, (style & BS_MULTILINE) != 0, parent);
            break;
        case ControlKind::Label:
        case ControlKind::CentredLabel: {
            auto* label = new PanelLabel(text, parent);
            label->setWordWrap(true);
            label->setAlignment(((style & SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignTop);
            label->setTextFormat(Qt::PlainText);
            widget = label;
            break;
        }
        case ControlKind::DropDownList: {
            auto* list = new DropDownList((style & CBS_SORT) != 0,
                                          (style & CBS_TYPEMASK) == CBS_DROPDOWN, parent);
            // The rows that fit in the dropped height, the closed box included.
            const int row = list->fontMetrics().height() + 4;
            list->setMaxVisibleItems(std::max(1, (pixels.height() - ClosedListHeight(list)) / row));
            widget = list;
            systemColours = true;
            break;
        }
        case ControlKind::EditBox: {
            auto* edit = new QLineEdit(text, parent);
            edit->setAlignment(((style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) |
                               Qt::AlignVCenter);
            widget = edit;
            systemColours = true;
            break;
        }
        case ControlKind::Tree:
            widget = new TreeControl(style, scale, parent);
            systemColours = true;
            break;
        case ControlKind::ReportList:
            widget = new ReportList(style, scale, parent);
            systemColours = true;
            break;
        case ControlKind::TimePicker: {
            widget = new TimePicker(parent);
            systemColours = true;
            break;
        }
    }
    if (systemColours)
        widget->setPalette(QApplication::palette());
    if (!(style & WS_TABSTOP))
        widget->setFocusPolicy(Qt::NoFocus);
    widget->setGeometry(ControlPlace(widget, pixels));
    if (!(style & WS_VISIBLE))
        widget->hide();
    return widget;
}

QRect ControlPlace(const QWidget* control, const QRect& pixels) {
    QRect place = pixels;
    if (qobject_cast<const QComboBox*>(control))
        place.setHeight(ClosedListHeight(control));
    return place;
}

QString ControlText(const QWidget* control) {
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->displayText();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    if (auto* picker = qobject_cast<const QTimeEdit*>(control))
        return picker->text();
    return {};
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    // The phone's edit box shows a text the program sets from its start, as a list's edit field
    // does; only typing moves what it shows towards the end.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
    // A list's own text is its edit field's, where it has one.
    if (auto* list = qobject_cast<QComboBox*>(control); list && list->isEditable())
        list->setEditText(text);
}

// The phone's password field shows its own character for each one typed, at once.
class PasswordStyle final : public QProxyStyle {
  public:
    explicit PasswordStyle(QChar mask)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

  private:
    QChar mask_;
};

void SetPasswordCharacter(QLineEdit* edit, wchar_t mask) {
    if (mask == 0) {
        edit->setEchoMode(QLineEdit::Normal);
        return;
    }
    auto* style = new PasswordStyle(QChar(static_cast<char16_t>(mask)));
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

}  // namespace ui
