#include "ui/ModePicture.h"

#include <QPainter>
#include <optional>
#include <string>

#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "ui/Conventions.h"
#include "ui/ImageList.h"
#include "ui/WholePicture.h"

using namespace core;

QImage SHLoadImageFile(LPCWSTR path) {
    if (!path)
        return {};
    std::optional<std::string> bytes = platform::ReadDeviceFile(path);
    if (!bytes || !ui::IsWholePicture(*bytes))
        return {};
    // The content decides the kind, not the name, as the shell's loader does.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()),
                            static_cast<int>(bytes->size()));
}

QImage SHLoadImageResource(HINSTANCE, UINT id) {
    return QImage(QStringLiteral(":/GIF/%1.png").arg(id));
}

namespace ui {

namespace {

constexpr QRgb kKeyColour = 0xFFFF00FF;  // magenta: never drawn

// Size at the screen's density: the picture's own size at 96 dots per inch, rounded.
int DensitySize(int size, int dpi) {
    // Adding 48, half of 96, rounds to the nearest pixel: 35 at 120 dpi gives (4200 + 48) / 96 =
    // 44, where plain division gives 43.
    return (size * dpi + 48) / 96;
}

}  // namespace

QImage LoadModePictureFile(int mode) {
    for (const wchar_t* extension : {L"bmp", L"gif", L"jpg", L"png"}) {
        std::wstring path = IconsFolder() + L"\\" + std::to_wstring(mode) + L"." + extension;
        QImage picture = SHLoadImageFile(path.c_str());
        if (!picture.isNull())
            return picture;
    }
    return {};
}

int ModePictureWidth(int scale) {
    QImage first = LoadModePictureFile(1);
    if (!first.isNull())
        return first.width();
    return scale == 1 ? 32 : 64;
}

void DrawModePicture(QPainter& painter, int mode, int x, int y, QSize room) {
    const ScreenDensity& dpi = ScreenDpi();
    const int scale = LayoutScaleFor(dpi.x);
    QImage picture = LoadModePictureFile(mode);
    // Mode 1 takes resource 117 below 192 dpi and 124 from there up; only the horizontal density
    // chooses.
    if (picture.isNull())
        picture = SHLoadImageResource(nullptr, mode + (dpi.x < 192 ? 116 : 123));
    if (picture.isNull())
        return;
    if (x == 0)
        x = 10 * scale;
    if (y == 0)
        y = 10 * scale;
    QSize size(DensitySize(picture.width(), dpi.x), DensitySize(picture.height(), dpi.y));
    // A default QSize is invalid, so a caller that gives no room gets no shrinking. A 64 x 64
    // picture in a 50 x 40 room becomes 40 x 40.
    if (dpi.x != 96 && room.isValid() &&
        (size.width() > room.width() || size.height() > room.height()))
        size.scale(room, Qt::KeepAspectRatio);
    const QRect target(QPoint(x, y), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, KeyedOut(picture, kKeyColour));
    painter.restore();
}

}  // namespace ui
