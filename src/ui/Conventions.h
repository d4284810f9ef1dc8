// What every window of the program shares: the screen density and the layout factor, the dialog
// templates and their titles, the control kinds, the panel colours and translation through the
// language file. Each window describes its controls as a table of ControlSpec rows, in creation
// order, and PanelWindow (PanelWindow.h) builds them; nothing else places a control.
#pragma once

#include <string>
#include <string_view>

#include "core/SettingsFile.h"
#include "platform/base/Types.h"
#include "platform/shell/Shell.h"
#include "platform/windows/Windows.h"

namespace ui {

// The densities of the screen (LOGPIXELSX, LOGPIXELSY), read from the device by the first
// window of the process and kept until it ends: a later change of the density is not seen.
struct ScreenDensity {
    int x = 0;
    int y = 0;
};
const ScreenDensity& ScreenDpi();

// Every layout value is multiplied by this: 1 below 192 dots per inch, else 2. Only the
// horizontal density counts.
int LayoutScaleFor(int horizontalDpi);
int LayoutScale();

constexpr COLORREF PanelBackground = 0x887B59;  // red 0x59, green 0x7B, blue 0x88
constexpr COLORREF PanelText = 0xF9EFDF;        // red 0xDF, green 0xEF, blue 0xF9
constexpr int GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr int GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

// The empty dialog templates of the windows here (103, "MXBWnd", is the watcher's). Six windows
// share 107 and so its title.
struct DialogTemplateSpec {
    int id;
    const wchar_t* title;
    DWORD style;
    short cx;  // dialog units
    short cy;
};
constexpr DWORD kPanelStyle = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_FIXEDSYS;
constexpr DialogTemplateSpec kToolsTemplate{107, L"MXBTools", kPanelStyle, 100, 74};
constexpr DialogTemplateSpec kMenuTemplate{108, L"MXBMenu", kPanelStyle | DS_MODALFRAME, 85, 37};
constexpr DialogTemplateSpec kGraphTemplate{109, L"MXBGraph", kPanelStyle | DS_MODALFRAME, 85, 37};

// The shell flags the windows go full screen with: 10 hides the task bar and the input panel's
// button, 42 the Start icon too.
constexpr DWORD kHideTaskBarAndSip = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON;
constexpr DWORD kHideTaskBarSipAndStart = kHideTaskBarAndSip | SHFS_HIDESTARTICON;
static_assert(kHideTaskBarAndSip == 10 && kHideTaskBarSipAndStart == 42);

enum class ControlKind {
    PushButton,
    GroupFrame,
    CheckBox,  // also push-like (BS_PUSHLIKE): a button that stays down while checked
    Label,
    CentredLabel,
    DropDownList,  // also with an edit field to type into (CBS_DROPDOWN)
    EditBox,
    Tree,
    ReportList,  // rows of texts under column headers ("SysListView32", LVS_REPORT)
    TimePicker,  // a time of day ("SysDateTimePick32", DTS_TIMEFORMAT)
};

// The platform class of a kind and the style it is made with unless its row names another
// (labels and edit boxes come in two styles each).
const wchar_t* ClassName(ControlKind kind);
DWORD DefaultStyle(ControlKind kind);
// The kind's word in automation answers: "button", "frame", "checkbox", "label", "list",
// "edit", "tree", "report", "time".
const char* KindWord(ControlKind kind);

// The style bits the controls honour besides WS_VISIBLE.
constexpr DWORD WS_TABSTOP = 0x00010000;  // reached by the focus; without it, never
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD BS_MULTILINE = 0x2000;  // the text wraps in the control's width
constexpr DWORD CBS_SORT = 0x0100;      // entries are added in alphabetical order
constexpr DWORD BS_PUSHLIKE = 0x1000;   // a check box drawn as a button, down while checked
// The drop-down list's type: CBS_DROPDOWNLIST offers its entries only, CBS_DROPDOWN has an edit
// field above them to type any text into.
constexpr DWORD CBS_TYPEMASK = 0x0003;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;

// The notification code that a control's WM_COMMAND carries in the high word of wParam. A
// person's tap, choice or typing sends it, and so may another process; the program's own
// changes to a control never do.
constexpr WORD BN_CLICKED = 0;      // a button or check box was tapped
constexpr WORD CBN_SELCHANGE = 1;   // an entry of a drop-down list was chosen
constexpr WORD CBN_EDITCHANGE = 5;  // the user changed the text of a list's edit field
constexpr WORD CBN_DROPDOWN = 7;    // the list's drop-down part opened
constexpr WORD CBN_CLOSEUP = 8;     // the list's drop-down part closed, with or without a choice
constexpr WORD EN_CHANGE = 0x0300;  // the user changed an edit box's text

enum class Text { Translated, Untranslated };

// One control, in layout units: the pixel place is each value times LayoutScale. The name is
// the control's own in its window, never shown: automation and tests find the control by it.
struct ControlSpec {
    const char* name;
    ControlKind kind;
    const wchar_t* text;
    Text translation;
    int x;
    int y;
    int width;
    int height;
    DWORD style = 0;  // 0: the kind's default
};

// The language file, opened once while a window creates its controls. A text that the file
// lacks, or every text when there is no file, stays in English.
class LanguageFile {
  public:
    LanguageFile();
    ~LanguageFile();
    LanguageFile(const LanguageFile&) = delete;
    LanguageFile& operator=(const LanguageFile&) = delete;
    std::wstring Translate(std::wstring_view english) const;

  private:
    core::SettingsFile document_;
};

// The single-instance rule of the tools and menu windows: the open window is brought forward
// with the shell's "handle OR 1" (that process's most recent window), nothing new is opened.
void BringForward(HWND window);

}  // namespace ui
