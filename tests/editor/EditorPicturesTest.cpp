// Pictures of the mode editor taken with mxbdevice ui shot on devices of both densities: the
// whole screen in the panel's colours, its page's texts inside the frame, twice as large at 192.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <optional>

#include "support/ProgramFiles.h"
#include "ui/WindowTesting.h"

namespace {

const QColor kPanelBackground(0x59, 0x7B, 0x88);

struct Density {
    int dpi;
    int scale;
};

class EditorPicturesTest : public ::testing::TestWithParam<Density> {
  protected:
    void SetUp() override {
        platform::DeviceProfile profile;
        profile.dpi = GetParam().dpi;
        device.emplace(profile);
        mxbtest::PrepareProgramFiles();
    }
    std::optional<mxbtest::TempDevice> device;
    uitest::ProgramRuns runs;  // ended before the device goes
};

TEST_P(EditorPicturesTest, EachPageIsDrawnInsideItsFrameAtTheDevicesScale) {
    const int s = GetParam().scale;
    runs.Start({L"Tools"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "configure"}).exitCode, 0);
    ASSERT_TRUE(mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBTools") == 2; }));
    struct Page {
        const char* category;
        QRect text;  // a label or check box text of the page, in layout units
    };
    const Page pages[] = {
        {"Volumes", QRect(20, 85, 130, 30)},   // "System Volume"
        {"Phone", QRect(40, 157, 100, 20)},    // "AutoPickUp after", right of its box
        {"Communication", QRect(0, 0, 0, 0)},  // lists only
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.category);
        ASSERT_EQ(uitest::Ui({"select", "MXBTools", "category-selector", page.category}).exitCode,
                  0);
        const std::filesystem::path file = device->Folder() / (std::string(page.category) + ".png");
        ASSERT_EQ(uitest::Ui({"shot", "MXBTools", file.string()}).exitCode, 0);
        const QImage shot(QString::fromStdString(file.string()));
        ASSERT_EQ(shot.size(), QSize(240 * s, 320 * s)) << "the whole screen";
        EXPECT_EQ(shot.pixelColor(2 * s, 300 * s), kPanelBackground);
        const uitest::Listing editor = uitest::UiList("MXBTools");
        const uitest::ListedControl& frame = editor.Named("frame");
        // The frame's left line runs down from below the Enable box to its height's end.
        const int lineEnd = 60 + static_cast<int>(frame.height);
        const std::vector<bool> left =
            uitest::TextRows(shot, QRect(5 * s, 80 * s, 1, (lineEnd - 84) * s));
        EXPECT_EQ(std::count(left.begin(), left.end(), false), 0);
        EXPECT_FALSE(uitest::TextRows(shot, QRect(5 * s, (lineEnd + 2) * s, 1, 8 * s)).front())
            << "and no further";
        if (page.text.isEmpty())
            continue;
        const QRect text(page.text.topLeft() * s, page.text.size() * s);
        const std::vector<bool> rows = uitest::TextRows(shot, text);
        EXPECT_EQ(uitest::TextBands(rows), 1) << "one line of text";
        EXPECT_FALSE(rows.front());
        EXPECT_FALSE(rows.back()) << "the text is not cut at the bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, EditorPicturesTest,
                         ::testing::Values(Density{96, 1}, Density{192, 2}),
                         [](const auto& instance) {
                             return "Dpi" + std::to_string(instance.param.dpi);
                         });

}  // namespace
