// The floor of the window start benchmark: the least a Qt Widgets program does to show one
// empty dialog, and the same signal the program's windows give when they are up: the window
// enters the device's list, visible, once its first frame is finished.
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
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    void customEvent(QEvent* event) override {
        if (event->type() == QEvent::User)
            CreateWindowExW(0, L"Dialog", L"MXBBenchFloor", WS_POPUP | WS_VISIBLE, 0, 0, 130, 122,
                            nullptr, nullptr, nullptr, nullptr);
        QDialog::customEvent(event);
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
