// The window as the device knows it: its modal run and messages, its place on the screen, its
// controls made from the table and kept in step with the device's window list, and Qt's events
// turned into the phone's. What it asks of its controls by kind is in PanelWindowControls.cpp.
#include "ui/PanelWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "platform/display/Display.h"
#include "platform/process/Process.h"
#include "platform/shell/Shell.h"
#include "platform/storage/Database.h"
#include "ui/Controls.h"

namespace ui {

namespace {

// Posted by the first paint after a show: the frame is finished when it arrives.
const QEvent::Type kFrameFinished = static_cast<QEvent::Type>(QEvent::registerEventType());

// Holds plain pointers and owns nothing, so an entry has to go before its panel does: on
// WM_DESTROY, at the end of Run or in the destructor.
std::map<HWND, PanelWindow*>& LiveWindows() {
    static std::map<HWND, PanelWindow*> windows;
    return windows;
}

// The phone's task bar, which a full-screen dialog is placed below and then moved over.
int TaskBarHeight(int scale) {
    return 26 * scale;
}

RECT ListedRect(HWND window) {
    for (const platform::WindowInfo& info : platform::ListWindows())
        if (info.handle == window)
            return info.rect;
    // A window that is not listed gives an all-zero rectangle.
    return {};
}

}  // namespace

PanelWindow::PanelWindow(const DialogTemplateSpec& dialogTemplate)
    : template_(dialogTemplate), scale_(LayoutScale()) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString::fromWCharArray(dialogTemplate.title));
    setPalette(PanelPalette());
    setAutoFillBackground(true);
    // The phone's 8-point dialog font: 11 pixels at 96 dots per inch, twice that at 192.
    QFont panelFont(QStringLiteral("DejaVu Sans"));
    panelFont.setPixelSize(11 * scale_);
    setFont(panelFont);
}

PanelWindow::~PanelWindow() {
    if (handle_) {
        // Erased before the window is destroyed, so that a WM_DESTROY arriving now finds no panel
        // and Procedure leaves this object alone.
        LiveWindows().erase(handle_);
        DestroyWindow(handle_);
    }
}

PanelWindow* PanelWindow::FromHandle(HWND window) {
    auto it = LiveWindows().find(window);
    return it == LiveWindows().end() ? nullptr : it->second;
}

// The pointer goes into controls_ and is good only until a control is added or destroyed.
const PanelWindow::Control* PanelWindow::ControlOf(const QWidget* widget) const {
    for (const Control& control : controls_)
        if (control.widget == widget)
            return &control;
    return nullptr;
}

int PanelWindow::Run() {
    DLGTEMPLATE dialog{template_.style, 0, 0, 0, 0, template_.cx, template_.cy, template_.title};
    HWND window =
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialog, nullptr,
                                   &PanelWindow::Procedure, reinterpret_cast<LPARAM>(this));
    // Build has already run by now. If it called End, ended_ is set, endResult_ holds the answer
    // and the modal loop is skipped, as it is when no window could be created.
    int result = endResult_;
    if (window && !ended_) {
        modal_ = true;
        result = exec();
        modal_ = false;
    }
    if (handle_) {
        LiveWindows().erase(handle_);
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
    return result;
}

INT_PTR PanelWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* panel = reinterpret_cast<PanelWindow*>(lParam);
        // Handle and map entry are set before Build, which creates the controls as children of
        // handle_ and may already cause messages to this window.
        panel->handle_ = window;
        LiveWindows()[window] = panel;
        // The window and its controls enter the device's list in one transaction.
        platform::WriteBatch batch;
        panel->Build();
        return FALSE;
    }
    PanelWindow* panel = FromHandle(window);
    if (!panel)
        return FALSE;
    // The window is going away by itself: clearing handle_ keeps Run and the destructor from
    // destroying it a second time.
    if (message == WM_DESTROY) {
        LiveWindows().erase(window);
        panel->handle_ = nullptr;
        return FALSE;
    }
    panel->Dispatch(message, wParam, lParam);
    return FALSE;
}

LRESULT PanelWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // Command may add or destroy controls, which invalidates this loop's iterator, so the loop
        // must stop right after the call. A handle that belongs to no control is ignored.
        for (const Control& control : controls_) {
            if (control.handle == reinterpret_cast<HWND>(lParam)) {
                Command(control.widget, HIWORD(wParam));
                break;
            }
        }
        return 0;
    }
    if (message == WM_ACTIVATE) {
        // The flags are applied on gaining and on losing activation alike; zero leaves the shell's
        // bars as they are.
        if (activateFlags_)
            SHFullScreen(handle_, activateFlags_);
        return 0;
    }
    return Message(message, wParam, lParam);
}

LRESULT PanelWindow::Message(UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE)
        End(0);
    return 0;
}

