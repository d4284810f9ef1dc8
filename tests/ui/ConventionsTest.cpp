// The shared layer of the windows, in the test's own process: the layout factor, the built-in
// pictures and how mode pictures are chosen and drawn.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "core/ModeFiles.h"
#include "support/InProcess.h"
#include "support/TempDevice.h"
#include "ui/Conventions.h"
#include "ui/ModePicture.h"

using namespace core;

namespace {

// The cases sit on both sides of the step: 191 still gives 1 and 192 gives 2. At 288, one and a
// half times 192, the factor stays 2, so it does not grow in proportion.
TEST(LayoutScale, OnlyTheHorizontalDensityFromOneHundredNinetyTwoDoubles) {
    struct Case {
        int dpi;
        int scale;
    };
    const Case cases[] = {{96, 1}, {191, 1}, {192, 2}, {288, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(ui::LayoutScaleFor(c.dpi), c.scale);
    }
}

// The expectations depend on their order. The density is read under the standard profile first,
// and the setting is changed after that, so the last line tells a kept value from one read afresh.
TEST(LayoutScale, TheDensityIsReadOnceFromTheDevice) {
    mxbtest::TempDevice device;  // standard profile: 96 dots per inch
    const ui::ScreenDensity first = ui::ScreenDpi();
    EXPECT_EQ(first.x, 96);
    EXPECT_EQ(first.y, 96);
    // The change has to succeed. Had the setting been refused, the last expectation would hold
    // without showing anything about the kept value.
    ASSERT_TRUE(device.Device().SetSetting("profile.dpi", "192"));
    EXPECT_EQ(ui::ScreenDpi().x, 96) << "a later change of the density is not seen";
}

TEST(ModePictures, FourteenBuiltInPicturesOfTwoSizesWithMagentaOutsideAndNoAlpha) {
    uitest::EnsureInProcessApplication();
    std::vector<QImage> seen;
    // The range 117 to 130 holds the fourteen ids of the test's name. An id is both the file
    // number inside the program's resources, as in ":/GIF/117.png", and the argument of
    // SHLoadImageResource.
    for (UINT id = 117; id <= 130; ++id) {
        SCOPED_TRACE(id);
        QFile resource(QStringLiteral(":/GIF/%1.png").arg(id));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        const QByteArray png = resource.readAll();
        // PNG header: colour type 2 (truecolour, no alpha) at byte 25, 8 bits at byte 24.
        ASSERT_GT(png.size(), 26);
        // The size check before this guards the two indexes. The raw bytes are looked at because a
        // decoded QImage no longer tells how the file itself stored its colours.
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 2);

        QImage picture = SHLoadImageResource(nullptr, id);
        // Ids 117 to 123 are the seven pictures of 32 pixels, 124 to 130 the seven of 64.
        const int size = id < 124 ? 32 : 64;
        ASSERT_EQ(picture.size(), QSize(size, size));
        EXPECT_FALSE(picture.hasAlphaChannel());
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 255))
            << "the corner lies outside the rounded square";
        // The probes scale with the picture. For 32 pixels they are (16, 0) on the border and (16,
        // 4) in the square, for 64 pixels (32, 0) and (32, 8).
        EXPECT_EQ(picture.pixelColor(size / 2, 0), QColor(Qt::black)) << "the border";
        EXPECT_EQ(picture.pixelColor(size / 2, size / 8), QColor(Qt::white)) << "the square";
        // Each picture is compared with those loaded before it, which covers each pair once.
        // Images of different sizes are unequal by that alone, so the comparison matters within
        // one size.
        for (const QImage& other : seen)
            EXPECT_NE(picture, other) << "every picture differs";
        seen.push_back(picture);
    }
    // The id just below the first picture yields a null image.
    EXPECT_TRUE(SHLoadImageResource(nullptr, 116).isNull());
}

// Writes picture files into the icons folder of a device made for the one test and paints a mode's
// picture on a small canvas, so that single pixels tell which file was taken and where it landed.
class DrawModePictureTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    void SetUp() override { uitest::EnsureInProcessApplication(); }

    // The file name and the encoder are separate arguments, so a file can hold another format than
    // its extension says. Qt reads GIF but does not write it, which is why a ".gif" file here is
    // written with "PNG".
    void WritePicture(const std::wstring& name, const char* format, QColor colour, int size = 20) {
        // RGB888 has no alpha channel, so the magenta corner is stored as a plain colour and
        // leaving it out is up to the drawing code.
        QImage picture(size, size, QImage::Format_RGB888);
        picture.fill(colour);
        // A magenta corner, which must never be drawn.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                picture.setPixelColor(x, y, QColor(255, 0, 255));
        const auto file = device.Host(IconsFolder() + L"\\" + name);
        std::filesystem::create_directories(file.parent_path());
        // A failed ASSERT returns from this helper and not from the test that called it; the test
        // is marked as failed but runs on.
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), format));
    }

    // The dark grey ground makes undrawn pixels recognisable. The picture is drawn at position 0,
    // 0, yet the tests find its first pixel at (10, 10), hence the 10 added to their coordinates.
    QImage Drawn(int mode) {
        QImage canvas(100, 100, QImage::Format_RGB888);
        canvas.fill(Qt::darkGray);
        QPainter painter(&canvas);
        ui::DrawModePicture(painter, mode, 0, 0);
        return canvas;
    }
};

