// Draws the built-in mode pictures into OUTPUT_FOLDER: 117.png to 123.png (32 x 32, modes 1 to
// 7 at normal density) and 124.png to 130.png (64 x 64, the same seven at high density).
//
// Each is a speaker on a white rounded square with a black border; what stands beside the
// speaker tells the modes apart. The pictures are drawn with a colour key, not with alpha:
// everything outside the square is pure magenta, which the window leaves undrawn. The square's
// edge is therefore drawn without antialiasing, so no blend of white or black and magenta
// survives around it and shows as a pink fringe; inside the white square antialiasing is safe.
//
// The drawing is made of shapes only (no font), so the pictures come out the same on every
// machine. Usage: DrawModePictures OUTPUT_FOLDER
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>

namespace {

constexpr int kFirstSmallId = 117;
constexpr int kFirstLargeId = 124;
constexpr int kModes = 7;

const QColor kKey(255, 0, 255);
const QColor kInk(0x20, 0x20, 0x20);
const QColor kCross(0xD0, 0x10, 0x10);

// All drawing is on a 64 x 64 grid; the 32 x 32 pictures are the same drawing at half scale.
void DrawSquare(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const int border = size >= 64 ? 2 : 1;
    const int radius = size / 6;
    QPainterPath outer;
    outer.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    p.fillPath(outer, Qt::black);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(border, border, size - 2 * border, size - 2 * border),
                         radius - border, radius - border);
    p.fillPath(inner, Qt::white);
}

void DrawSpeaker(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(9, 25, 8, 14));
    const QPointF cone[] = {{17, 25}, {29, 14}, {29, 50}, {17, 39}};
    p.drawPolygon(cone, 4);
}

void DrawCross(QPainter& p) {
    p.setPen(QPen(kCross, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 54), QPointF(54, 10));
}

// A note: an oval head, a stem and, with flag set, a flag. scale 1 is a small note.
void DrawNote(QPainter& p, QPointF head, double scale, bool flag) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.save();
    p.translate(head);
    p.rotate(-20);
    p.drawEllipse(QRectF(-3.5 * scale, -2.5 * scale, 7 * scale, 5 * scale));
    p.restore();
    const QPointF stemFoot(head.x() + 3 * scale, head.y() - 1 * scale);
    const QPointF stemTop(stemFoot.x(), stemFoot.y() - 12 * scale);
    p.setPen(QPen(kInk, 1.6 * scale, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(stemFoot, stemTop);
    if (flag) {
        QPainterPath f(stemTop);
        f.cubicTo(stemTop + QPointF(1 * scale, 4 * scale), stemTop + QPointF(6 * scale, 4 * scale),
                  stemTop + QPointF(4 * scale, 9 * scale));
        p.setBrush(Qt::NoBrush);
        p.drawPath(f);
    }
}

void DrawSmallNotes(QPainter& p) {
    DrawNote(p, {37, 40}, 1.0, true);
    DrawNote(p, {48, 34}, 1.0, true);
}

void DrawWaves(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double r = 7 + 7 * i;
        p.drawArc(QRectF(29 - r, 32 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
}

void DrawLargeNotes(QPainter& p) {
    // Two notes joined by a beam.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (QPointF head : {QPointF(37, 48), QPointF(51, 44)}) {
        p.save();
        p.translate(head);
        p.rotate(-20);
        p.drawEllipse(QRectF(-5, -3.5, 10, 7));
        p.restore();
    }
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(41.5, 46.5), QPointF(41.5, 18));
    p.drawLine(QPointF(55.5, 42.5), QPointF(55.5, 14));
    const QPointF beam[] = {{40.4, 18}, {56.6, 14}, {56.6, 20}, {40.4, 24}};
    p.setPen(Qt::NoPen);
    p.drawPolygon(beam, 4);
}

// The digits as strokes within the box x 36 to 54, y 16 to 48.
void DrawDigit(QPainter& p, int digit) {
    QPainterPath path;
    switch (digit) {
        case 5:
            path.moveTo(53, 17);
            path.lineTo(39, 17);
            path.lineTo(38, 30);
            path.cubicTo(48, 26, 55, 31, 54, 38);
            path.cubicTo(53, 48, 41, 49, 37, 44);
            break;
        case 6:
            path.moveTo(51, 18);
            path.cubicTo(44, 14, 37, 20, 37, 34);
            path.cubicTo(37, 44, 41, 47, 45.5, 47);
            path.cubicTo(51, 47, 54, 43, 54, 38);
            path.cubicTo(54, 33, 51, 29, 45.5, 29);
            path.cubicTo(41, 29, 38, 32, 37.5, 35);
            break;
        case 7:
            path.moveTo(37, 17);
            path.lineTo(54, 17);
            path.lineTo(42, 47);
            break;
        default:
            return;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

QImage DrawPicture(int mode, int size) {
    QImage image(size, size, QImage::Format_RGB888);
    image.fill(kKey);
    QPainter p(&image);
    DrawSquare(p, size);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 64.0, size / 64.0);
    DrawSpeaker(p);
    switch (mode) {
        case 1:
            DrawCross(p);
            break;
        case 2:
            DrawSmallNotes(p);
            break;
        case 3:
            DrawWaves(p);
            break;
        case 4:
            DrawLargeNotes(p);
            break;
        default:
            DrawDigit(p, mode);
            break;
    }
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawModePictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int mode = 1; mode <= kModes; ++mode) {
        for (auto [firstId, size] : {std::pair{kFirstSmallId, 32}, std::pair{kFirstLargeId, 64}}) {
            const QString file = QStringLiteral("%1/%2.png").arg(folder).arg(firstId + mode - 1);
            if (!DrawPicture(mode, size).save(file, "PNG")) {
                std::fprintf(stderr, "DrawModePictures: cannot write %s\n",
                             file.toLocal8Bit().constData());
                return 1;
            }
        }
    }
    return 0;
}
