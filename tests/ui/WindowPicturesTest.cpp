// Pictures of the windows taken with mxbdevice ui shot, at both densities of the device
// profiles: the panel colours where the windows paint them, everything twice as large at 192,
// and the mode editor's pages inside their frame.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <optional>

#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"

using namespace core;

namespace {

const QColor kPanelBackground(0x59, 0x7B, 0x88);
const QColor kPanelText(0xDF, 0xEF, 0xF9);

struct Density {
    int dpi;
    int scale;
};

// A device of the density's profile with the program's files.
class WindowPicturesTest : public ::testing::TestWithParam<Density> {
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

QImage Shot(const std::string& title, const std::filesystem::path& file) {
    mxbtest::RunResult shot = uitest::Ui({"shot", title, file.string()});
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
    return QImage(QString::fromStdString(file.string()));
}

bool Holds(const QImage& picture, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_P(WindowPicturesTest, ToolsAndMenuWindowsShowThePanelColoursAtTheDevicesScale) {
    const int s = GetParam().scale;

    runs.Start({L"Tools"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
    QImage tools = Shot("MXBTools", device->Folder() / "tools.png");
    ASSERT_EQ(tools.size(), QSize(240 * s, 320 * s)) << "the whole screen";
    EXPECT_FALSE(tools.hasAlphaChannel());
    EXPECT_EQ(tools.pixelColor(2 * s, 300 * s), kPanelBackground);
    EXPECT_TRUE(Holds(tools, QRect(20 * s, 10 * s, 200 * s, 20 * s), kPanelText))
        << "the title label";
    EXPECT_TRUE(Holds(tools, QRect(30 * s, 30 * s, 180 * s, 12 * s), kPanelText))
        << "the frame's top line";

    runs.Start({L"Menu"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));
    QImage menu = Shot("MXBMenu", device->Folder() / "menu.png");
    ASSERT_EQ(menu.size(), QSize(130 * s, (22 * 5 + 56) * s)) << "five first-run modes";
    EXPECT_EQ(menu.pixelColor(5 * s, 60 * s), kPanelBackground);
    EXPECT_TRUE(Holds(menu, QRect(15 * s, 5 * s, 100 * s, 18 * s), kPanelText))
        << "the first mode's name";
}

TEST_P(WindowPicturesTest, TheGraphWindowReservesTheBuiltInPictureOfTheDensity) {
    const int s = GetParam().scale;
    const int a = 32 * s;

    runs.Start({});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBGraph"));
    QImage graph = Shot("MXBGraph", device->Folder() / "graph.png");
    ASSERT_EQ(graph.size(), QSize((a + 90) * s, a + 20 * s + 2));
    // The picture's white square starts at 10 x the factor, inside the black border.
    EXPECT_EQ(graph.pixelColor(10 * s + a / 2, 10 * s + a / 4), QColor(Qt::white));
    EXPECT_EQ(graph.pixelColor(10 * s + a / 2, 10 * s), QColor(Qt::black));
    mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), {"send", "MXBGraph", "WM_CLOSE"});
}

TEST_P(WindowPicturesTest, ATranslationThatWrapsIsDrawnWholeInsideItsCheckBox) {
    // In the device's code page (1252): "Gérer les événements du téléphone et des appels entrants".
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(),
        "<Language>\r\n\t<Handle Phone Events : G\xe9rer les \xe9v\xe9nements "
        "du t\xe9l\xe9phone et des appels entrants>\r\n"));
    const int s = GetParam().scale;
    runs.Start({L"Tools"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "control"}).exitCode, 0);
    ASSERT_TRUE(mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBTools") == 2; }));
    QImage options = Shot("MXBTools", device->Folder() / "options.png");
    // The box's text, right of its square: 30, 50, 185 x 20.
    const std::vector<bool> rows =
        uitest::TextRows(options, QRect(55 * s, 50 * s, 160 * s, 20 * s));
    EXPECT_FALSE(rows.front()) << "the accents of the first line are not cut at the top";
    EXPECT_FALSE(rows.back()) << "the second line is not cut at the bottom";
    EXPECT_EQ(uitest::TextBands(rows), 2) << "both lines are there";
}

TEST_P(WindowPicturesTest, EachModeEditorPageIsDrawnInsideItsFrameAtTheDevicesScale) {
    const int s = GetParam().scale;
    runs.Start({L"Tools"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "configure"}).exitCode, 0);
    ASSERT_TRUE(mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBTools") == 2; }));
    struct Page {
        const char* category;
        QRect text;  // a label or check box text of the page, in layout units
        int lines = 1;
        const char* report = nullptr;  // the page's report list and its columns' widths
        std::vector<int> widths = {};
    };
    const Page pages[] = {
        {"Volumes", QRect(20, 85, 130, 30)},             // "System Volume"
        {"Phone", QRect(40, 157, 100, 20)},              // "AutoPickUp after", right of its box
        {"Notifications", QRect(40, 146, 100, 20)},      // "Display"
        {"Communication", QRect(0, 0, 0, 0)},            // lists only
        {"Sounds", QRect(40, 113, 160, 38)},             // "Programs"
        {"Backlight Battery", QRect(20, 180, 140, 20)},  // "Brightness level"
        {"Backlight Power", QRect(20, 180, 140, 20)},
        {"Power", QRect(40, 84, 125, 52), 3},  // "On battery power - Turn off device ..."
        {"Misc", QRect(20, 109, 50, 15)},      // "Call"
        {"Time", QRect(0, 0, 0, 0), 1, "switch-times", {110, 58}},
        {"Calendar", QRect(0, 0, 0, 0), 1, "calendar-rules", {60, 58, 70}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.category);
        ASSERT_EQ(uitest::Ui({"select", "MXBTools", "category-selector", page.category}).exitCode,
                  0);
        const QImage shot =
            Shot("MXBTools", device->Folder() / (std::string(page.category) + ".png"));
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
        // A list too narrow for a path shows its file name whole.
        for (const uitest::ListedControl& c : editor.controls) {
            const std::size_t name = c.text.rfind('\\');
            if (!c.visible || c.shown.empty() || name == std::string::npos)
                continue;
            const std::string file = c.text.substr(name);
            EXPECT_EQ(c.shown.substr(c.shown.size() - std::min(c.shown.size(), file.size())), file)
                << c.name << " shows " << c.shown;
        }
        if (page.report) {
            EXPECT_EQ(editor.Named(page.report).widths, page.widths)
                << "in layout units: the columns are as wide as the scale makes them";
        }
        if (page.text.isEmpty())
            continue;
        const QRect text(page.text.topLeft() * s, page.text.size() * s);
        const std::vector<bool> rows = uitest::TextRows(shot, text);
        EXPECT_EQ(uitest::TextBands(rows), page.lines) << "its lines of text";
        EXPECT_FALSE(rows.front());
        EXPECT_FALSE(rows.back()) << "the text is not cut at the bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, WindowPicturesTest,
                         ::testing::Values(Density{96, 1}, Density{192, 2}),
                         [](const auto& instance) {
                             return "Dpi" + std::to_string(instance.param.dpi);
                         });

}  // namespace
