// The floor of an action in a running program: a Qt Widgets program that shows one empty dialog
// ("MXBBenchHost") and, on a WM_COMMAND to it from another process, opens a second one
// ("MXBBenchFloor") modally from the command, as the tools window opens its dialogs; WM_CLOSE to
// the second ends it. Both are the floors' dialog (FloorDialog.h), which signals as the program's
// windows do; the device's messages reach the process through the windows' own event loop.
#include <QApplication>

#include "FloorDialog.h"
#include "ui/QtEventLoop.h"

namespace {

FloorDialog* opened = nullptr;

LRESULT OpenedProcedure(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE && opened)
        opened->done(0);
    return 0;
}

LRESULT HostProcedure(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_COMMAND && !opened) {
        FloorDialog dialog(L"MXBBenchOpened", L"MXBBenchFloor");
        opened = &dialog;
        dialog.exec();
        opened = nullptr;
    }
    return 0;
}

void Register(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::InstallEventLoop(ui::MakeQtEventLoop());
    Register(L"MXBBenchHost", HostProcedure);
    Register(L"MXBBenchOpened", OpenedProcedure);
    FloorDialog host(L"MXBBenchHost", L"MXBBenchHost");
    return host.exec();
}
