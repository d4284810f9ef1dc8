// The one window type of the program: a modal dialog of an empty template, entered in the
// device's window list under the template's title, with its controls created from a table.
//
// The device's list holds the dialog and each control as a window (class and style of the
// control's kind), so other processes find the dialog by its title and can send it messages:
// WM_CLOSE, WM_COMMAND naming a control's handle, and the windows' own private messages. A
// person's tap, choice or edit and a WM_COMMAND from outside reach the window the same way, as
// Command(control, notification code); a tree's notifications arrive as Notify. Controls are
// known by identity (widget and handle), never by identifiers; automation and tests know them by
// the names of the layout's rows.
//
// The helpers below are the only way windows change their controls (show, hide, move, fill,
// select, enable), so the device's window list stays in step with what the screen shows, and
// none of these changes is ever taken for a person's command.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Time.h"
#include "ui/Conventions.h"
#include "ui/TreeControl.h"

namespace ui {

// Controls that are shown, hidden or enabled together (a page), in creation order.
using ControlGroup = std::vector<QWidget*>;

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
    // The control of that layout name, or null.
    QWidget* ControlNamed(std::string_view name) const;

    // Shows or hides controls (a page as a whole), enables or disables them. A control that
    // already is as asked is left alone, so hiding every page of a window costs only the pages
    // that show.
    void Show(QWidget* control, bool shown);
    void ShowGroup(const ControlGroup& controls, bool shown);
    void SetEnabled(QWidget* control, bool enabled);
    void EnableGroup(const ControlGroup& controls, bool enabled);
    // MoveWindow of a control, in layout units (a drop-down list's height is its dropped one).
    void Move(QWidget* control, int x, int y, int width, int height);
    // WM_SETTEXT. A password field's text reaches the device's window list as the screen shows
    // it, one mask character for each, so no other process reads the secret there.
    void SetText(QWidget* control, const std::wstring& text);
    // The text of a control as GetWindowTextW reads it: an edit box's own text, also behind its
    // password characters.
    std::wstring TextOf(const QWidget* control) const;
    void SetFocus(QWidget* control);
    // The input panel of the window's "abc" buttons: a press shows it, with the focus in field;
    // the next press, on any of them, hides it. ForgetInputPanel: the panel went away otherwise,
    // so the next press shows it again.
    void ToggleInputPanel(QWidget* field);
    void ForgetInputPanel();

    // Check boxes (BM_GETCHECK, BM_SETCHECK).
    bool IsChecked(const QWidget* box) const;
    void SetChecked(QWidget* box, bool checked);

    // Drop-down lists: CB_RESETCONTENT, CB_ADDSTRING (with the entry's number, CB_SETITEMDATA;
    // gives the entry's position; the selection stays as it was, none in a new list),
    // CB_SETCURSEL (-1 or a position past the entries: none), CB_GETCURSEL (-1: none),
    // CB_GETLBTEXT, CB_GETITEMDATA, CB_GETCOUNT; Fill empties the list and adds the texts.
    void ResetEntries(QWidget* list);
    int AddEntry(QWidget* list, const std::wstring& text, int number = 0);
    void Fill(QWidget* list, const std::vector<std::wstring>& entries);
    void SelectEntry(QWidget* list, int position);
    int SelectedEntry(const QWidget* list) const;
    std::wstring EntryText(const QWidget* list, int position) const;
    int EntryData(const QWidget* list, int position) const;
    int EntryCount(const QWidget* list) const;
    // CB_FINDSTRING: the first entry after position start, wrapping round to the beginning,
    // whose text begins with prefix, letter case aside (an empty prefix begins every text); -1
    // when none does. start -1 searches from the first entry.
    int FindEntryStartingWith(const QWidget* list, std::wstring_view prefix, int start) const;

    // Edit boxes: EM_LIMITTEXT (what a person can type), EM_SETPASSWORDCHAR, EM_GETMODIFY
    // (whether the person has changed the text since the program last set it).
    void LimitText(QWidget* edit, int characters);
    void SetPasswordChar(QWidget* edit, wchar_t mask);
    bool IsModifiedByUser(const QWidget* edit) const;

    // Report lists: LVM_INSERTCOLUMN after the last column (width in layout units),
    // LVM_INSERTITEM with its texts, LVM_DELETEITEM, LVM_DELETEALLITEMS, LVM_GETITEMCOUNT,
    // LVM_GETITEMTEXT, LVM_GETSELECTIONMARK (-1: no row chosen). The rows are no windows of
    // their own: they cost the device's window list nothing.
    void AddColumn(QWidget* list, const std::wstring& header, int width);
    void InsertRow(QWidget* list, int position, const std::vector<std::wstring>& texts);
    void DeleteRow(QWidget* list, int position);
    void DeleteAllRows(QWidget* list);
    int RowCount(const QWidget* list) const;
    std::wstring RowText(const QWidget* list, int row, int column) const;
    int SelectionMark(const QWidget* list) const;

    // Time pickers (DTM_SETSYSTEMTIME, DTM_GETSYSTEMTIME): the time of day they show, to the
    // minute; a picker of "H:mm" keeps no seconds.
    void SetTime(QWidget* picker, const SYSTEMTIME& time);
    SYSTEMTIME TimeOf(const QWidget* picker) const;

    // The tree of a row.
    static TreeControl* Tree(QWidget* control);

    // The live window with that handle in this process, or null.
    static PanelWindow* FromHandle(HWND window);

  protected:
    // WM_INITDIALOG: the window sets itself up and creates its controls.
    virtual void Build() = 0;
    // WM_COMMAND by control, with its notification code: a tap on a button or check box
    // (BN_CLICKED), a list's drop-down part opened or closed (CBN_DROPDOWN, CBN_CLOSEUP) or an
    // entry chosen (CBN_SELCHANGE), an edit by the user (EN_CHANGE), or a WM_COMMAND from
    // anywhere that names the control, with the code in the high word of its wParam.
    virtual void Command(QWidget* control, WORD code) {
        (void)control;
        (void)code;
    }
    // WM_NOTIFY of a tree.
    virtual void Notify(QWidget* control, const TreeNotification& notification) {
        (void)control;
        (void)notification;
    }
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
    ControlGroup AddAll(const ControlSpec (&rows)[N], const LanguageFile* language) {
        ControlGroup widgets;
        for (const ControlSpec& row : rows)
            widgets.push_back(Add(row, language));
        return widgets;
    }
    // One control at a pixel place that is not a layout position times the factor (the graph
    // window places its label from the picture's size).
    QWidget* AddControl(const ControlSpec& layout, const std::wstring& text, const QRect& pixels);
    // DestroyWindow of a control: it leaves the window and the device's list.
    void Destroy(QWidget* control);
    // ShowWindow SW_HIDE of the dialog: it vanishes before the work that follows.
    void HideWindow();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    static INT_PTR Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Connect(QWidget* widget);
    HWND HandleOf(const QWidget* widget) const;

    DialogTemplateSpec template_;
    HWND handle_ = nullptr;
    int scale_;
    DWORD activateFlags_ = 0;
    bool ended_ = false;  // ended while being built, before its modal run
    bool ending_ = false;
    int endResult_ = 0;
    bool modal_ = false;
    bool listAfterPaint_ = false;
    bool inputPanelShown_ = false;
    std::vector<Control> controls_;
};

}  // namespace ui
