// mxbtimeline: draws the modes of the coming days, described on standard input (see
// timeline/TimelineText.h for the text), as a PNG picture.
//
//   mxbtimeline --out FILE.png [--scale 1|2] < DESCRIPTION
//
// Scale 1 is for 96 dpi, 2 for 192 dpi, every length doubled. Exit code 0 when the picture is
// written; 2 for a wrong command line or a wrong description, with the line it is on; 1 when the
// file cannot be written. A failed run leaves no file.
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "timeline/TimelinePicture.h"

namespace {

QtMessageHandler toolkitMessages = nullptr;

// A session may lack a runtime folder; the drawing keeps nothing there, and the notice would
// only stand among the errors of the description.
void FilterToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (toolkitMessages)
        toolkitMessages(type, context, message);
}

int Usage() {
    std::fprintf(stderr, "usage: mxbtimeline --out FILE.png [--scale 1|2] < DESCRIPTION\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = nullptr;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "1" && value != "2")
                return Usage();
            scale = value[0] - '0';
        } else {
            return Usage();
        }
    }
    if (!out || !*out)
        return Usage();

    std::ios::sync_with_stdio(false);
    const std::string text{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    auto read = timeline::ReadTimeline(text);
    if (auto* error = std::get_if<timeline::ReadError>(&read)) {
        if (error->line)
            std::fprintf(stderr, "mxbtimeline: line %d: %s\n", error->line,
                         error->message.toUtf8().constData());
        else
            std::fprintf(stderr, "mxbtimeline: %s\n", error->message.toUtf8().constData());
        return 2;
    }

    // The picture is drawn, never shown: the offscreen platform, whatever the desktop, so it
    // comes out the same on every machine and where there is no display at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkitMessages = qInstallMessageHandler(FilterToolkitMessage);
    QGuiApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(out);
    const QString failure =
        timeline::WritePng(timeline::DrawTimeline(std::get<timeline::Timeline>(read), scale), path);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "mxbtimeline: cannot write %s: %s\n", out,
                     failure.toUtf8().constData());
        return 1;
    }
    return 0;
}
