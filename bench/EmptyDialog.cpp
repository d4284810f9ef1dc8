// The floor of a window's start: a Qt Widgets program that shows one empty dialog (FloorDialog.h)
// and waits to be ended; with a word, the dialog shows it as one line of text.
//
//   mxb_bench_empty_dialog [TEXT]
#include <QApplication>

#include "FloorDialog.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FloorDialog dialog(L"Dialog", L"MXBBenchFloor",
                       argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    return dialog.exec();
}
