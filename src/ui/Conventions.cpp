/*
 * Answers what the windows' shared header declares: screen density, layout factor, the facts of
 * each control kind, translation and raising an open window. LayoutScale feeds the cached
 * horizontal density through LayoutScaleFor. The three kind functions read one table through
 * FactsOf, which uses the enum value as the row index, so table and enum must keep the same order.
 */
#include "ui/Conventions.h"

#include <iterator>

#include "core/ModeFiles.h"
#include "platform/display/Display.h"

using namespace core;

namespace ui {

const ScreenDensity& ScreenDpi() {
    static ScreenDensity density;
    // A zero x means not read yet, so the device is asked on the first call and the stored values
    // serve after it.
    if (density.x == 0) {
        HDC screen = GetDC(nullptr);
        density.x = GetDeviceCaps(screen, LOGPIXELSX);
        density.y = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return density;
}

int LayoutScaleFor(int horizontalDpi) {
    // 191 gives 1 and 192 gives 2; there is no step in between.
    return horizontalDpi < 192 ? 1 : 2;
}

int LayoutScale() {
    return LayoutScaleFor(ScreenDpi().x);
}

namespace {

// What makes each kind of control: its platform class, the style it is made with unless its
// row names another, and its word in automation answers. One row a kind, in the enum's order.
struct KindFacts {
    ControlKind kind;
    const wchar_t* className;
    DWORD defaultStyle;
    const char* word;
};

constexpr KindFacts kKinds[] = {
    {ControlKind::PushButton, L"Button", 0x50010000, "button"},
    {ControlKind::GroupFrame, L"Button", 0x50000007, "frame"},
    {ControlKind::CheckBox, L"Button", 0x50012003, "checkbox"},
    {ControlKind::Label, L"Static", 0x50000000, "label"},
    {ControlKind::CentredLabel, L"Static", 0x50000001, "label"},
    {ControlKind::DropDownList, L"COMBOBOX", 0x50210003, "list"},
    {ControlKind::EditBox, L"Edit", 0x50810000, "edit"},
    {ControlKind::Tree, L"SysTreeView32", 0x50800007, "tree"},
    {ControlKind::ReportList, L"SysListView32", 0x50818201, "report"},
    {ControlKind::TimePicker, L"SysDateTimePick32", 0x50810009, "time"},
};

constexpr bool EveryKindInItsRow() {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i)
            return false;
    // Catches a missing last row, which the loop cannot see. TimePicker stands for the end of the
    // enum, so a kind appended after it must take its place here.
    return std::size(kKinds) == static_cast<std::size_t>(ControlKind::TimePicker) + 1;
}
static_assert(EveryKindInItsRow(), "kKinds has one row for each ControlKind, in its order");

constexpr KindFacts kNoKind{ControlKind::PushButton, L"", 0, ""};

const KindFacts& FactsOf(ControlKind kind) {
    const auto row = static_cast<std::size_t>(kind);
    // A value outside the enum, even a negative one, becomes an index past the table and gets
    // empty strings and style 0, never a null pointer.
    return row < std::size(kKinds) ? kKinds[row] : kNoKind;
}

}  // namespace

const wchar_t* ClassName(ControlKind kind) {
    return FactsOf(kind).className;
}

DWORD DefaultStyle(ControlKind kind) {
    return FactsOf(kind).defaultStyle;
}

const char* KindWord(ControlKind kind) {
    return FactsOf(kind).word;
}

void BringForward(HWND window) {
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) | 1));
}

LanguageFile::LanguageFile() {
    document_.Load(LanguageFilePath());
}

LanguageFile::~LanguageFile() {
    // Pairs with the constructor's Load; as the class cannot be copied, each document is released
    // by one owner.
    document_.Release();
}

std::wstring LanguageFile::Translate(std::wstring_view english) const {
    return document_.Lookup(english, true);
}

}  // namespace ui
