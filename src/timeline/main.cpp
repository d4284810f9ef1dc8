// mxbtimeline: draws the modes of the coming days, described on standard input (see
// timeline/TimelineText.h for the text), as a PNG picture. Its help tells how it is called.
#include <QGuiApplication>
#include <cstdio>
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

constexpr const char* kUsage = "Usage: mxbtimeline --out FILE.png [--scale 1|2] < DESCRIPTION\n";

void PrintHelp() {
    std::printf(
        "%s       mxbtimeline --help | --version\n\n"
        "Draws the modes of coming days, described on standard input, as a PNG picture; mxbdevice\n"
        "preview --picture hands it the days it worked out.\n\n"
        "Options:\n"
        "  --out FILE.png    the picture to write (required)\n"
        "  --scale 1|2       1 for a 96 dpi screen, 2 for 192 dpi: every length doubled (1)\n"
        "  -h, --help        this help\n"
        "  --version         the tool's version\n\n"
        "Exit status: 0 written, 1 the file cannot be written, 2 a wrong command line or a wrong\n"
        "description (with the line it is on). A failed run leaves no file.\n",
        kUsage);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "mxbtimeline: %s\n%sTry 'mxbtimeline --help'.\n", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = nullptr;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            PrintHelp();
            return 0;
        }
        if (word == "--version") {
            std::printf("mxbtimeline (MXBTools) %s\n", MXB_VERSION);
            return 0;
        }
        if (word != "--out" && word != "--scale")
            return UsageError("unknown option " + word);
        if (i + 1 >= argc)
            return UsageError(word + " needs a value");
        const std::string value = argv[++i];
        if (word == "--out") {
            out = argv[i];
        } else if (value == "1" || value == "2") {
            scale = value[0] - '0';
        } else {
            return UsageError("--scale is 1 or 2, not '" + value + "'");
        }
    }
    if (!out || !*out)
        return UsageError("--out FILE.png is needed");

    std::ios::sync_with_stdio(false);
    const std::string text{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    auto read = timeline::ReadTimeline(text);
    if (!read) {
        const timeline::ReadError& error = read.error();
        if (error.line)
            std::fprintf(stderr, "mxbtimeline: line %d: %s\n", error.line,
                         error.message.toUtf8().constData());
        else
            std::fprintf(stderr, "mxbtimeline: %s\n", error.message.toUtf8().constData());
        return 2;
    }

    // The picture is drawn, never shown: the offscreen platform, whatever the desktop, so it
    // comes out the same on every machine and where there is no display at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkitMessages = qInstallMessageHandler(FilterToolkitMessage);
    QGuiApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(out);
    const QString failure = timeline::WritePng(timeline::DrawTimeline(read.value(), scale), path);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "mxbtimeline: cannot write %s: %s\n", out,
                     failure.toUtf8().constData());
        return 1;
    }
    return 0;
}
