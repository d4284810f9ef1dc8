// Draws FolderImages into OUTPUT_FOLDER/106.bmp: the picker tree's five 16 x 15 pictures side by
// side (80 x 15) in 16 colours on green, which the image list takes as its mask: 0 an open
// folder, 1 a closed folder, 2 a program window, 3 the network, 4 a document.
//
// Every picture is made of filled rectangles and polygons without antialiasing, so each pixel
// is one of the 16 colours exactly and none blends into the green around it.
// Usage: DrawFolderImages OUTPUT_FOLDER
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 15;
constexpr int kPictures = 5;

// The 16 colours of the bitmap (the phone's standard palette).
const QRgb kPalette[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                           0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                           0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
const QColor kBlack(0, 0, 0), kOlive(0x80, 0x80, 0), kYellow(0xFF, 0xFF, 0), kNavy(0, 0, 0x80),
    kSilver(0xC0, 0xC0, 0xC0), kGrey(0x80, 0x80, 0x80), kWhite(0xFF, 0xFF, 0xFF),
    kTeal(0, 0x80, 0x80), kGreen(0, 0xFF, 0);

void Box(QPainter& p, int x, int y, int w, int h, const QColor& fill, const QColor& edge) {
    p.fillRect(x, y, w, h, edge);
    p.fillRect(x + 1, y + 1, w - 2, h - 2, fill);
}

void ClosedFolder(QPainter& p) {
    Box(p, 1, 2, 6, 3, kYellow, kOlive);  // the tab
    Box(p, 1, 4, 14, 10, kYellow, kOlive);
}

void OpenFolder(QPainter& p) {
    Box(p, 1, 2, 6, 3, kYellow, kOlive);
    Box(p, 1, 4, 12, 10, kYellow, kOlive);
    // The front flap, tilted open.
    p.setPen(Qt::NoPen);
    p.setBrush(kOlive);
    const QPoint edge[] = {{4, 7}, {15, 7}, {12, 13}, {1, 13}};
    p.drawPolygon(edge, 4);
    p.setBrush(kYellow);
    const QPoint flap[] = {{5, 8}, {13, 8}, {11, 12}, {3, 12}};
    p.drawPolygon(flap, 4);
}

void ProgramWindow(QPainter& p) {
    Box(p, 1, 2, 14, 11, kWhite, kBlack);
    p.fillRect(2, 3, 12, 2, kNavy);  // the title bar
}

void Network(QPainter& p) {
    Box(p, 1, 1, 7, 6, kTeal, kBlack);
    Box(p, 8, 6, 7, 6, kTeal, kBlack);
    p.fillRect(4, 7, 1, 5, kGrey);  // the cable between them
    p.fillRect(4, 12, 5, 1, kGrey);
    p.fillRect(9, 12, 5, 2, kSilver);
}

void Document(QPainter& p) {
    Box(p, 3, 1, 10, 13, kWhite, kBlack);
    p.fillRect(10, 1, 3, 3, kGreen);  // the folded corner, cut away to the mask
    p.fillRect(10, 1, 1, 4, kBlack);
    p.fillRect(10, 4, 3, 1, kBlack);
    for (int y = 6; y <= 11; y += 2)
        p.fillRect(5, y, 6, 1, kGrey);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawFolderImages OUTPUT_FOLDER\n");
        return 2;
    }
    QImage strip(kWidth * kPictures, kHeight, QImage::Format_RGB32);
    strip.fill(kGreen);
    void (*const draw[kPictures])(QPainter&) = {OpenFolder, ClosedFolder, ProgramWindow, Network,
                                                Document};
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < kPictures; ++i) {
        painter.save();
        painter.translate(i * kWidth, 0);
        painter.setClipRect(0, 0, kWidth, kHeight);
        draw[i](painter);
        painter.restore();
    }
    painter.end();
    const QImage indexed = strip.convertToFormat(
        QImage::Format_Indexed8, QList<QRgb>(std::begin(kPalette), std::end(kPalette)),
        Qt::ThresholdDither | Qt::AvoidDither);
    const QString file = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/106.bmp");
    if (!indexed.save(file, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
