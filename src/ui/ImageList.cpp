/*
 * Cuts a bitmap strip into equal pictures after turning its mask colour transparent, and loads
 * such bitmaps from the Qt resources by number.
 */
#include "ui/ImageList.h"

#include <QString>

namespace ui {

int ImageList::AddMasked(const QImage& bitmap, QRgb mask) {
    // A width of 0 would also keep the loop below from ever advancing.
    if (width_ <= 0 || height_ <= 0 || bitmap.width() < width_ || bitmap.height() < height_)
        return -1;
    const int first = Count();
    const QImage keyed = KeyedOut(bitmap, mask);
    // An 80-pixel strip cut at width 16 gives five pictures, at 0, 16, 32, 48 and 64; a narrower
    // remainder is dropped.
    for (int left = 0; left + width_ <= keyed.width(); left += width_)
        pictures_.push_back(QPixmap::fromImage(keyed.copy(left, 0, width_, height_)));
    return first;
}

QPixmap ImageList::Picture(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return pictures_[static_cast<std::size_t>(index)];
}

QImage KeyedOut(const QImage& picture, QRgb key) {
    // In this format each pixel is one QRgb, which the cast of the scan line relies on.
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] | 0xFF000000) == (key | 0xFF000000))
                line[x] = 0;
    }
    return keyed;
}

QImage LoadBitmapResource(UINT id) {
    return QImage(QStringLiteral(":/BITMAP/%1.bmp").arg(id));
}

}  // namespace ui