TEST_F(DrawModePictureTest, FilesAreTriedAsBmpGifJpgPngAndTheBuiltInPictureLast) {
    struct Case {
        const char* name;
        // A null format stands for a file whose content is no picture at all.
        std::vector<std::pair<std::wstring, const char*>>
            files;  // of mode 3, with their colour's format
        QColor expected;
    };
    // BMP files are filled with red and PNG files with blue, so the colour found on the canvas
    // names the file that was drawn.
    const Case cases[] = {
        {"a BMP file before a PNG file", {{L"3.bmp", "BMP"}, {L"3.png", "PNG"}}, QColor(Qt::red)},
        {"only a PNG file", {{L"3.png", "PNG"}}, QColor(Qt::blue)},
        {"a BMP name that does not load is skipped",
         {{L"3.bmp", nullptr}, {L"3.png", "PNG"}},
         QColor(Qt::blue)},
        {"no file: the built-in picture's white square", {}, QColor(Qt::white)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the files of the case before would still be there, and a left-over 3.bmp
        // would win over the PNG file of the next case.
        std::filesystem::remove_all(device.Host(IconsFolder()));
        for (const auto& [name, format] : c.files) {
            if (!format) {
                const auto file = device.Host(IconsFolder() + L"\\" + name);
                std::filesystem::create_directories(file.parent_path());
                mxbtest::WriteHostFile(file, "not a picture");
            } else {
                WritePicture(name, format,
                             std::string(format) == "BMP" ? QColor(Qt::red) : QColor(Qt::blue));
            }
        }
        // The point is pixel (16, 8) of the picture. That is inside a 20-pixel file, clear of its
        // 4 x 4 magenta corner, and in the white square of the built-in picture.
        EXPECT_EQ(Drawn(3).pixelColor(10 + 16, 10 + 8), c.expected);
    }
}

TEST_F(DrawModePictureTest, MagentaIsNotDrawnAndTheDensityKeepsTheOwnSizeAt96) {
    // Mode 2's file is a PNG picture under a GIF name and is drawn all the same.
    WritePicture(L"2.gif", "PNG", QColor(Qt::green), 20);
    QImage canvas = Drawn(2);
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::darkGray)) << "the magenta corner";
    // A 20-pixel picture that starts at 10 has its last column at 29. The next line looks at
    // column 30, which must still be the ground.
    EXPECT_EQ(canvas.pixelColor(10 + 19, 10 + 19), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(10 + 20, 10 + 19), QColor(Qt::darkGray))
        << "20 pixels wide at 96 dpi";
    EXPECT_EQ(ui::ModePictureWidth(1), 32) << "mode 1 has no file: the built-in width";
}

TEST_F(DrawModePictureTest, APictureFileCutShortIsSkippedForTheNextOne) {
    struct Case {
        const char* name;
        const char* file;  // of tests/data/media, written by other programs
        std::size_t cut;   // its first bytes only; 0: whole
        const wchar_t* as;
        // The size tells which file was loaded. None of the pictures under test is 20 x 20 when
        // whole, so that size can only be the PNG file.
        QSize loaded;  // 20 x 20: the PNG file after it
    };
    // The cases pair whole files with damaged ones of the same kind. A loader that refused the
    // whole format would pass the damaged ones but fail the whole ones.
    const Case cases[] = {
        {"a whole 4-bit BMP", "asprite-32x32-4bpp.bmp", 0, L"3.bmp", {32, 32}},
        {"a whole top-down BMP with bit fields", "V4_R5_G6_B5-16x16.bmp", 0, L"3.bmp", {16, 16}},
        {"a BMP whose header promises more rows than it has",
         "bad-shortfile.bmp",
         0,
         L"3.bmp",
         {20, 20}},
        {"a BMP cut in its pixel rows", "asprite-32x32-4bpp.bmp", 300, L"3.bmp", {20, 20}},
        {"a BMP cut in its header", "V5_A8_R8_G8_B8_Rgb-32x32.bmp", 30, L"3.bmp", {20, 20}},
        {"a whole baseline JPEG", "iptc-64x48-baseline.jpg", 0, L"3.jpg", {64, 48}},
        {"a whole progressive JPEG", "red-32x32-progressive.jpg", 0, L"3.jpg", {32, 32}},
        {"a baseline JPEG cut in its scan", "iptc-64x48-baseline.jpg", 1500, L"3.jpg", {20, 20}},
        {"a JPEG cut in its headers", "iptc-64x48-baseline.jpg", 200, L"3.jpg", {20, 20}},
        {"a whole GIF", "bomb-16x24.gif", 0, L"3.gif", {16, 24}},
        {"a GIF cut short", "bomb-16x24.gif", 600, L"3.gif", {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(device.Host(IconsFolder()));
        // The fallback is written for each case. Its name is tried after BMP, GIF and JPG, so it
        // is reached when the file under test has been rejected.
        WritePicture(L"3.png", "PNG", QColor(Qt::blue));
        std::string bytes =
            mxbtest::ReadHostFile(mxbtest::TestData(std::string("media/") + c.file));
        // Test data that cannot be found must stop the case here, since an empty picture file
        // would also fall through to the PNG file and look like a success.
        ASSERT_FALSE(bytes.empty());
        // A cut must be smaller than the file, because resize would fill a shorter string up with
        // zero bytes instead of cutting it.
        if (c.cut)
            bytes.resize(c.cut);
        mxbtest::WriteHostFile(device.Host(IconsFolder() + L"\\" + c.as), bytes);
        EXPECT_EQ(ui::LoadModePictureFile(3).size(), c.loaded);
    }
}

}  // namespace
