// Mode pictures: the files in MXBIcons ("n.bmp", "n.gif", "n.jpg", "n.png", tried in that
// order) or, without one, the built-in picture of the mode; drawn with the magenta key colour
// left out and scaled to the screen's density.
#pragma once

#include <QImage>

#include "platform/base/Types.h"

class QPainter;

// The shell's image loaders, over Qt's image readers. A file that is missing, does not load or
// was cut short, and a resource the module lacks, give a null image.
QImage SHLoadImageFile(LPCWSTR path);
QImage SHLoadImageResource(HINSTANCE module, UINT id);

namespace ui {

// The first picture file of mode n that loads, or a null image.
QImage LoadModePictureFile(int mode);
// The width the graph window reserves for pictures: that of mode 1's picture file, else 32
// (64 at high density). The built-in pictures are not consulted.
int ModePictureWidth(int scale);

// Draws mode n's picture with its top left corner at (x, y); 0 for either stands for
// 10 x LayoutScale. The picture is scaled by the screen's density (its own size at 96 dots per
// inch). At other densities a window that lays itself out for the unscaled picture gives the
// room it has: the picture then shrinks into it, keeping its proportions, instead of spilling
// over the window's other contents.
void DrawModePicture(QPainter& painter, int mode, int x, int y, QSize room = {});

}  // namespace ui
