// AskConfirm, run in the test's own process: the answer of each way out, the single-button
// layout and translation of its three texts.
#include <gtest/gtest.h>

#include <QImage>

#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/InProcess.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"
#include "ui/WindowOpeners.h"

using namespace core;

namespace {

// Every test starts from a TempDevice of its own, with the application and the program files ready
// before a box opens. A file one test writes, such as the language file, is written to that test's
// device.
class ConfirmBoxTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    void SetUp() override {
        uitest::EnsureInProcessApplication();
        mxbtest::PrepareProgramFiles();
    }
};

TEST_F(ConfirmBoxTest, AnswersWithTheButtonPressedOrZeroWhenClosed) {
    struct Case {
        const char* name;
        const wchar_t* second;
        std::string request;  // what the person does
        int answer;
    };
    const Case cases[] = {
        {"the first button", L"No", "click\nYes", 1},
        {"the second button", L"No", "click\nNo", 2},
        {"closed without a button", L"No", "", 0},
        {"the single button", L"", "click\nYes", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The step is handed over before the box exists, because AskConfirm returns only once the
        // box has been answered or closed. Arranged after the call, it would never get its turn.
        uitest::WhenWindowIsUp(L"MXBTools", [&](HWND box) {
            if (c.request.empty()) {
                SendMessageW(box, WM_CLOSE, 0, 0);
            } else {
                uitest::Automate(box, c.request);
            }
        });
        EXPECT_EQ(ui::AskConfirm(L"Backup All Your Modes ?", L"Yes", c.second), c.answer);
    }
}

TEST_F(ConfirmBoxTest, LaysOutOneOrTwoButtonsUnderTheTranslatedText) {
    // The file must be there before AskConfirm translates its texts. It has no entry for "No", so
    // that label is expected unchanged beside "Oui".
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(),
        "<Language>\r\n\t<Yes : Oui>\r\n\t<Backup All Your Modes ? : Sauver ?>\r\n"));
    struct Case {
        const char* name;
        const wchar_t* second;
        std::vector<std::pair<std::string, int>> buttons;  // text and x
    };
    // Both layouts share the middle of the text, x 120. Two buttons of 60 with a gap of 10 reach
    // from 55 to 185; a single one reaches from 90 to 150.
    const Case cases[] = {
        {"two buttons", L"No", {{"Oui", 55}, {"No", 125}}},
        {"an empty second label: one button in the middle", L"", {{"Oui", 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::Listing listing;
        uitest::WhenWindowIsUp(L"MXBTools", [&](HWND box) {
            listing = uitest::ParseListing(uitest::Automate(box, "list"));
            SendMessageW(box, WM_CLOSE, 0, 0);
        });
        ui::AskConfirm(L"Backup All Your Modes ?", L"Yes", c.second);
        // The text is control 0 and the buttons follow from left to right, hence the i + 1 below.
        // A wrong count has to stop the test here, before those indexes are used.
        ASSERT_EQ(listing.controls.size(), 1 + c.buttons.size());
        const uitest::ListedControl& text = listing.controls[0];
        EXPECT_EQ(text.text, "Sauver ?");
        EXPECT_EQ(text.x, 20);
        EXPECT_EQ(text.y, 100);
        EXPECT_EQ(text.width, 200);
        EXPECT_EQ(text.height, 100);
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            const uitest::ListedControl& button = listing.controls[i + 1];
            EXPECT_EQ(button.text, c.buttons[i].first);
            EXPECT_EQ(button.x, c.buttons[i].second);
            EXPECT_EQ(button.y, 200);
            EXPECT_EQ(button.width, 60);
        }
    }
}

TEST_F(ConfirmBoxTest, GoesFullScreenWithTheInputPanelHidden) {
    // The last line already in the journal marks where this box's own calls begin; an empty
    // journal has no last line, so 0 stands for it.
    const std::int64_t since =
        platform::ReadJournal(0).empty() ? 0 : platform::ReadJournal(0).back().seq;
    uitest::WhenWindowIsUp(L"MXBTools", [](HWND box) { SendMessageW(box, WM_CLOSE, 0, 0); });
    ui::AskConfirm(L"Question", L"Yes", L"No");
    std::vector<std::string> calls;
    // Other operations may come in between, so just these four are kept. The comparison then takes
    // the first four of them, which leaves room for further calls while the box closes.
    for (const platform::JournalLine& line : platform::ReadJournal(since))
        if (line.operation == "SHInitDialog" || line.operation == "SipShowIM" ||
            line.operation == "SHFullScreen" || line.operation == "SetForegroundWindow")
            calls.push_back(line.operation);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"SHInitDialog", "SipShowIM", "SetForegroundWindow",
                                        "SHFullScreen"}));
}

TEST_F(ConfirmBoxTest, AMessageAndLabelsAsLongAsTheBoxKeepsAreDrawnWhole) {
    std::wstring message;
    // The phrase has 27 characters, so ten of them make 270, which the resize cuts to exactly 249.
    while (message.size() < 249)
        message += L"A long question that wraps ";
    message.resize(249);
    const std::wstring label(L"A label of forty-nine characters, as long as kept");
    ASSERT_EQ(label.size(), 49u);
    QImage shot;
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND box) {
        // The picture is taken first, while the box still stands; WM_CLOSE ends it.
        const std::string png = uitest::Automate(box, "shot");
        shot = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                static_cast<int>(png.size()));
        SendMessageW(box, WM_CLOSE, 0, 0);
    });
    ui::AskConfirm(message, label, label);
    ASSERT_FALSE(shot.isNull());
    struct Area {
        const char* name;
        QRect rect;  // where the text must stay: the message's place, inside the buttons' frames
        int lines;   // at least
    };
    // The button areas leave out the frame: a button at x 55 and 60 wide gives 56 and 58, one
    // pixel less at each side. Otherwise the frame's own lines could count as text.
    const Area areas[] = {
        {"the message", QRect(20, 100, 200, 100), 6},
        {"the first button", QRect(56, 201, 58, 18), 2},
        {"the second button", QRect(126, 201, 58, 18), 2},
    };
    for (const Area& area : areas) {
        SCOPED_TRACE(area.name);
        // Text touching the first or last row of its area may go on beyond it, so both rows must
        // be empty. The bands between them are counted as lines.
        const std::vector<bool> rows = uitest::TextRows(shot, area.rect);
        EXPECT_FALSE(rows.front()) << "nothing cut at the top";
        EXPECT_FALSE(rows.back()) << "nothing cut at the bottom";
        EXPECT_GE(uitest::TextBands(rows), area.lines);
    }
}

}  // namespace