// Inside the modal loop done makes exec return; before it, during Build, the result is only stored
// for Run. ending_ is set first so that a close event from here on is accepted instead of becoming
// another WM_CLOSE.
void PanelWindow::End(int result) {
    ending_ = true;
    if (modal_) {
        done(result);
    } else {
        ended_ = true;
        endResult_ = result;
    }
}

void PanelWindow::InitShell() {
    SHINITDLGINFO info{SHIDIM_FLAGS, handle_, SHIDIF_FULLSCREENNOMENUBAR};
    // When called from Build, End only notes the result here: the rest of Build still runs, and
    // Run then skips the modal loop.
    if (!SHInitDialog(&info)) {
        End(0);
        return;
    }
    // The shell sizes such a dialog to the screen below its task bar.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    platform::SetWindowRectInList(handle_, RECT{0, TaskBarHeight(scale_), width, height});
}

void PanelWindow::FullScreenSetUp(DWORD fullScreenFlags, bool hideInputPanel) {
    InitShell();
    // Must follow InitShell, which lists the rectangle: (0, 26, 240, 320) on a 240 x 320 screen at
    // scale 1, so that Place gets 0, 0, 240, 320.
    const RECT rect = ListedRect(handle_);
    if (hideInputPanel)
        SipShowIM(SIPF_OFF);
    // Width and height are the rectangle's right and bottom: with the dialog at the left edge,
    // moved up over the task bar, it then covers the whole screen.
    Place(rect.left, rect.top - TaskBarHeight(scale_), rect.right, rect.bottom);
    SetForegroundWindow(handle_);
    SHFullScreen(handle_, fullScreenFlags);
}

// Takes real pixels, already scaled, unlike Add and Move, which multiply layout units by scale_.
void PanelWindow::Place(int x, int y, int width, int height) {
    setFixedSize(width, height);
    move(x, y);
    platform::SetWindowRectInList(handle_, RECT{x, y, x + width, y + height});
    update();
}

QWidget* PanelWindow::Add(const ControlSpec& layout, const LanguageFile* language) {
    std::wstring text = layout.text ? layout.text : L"";
    if (language && layout.translation == Text::Translated)
        text = language->Translate(text);
    return Add(layout, text);
}

QWidget* PanelWindow::Add(const ControlSpec& layout, const std::wstring& text) {
    return AddControl(
        layout, text,
        QRect(layout.x * scale_, layout.y * scale_, layout.width * scale_, layout.height * scale_));
}

QWidget* PanelWindow::AddControl(const ControlSpec& layout, const std::wstring& text,
                                 const QRect& pixels) {
    const DWORD style = layout.style ? layout.style : DefaultStyle(layout.kind);
    QWidget* widget =
        MakeControlWidget(layout, QString::fromStdWString(text), pixels, scale_, this);
    HWND handle = CreateWindowExW(0, ClassName(layout.kind), text.c_str(), style, pixels.x(),
                                  pixels.y(), pixels.width(), pixels.height(), handle_, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    // A frame goes beneath its siblings, so it cannot cover the controls it surrounds even when it
    // is added after them.
    if (layout.kind == ControlKind::GroupFrame)
        widget->lower();
    controls_.push_back(Control{layout, text, widget, handle});
    Connect(widget);
    return widget;
}

void PanelWindow::Destroy(QWidget* control) {
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        if (it->widget != control)
            continue;
        // The entry leaves controls_ before the widget is deleted, so no lookup can return a dead
        // pointer. A widget that is not in the list is not deleted.
        if (it->handle)
            DestroyWindow(it->handle);
        controls_.erase(it);
        delete control;
        return;
    }
}

// Only a person's actions are connected: the signals below never come from the program's own
// changes (QComboBox::activated, not currentIndexChanged; QLineEdit::textEdited, not
// textChanged).
void PanelWindow::Connect(QWidget* widget) {
    auto command = [this, widget](WORD code) {
        return [this, widget, code] { Command(widget, code); };
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        connect(button, &QAbstractButton::clicked, this, command(BN_CLICKED));
    } else if (auto* list = dynamic_cast<DropDownList*>(widget)) {
        connect(list, &QComboBox::activated, this, command(CBN_SELCHANGE));
        list->onDropDown = command(CBN_DROPDOWN);
        list->onCloseUp = command(CBN_CLOSEUP);
        list->onEditChange = command(CBN_EDITCHANGE);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textEdited, this, command(EN_CHANGE));
    } else if (auto* tree = Tree(widget)) {
        tree->notify = [this, widget](const TreeNotification& n) { Notify(widget, n); };
    }
}

HWND PanelWindow::HandleOf(const QWidget* widget) const {
    const Control* control = ControlOf(widget);
    return control ? control->handle : nullptr;
}

QWidget* PanelWindow::ControlNamed(std::string_view name) const {
    for (const Control& control : controls_)
        if (control.layout.name && name == control.layout.name)
            return control.widget;
    return nullptr;
}

