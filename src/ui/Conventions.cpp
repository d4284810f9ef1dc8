#include "ui/Conventions.h"

#include "core/ModeFiles.h"
#include "platform/display/Display.h"

using namespace core;

namespace ui {

const ScreenDensity& ScreenDpi() {
    static ScreenDensity density;
    if (density.x == 0) {
        HDC screen = GetDC(nullptr);
        density.x = GetDeviceCaps(screen, LOGPIXELSX);
        density.y = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return density;
}

int LayoutScaleFor(int horizontalDpi) {
    return horizontalDpi < 192 ? 1 : 2;
}

int LayoutScale() {
    return LayoutScaleFor(ScreenDpi().x);
}

const wchar_t* ClassName(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::GroupFrame:
        case ControlKind::CheckBox:
            return L"Button";
        case ControlKind::Label:
        case ControlKind::CentredLabel:
            return L"Static";
        case ControlKind::DropDownList:
            return L"COMBOBOX";
        case ControlKind::EditBox:
            return L"Edit";
        case ControlKind::Tree:
            return L"SysTreeView32";
        case ControlKind::ReportList:
            return L"SysListView32";
        case ControlKind::TimePicker:
            return L"SysDateTimePick32";
    }
    return L"";
}

DWORD DefaultStyle(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return 0x50010000;
        case ControlKind::GroupFrame:
            return 0x50000007;
        case ControlKind::CheckBox:
            return 0x50012003;
        case ControlKind::Label:
            return 0x50000000;
        case ControlKind::CentredLabel:
            return 0x50000001;
        case ControlKind::DropDownList:
            return 0x50210003;
        case ControlKind::EditBox:
            return 0x50810000;
        case ControlKind::Tree:
            return 0x50800007;
        case ControlKind::ReportList:
            return 0x50818201;
        case ControlKind::TimePicker:
            return 0x50810009;
    }
    return 0;
}

const char* KindWord(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return "button";
        case ControlKind::GroupFrame:
            return "frame";
        case ControlKind::CheckBox:
            return "checkbox";
        case ControlKind::Label:
        case ControlKind::CentredLabel:
            return "label";
        case ControlKind::DropDownList:
            return "list";
        case ControlKind::EditBox:
            return "edit";
        case ControlKind::Tree:
            return "tree";
        case ControlKind::ReportList:
            return "report";
        case ControlKind::TimePicker:
            return "time";
    }
    return "";
}

void BringForward(HWND window) {
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) | 1));
}

LanguageFile::LanguageFile() {
    document_.Load(LanguageFilePath());
}

LanguageFile::~LanguageFile() {
    document_.Release();
}

std::wstring LanguageFile::Translate(std::wstring_view english) const {
    return document_.Lookup(english, true);
}

}  // namespace ui
