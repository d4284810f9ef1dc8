// The floor of the window start benchmark: the least a Qt Widgets program does to show one
// empty dialog, and the same signal the program's windows give when they are up: the window
// enters the device's list, visible, once it has been drawn.
#include <QApplication>
#include <QDialog>

#include "platform/windows/Windows.h"

namespace {

class EmptyDialog final : public QDialog {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        if (listed_)
            return;
        listed_ = true;
        CreateWindowExW(0, L"Dialog", L"MXBBenchFloor", WS_POPUP | WS_VISIBLE, 0, 0, 130, 122,
                        nullptr, nullptr, nullptr, nullptr);
    }

  private:
    bool listed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    EmptyDialog dialog;
    dialog.resize(130, 122);
    return dialog.exec();
}