void PanelWindow::Show(QWidget* control, bool shown) {
    // Already in the wanted state. isHidden is asked because isVisible is false for every child
    // while the panel itself is not shown, as during Build.
    if (control->isHidden() != shown)
        return;
    control->setVisible(shown);
    if (HWND handle = HandleOf(control))
        ShowWindow(handle, shown ? SW_SHOW : SW_HIDE);
}

void PanelWindow::ShowGroup(const ControlGroup& controls, bool shown) {
    platform::WriteBatch batch;
    for (QWidget* control : controls)
        Show(control, shown);
}

// Only the widget changes; the device window is not told.
void PanelWindow::SetEnabled(QWidget* control, bool enabled) {
    control->setEnabled(enabled);
}

void PanelWindow::EnableGroup(const ControlGroup& controls, bool enabled) {
    for (QWidget* control : controls)
        SetEnabled(control, enabled);
}

void PanelWindow::Move(QWidget* control, int x, int y, int width, int height) {
    const QRect pixels(x * scale_, y * scale_, width * scale_, height * scale_);
    control->setGeometry(ControlPlace(control, pixels));
    // The right edge is left plus width because QRect::right() is one less: x 10 and width 85 give
    // 95, not 94.
    if (HWND handle = HandleOf(control))
        platform::SetWindowRectInList(
            handle, RECT{pixels.left(), pixels.top(), pixels.left() + pixels.width(),
                         pixels.top() + pixels.height()});
}

void PanelWindow::SetText(QWidget* control, const std::wstring& text) {
    SetControlText(control, QString::fromStdWString(text));
    auto* edit = qobject_cast<const QLineEdit*>(control);
    // For a password box, c.text and the device window get what ControlText returns, not the text
    // passed in; TextOf still reads the real text from the edit.
    const std::wstring listed = edit && edit->echoMode() == QLineEdit::Password
                                    ? ControlText(control).toStdWString()
                                    : text;
    for (Control& c : controls_) {
        if (c.widget != control)
            continue;
        c.text = listed;
        if (c.handle)
            SetWindowTextW(c.handle, listed.c_str());
    }
}

std::wstring PanelWindow::TextOf(const QWidget* control) const {
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text().toStdWString();
    return ControlText(control).toStdWString();
}

void PanelWindow::SetFocus(QWidget* control) {
    control->setFocus();
}

void PanelWindow::ToggleInputPanel(QWidget* field) {
    if (inputPanelShown_) {
        SipShowIM(SIPF_OFF);
        inputPanelShown_ = false;
    } else {
        SipShowIM(SIPF_ON);
        inputPanelShown_ = true;
        SetFocus(field);
    }
}

void PanelWindow::ForgetInputPanel() {
    inputPanelShown_ = false;
}

void PanelWindow::HideWindow() {
    // Hiding a QDialog also ends its exec loop, but the handler that called this still runs to its
    // end first.
    hide();
}

void PanelWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    listAfterPaint_ = true;
    raise();
    activateWindow();
}

void PanelWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A window hidden before its first paint must not be listed as shown by a later one.
    listAfterPaint_ = false;
    if (handle_)
        ShowWindow(handle_, SW_HIDE);
}

void PanelWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && handle_)
        Dispatch(WM_ACTIVATE, isActiveWindow() ? 1 : 0, 0);
}

void PanelWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The device's list shows the window once its first frame is finished (its controls drawn
    // after it, and the whole put on the screen, in the same repaint), so whoever waits for it
    // (another process, a test, a benchmark) finds it complete.
    // The notice is posted ahead of other waiting work, so that it comes right after the frame.
    if (listAfterPaint_ && handle_) {
        listAfterPaint_ = false;
        QCoreApplication::postEvent(this, new QEvent(kFrameFinished), Qt::HighEventPriority);
    }
    if (template_.style & DS_MODALFRAME) {
        QPainter p(this);
        p.setPen(QPen(Qt::black, scale_));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(scale_ / 2.0, scale_ / 2.0, width() - scale_, height() - scale_));
    }
}

void PanelWindow::customEvent(QEvent* event) {
    if (event->type() == kFrameFinished && handle_ && isVisible())
        ShowWindow(handle_, SW_SHOW);
    QDialog::customEvent(event);
}

// A close from the desktop's window manager, or Escape, is the phone's WM_CLOSE.
void PanelWindow::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The window stays open until the WM_CLOSE handling calls End, so a panel can decide for
    // itself what closing means.
    event->ignore();
    Dispatch(WM_CLOSE, 0, 0);
}

// QDialog calls this on Escape. The base version is not called, since it would close the dialog
// past Message.
void PanelWindow::reject() {
    Dispatch(WM_CLOSE, 0, 0);
}

}  // namespace ui
