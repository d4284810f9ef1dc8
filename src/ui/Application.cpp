#include "ui/Application.h"

#include <QApplication>
#include <QStyleFactory>

#include "platform/windows/Windows.h"
#include "ui/Automation.h"
#include "ui/QtEventLoop.h"

namespace ui {

namespace {

QtMessageHandler toolkitMessages = nullptr;

// Notices that tell nothing here and would come with every window: the offscreen platform has
// no stacking (the device's window list keeps the order) and no keyboard to grab for an open
// drop-down, and a session may lack a runtime folder (the windows keep nothing there).
void FilterToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (message == QLatin1String("This plugin does not support raise()") ||
        message == QLatin1String("This plugin does not support grabbing the keyboard") ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (toolkitMessages)
        toolkitMessages(type, context, message);
}

}  // namespace

void EnsureApplication() {
    if (QApplication::instance())
        return;
    // Without a display the windows still exist, for other processes and for automation.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A pixel of the phone's layout is a pixel of the screen: the density is the device's, not
    // the desktop's.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    toolkitMessages = qInstallMessageHandler(FilterToolkitMessage);
    static int argc = 1;
    static char name[] = "MXBTools";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: windows may open again, and the event sources stay in its
    // loop.
    new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    platform::InstallEventLoop(MakeQtEventLoop());
    platform::SetAutomationHandler(AnswerAutomation);
}

}  // namespace ui
