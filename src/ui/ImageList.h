// Image lists: pictures of one size cut from a bitmap, with a mask colour left transparent, as
// the phone's ImageList_Create and ImageList_AddMasked make them; and the bitmap resources they
// are cut from, drawn at build time (resources/DrawFolderImages.cpp).
#pragma once

#include <QImage>
#include <QPixmap>
#include <vector>

#include "platform/base/Types.h"

namespace ui {

// FolderImages: five 16 x 15 pictures side by side on green, which is the mask.
constexpr UINT kFolderImagesBitmap = 106;
constexpr QRgb kFolderImagesMask = 0xFF00FF00;
enum FolderImage { kOpenFolder = 0, kClosedFolder = 1, kProgram = 2, kNetwork = 3, kDocument = 4 };

class ImageList {
  public:
    ImageList() = default;
    ImageList(int width, int height) : width_(width), height_(height) {}

    // Cuts the bitmap into pictures of the list's size, left to right, its mask colour made
    // transparent, and appends them. The index of the first one added, or -1 for a bitmap that
    // holds none.
    int AddMasked(const QImage& bitmap, QRgb mask);
    int Count() const { return static_cast<int>(pictures_.size()); }
    QSize PictureSize() const { return QSize(width_, height_); }
    // The picture at that index, or a null one.
    QPixmap Picture(int index) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<QPixmap> pictures_;
};

// The picture with every pixel of the key colour made transparent (alpha aside), so that drawing
// and scaling leave the key out exactly.
QImage KeyedOut(const QImage& picture, QRgb key);

// LoadBitmapW of the module: a null image when it has no such bitmap.
QImage LoadBitmapResource(UINT id);

}  // namespace ui
