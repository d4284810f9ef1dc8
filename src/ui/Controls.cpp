#include "ui/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTreeWidget>

namespace ui {

namespace {

QColor Colour(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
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
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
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

// The closed height of a drop-down list: the phone gives the control its dropped height and
// draws the closed box from its font.
int ClosedListHeight(const QWidget* list) {
    return list->fontMetrics().height() + 8;
}

}  // namespace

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
                           QWidget* parent) {
    const DWORD style = layout.style ? layout.style : DefaultStyle(layout.kind);
    QRect place = pixels;
    QWidget* widget = nullptr;
    bool systemColours = false;
    switch (layout.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(false);
            widget = button;
            break;
        }
        case ControlKind::GroupFrame:
            widget = new GroupFrame(parent);
            break;
        case ControlKind::CheckBox:
            widget = new PanelCheckBox(text, (style & BS_MULTILINE) != 0, parent);
            break;
        case ControlKind::Label:
        case ControlKind::CentredLabel: {
            auto* label = new QLabel(text, parent);
            label->setWordWrap(true);
            label->setAlignment(((style & SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignTop);
            label->setTextFormat(Qt::PlainText);
            widget = label;
            break;
        }
        case ControlKind::DropDownList: {
            auto* list = new QComboBox(parent);
            // The rows that fit in the dropped height, the closed box included.
            const int row = list->fontMetrics().height() + 4;
            list->setMaxVisibleItems(std::max(1, (place.height() - ClosedListHeight(list)) / row));
            place.setHeight(ClosedListHeight(list));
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
        case ControlKind::Tree: {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            tree->setRootIsDecorated(true);
            widget = tree;
            systemColours = true;
            break;
        }
    }
    if (systemColours)
        widget->setPalette(QApplication::palette());
    widget->setGeometry(place);
    if (!(style & WS_VISIBLE))
        widget->hide();
    return widget;
}

QString ControlText(const QWidget* control) {
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    return {};
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
}

}  // namespace ui
