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
    CheckBox,
    Label,
    CentredLabel,
    DropDownList,
    EditBox,
    Tree
};

// The platform class of a kind and the style it is made with unless its row names another
// (labels and edit boxes come in two styles each).
const wchar_t* ClassName(ControlKind kind);
DWORD DefaultStyle(ControlKind kind);
// The kind's word in automation answers: "button", "frame", "checkbox", "label", "list",
// "edit", "tree".
const char* KindWord(ControlKind kind);

constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD BS_MULTILINE = 0x2000;

enum class Text { Translated, Untranslated };

// One control, in layout units: the pixel place is each value times LayoutScale.
struct ControlSpec {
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
    SettingsFile document_;
};

// The single-instance rule of the tools and menu windows: the open window is brought forward
// with the shell's "handle OR 1" (that process's most recent window), nothing new is opened.
void BringForward(HWND window);

}  // namespace ui
