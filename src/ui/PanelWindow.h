// The one window type of the program: a modal dialog of an empty template, entered in the
// device's window list under the template's title, with its controls created from a table.
//
// The device's list holds the dialog and each control as a window (class and style of the
// control's kind), so other processes find the dialog by its title and can send it messages:
// WM_CLOSE, WM_COMMAND naming a control's handle, and the windows' own private messages. A
// person's tap, choice or edit and a WM_COMMAND from outside reach the window the same way, as
// Command(control). Controls are known by identity (widget and handle), never by identifiers.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "ui/Conventions.h"

namespace ui {

class PanelWindow : public QDialog {
  public:
    struct Control {
        ControlSpec layout;
        std::wstring text;  // as created, after translation
        QWidget* widget = nullptr;
        HWND handle = nullptr;
    };

    explicit PanelWindow(const DialogTemplateSpec& dialogTemplate);
    ~PanelWindow() override;

    // Runs the window modally: enters it in the device's list, builds it (WM_INITDIALOG) and
    // gives the result it ended with.
    int Run();

    HWND Handle() const { return handle_; }
    int Scale() const { return scale_; }
    const std::vector<Control>& Controls() const { return controls_; }
    const Control* ControlOf(const QWidget* widget) const;

    // The live window with that handle in this process, or null.
    static PanelWindow* FromHandle(HWND window);

  protected:
    // WM_INITDIALOG: the window sets itself up and creates its controls.
    virtual void Build() = 0;
    // WM_COMMAND by control: a tap on a button or check box, a choice in a list, an edit by the
    // user, or a WM_COMMAND that names the control.
    virtual void Command(QWidget* control) { (void)control; }
    // Every other message sent or posted to the window; answered with the result.
    virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);

    // EndDialog.
    void End(int result);

    // The full-screen set-up of the windows built on template 107, up to their controls:
    // SHInitDialog (its failure ends the window with 0), GetWindowRect, the input panel hidden
    // where asked, MoveWindow over the taskbar, SetForegroundWindow, SHFullScreen.
    void FullScreenSetUp(DWORD fullScreenFlags, bool hideInputPanel);
    // The small centred windows: SHInitDialog, then the caller places the window (Place) and
    // brings it forward.
    void InitShell();
    // MoveWindow with repaint, in pixels.
    void Place(int x, int y, int width, int height);
    // SHFullScreen with these flags on every WM_ACTIVATE; 0: WM_ACTIVATE is not handled.
    void SetActivateFlags(DWORD flags) { activateFlags_ = flags; }

    // Creates one control after the ones before it; language null: no text of the row is
    // translated.
    QWidget* Add(const ControlSpec& layout, const LanguageFile* language);
    // A row whose text comes from elsewhere (a mode's name), used as it stands.
    QWidget* Add(const ControlSpec& layout, const std::wstring& text);
    // A whole table, in its order; gives the widgets in the same order.
    template <std::size_t N>
    std::vector<QWidget*> AddAll(const ControlSpec (&rows)[N], const LanguageFile* language) {
        std::vector<QWidget*> widgets;
        for (const ControlSpec& row : rows)
            widgets.push_back(Add(row, language));
        return widgets;
    }
    // One control at a pixel place that is not a layout position times the factor (the graph
    // window places its label from the picture's size).
    QWidget* AddControl(const ControlSpec& layout, const std::wstring& text, const QRect& pixels);
    void SetText(QWidget* control, const std::wstring& text);
    void SetEnabled(QWidget* control, bool enabled);
    // ShowWindow SW_HIDE of the dialog: it vanishes before the work that follows.
    void HideWindow();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    static INT_PTR Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Connect(QWidget* widget);
    void RecordRect();

    DialogTemplateSpec template_;
    HWND handle_ = nullptr;
    int scale_;
    DWORD activateFlags_ = 0;
    bool ended_ = false;  // ended while being built, before its modal run
    bool ending_ = false;
    int endResult_ = 0;
    bool modal_ = false;
    bool listAfterPaint_ = false;
    std::vector<Control> controls_;
};

}  // namespace ui
