// The control kinds as a window built on the shared layer has them, in the test's own process:
// what each kind does, and that only a person's tap, choice or edit reaches the window as a
// command, never the program's own changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "InProcess.h"
#include "WindowTesting.h"
#include "support/ProgramFiles.h"
#include "ui/PanelWindow.h"

namespace {

enum Row { kList, kCentred, kLeft, kBox, kLabel, kQuit };
const ui::ControlSpec kLayout[] = {
    {ui::ControlKind::DropDownList, nullptr, ui::Text::Untranslated, 25, 35, 85, 150},
    {ui::ControlKind::EditBox, L"", ui::Text::Untranslated, 130, 35, 85, 20, 0x50810001},
    {ui::ControlKind::EditBox, L"", ui::Text::Untranslated, 25, 152, 190, 20},
    {ui::ControlKind::CheckBox, L"A text long enough to need a second line", ui::Text::Untranslated,
     30, 50, 90, 40},
    {ui::ControlKind::CentredLabel, L"Centred", ui::Text::Untranslated, 20, 100, 200, 20},
    {ui::ControlKind::PushButton, L"Quit", ui::Text::Untranslated, 80, 215, 80, 20},
};

class KindsWindow final : public ui::PanelWindow {
  public:
    KindsWindow() : PanelWindow(ui::kToolsTemplate) {}
    std::vector<QWidget*> controls;
    std::vector<int> commands;  // rows, in the order their commands came

  protected:
    void Build() override {
        FullScreenSetUp(ui::kHideTaskBarSipAndStart, false);
        controls = AddAll(kLayout, nullptr);
        auto* list = static_cast<QComboBox*>(controls[kList]);
        list->addItems({"Mute", "Quiet", "Normal"});
        // The program's own changes: none of them is a command.
        list->setCurrentIndex(1);
        SetText(controls[kCentred], L"set by the program");
        static_cast<QCheckBox*>(controls[kBox])->setChecked(true);
    }
    void Command(QWidget* control) override {
        for (std::size_t row = 0; row < controls.size(); ++row)
            if (controls[row] == control)
                commands.push_back(static_cast<int>(row));
        if (control == controls[kQuit])
            End(0);
    }
};

TEST(ControlKinds, OnlyTheUsersChoicesEditsAndTapsAreCommands) {
    mxbtest::TempDevice device;
    uitest::EnsureInProcessApplication();
    mxbtest::PrepareProgramFiles();
    KindsWindow window;
    uitest::Listing before, after;
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND handle) {
        before = uitest::ParseListing(uitest::Automate(handle, "list"));
        uitest::Automate(handle, "select\n0\nNormal");
        uitest::Automate(handle, "type\n2\ntyped by a person");
        uitest::Automate(handle, "click\nA text long enough to need a second line");
        // The answers come first; the actions follow from the loop, in order.
        uitest::WhenWindowIsUp(L"MXBTools", [&](HWND again) {
            after = uitest::ParseListing(uitest::Automate(again, "list"));
            uitest::Automate(again, "click\nQuit");
        });
    });
    window.Run();

    EXPECT_EQ(window.commands, (std::vector<int>{kList, kLeft, kBox, kQuit}));
    ASSERT_EQ(before.controls.size(), std::size(kLayout));
    EXPECT_EQ(before.controls[kList].items, (std::vector<std::string>{"Mute", "Quiet", "Normal"}));
    EXPECT_EQ(before.controls[kList].selected, 1);
    EXPECT_LT(before.controls[kList].height, 150)
        << "the closed list; it drops down to its table height";
    EXPECT_EQ(before.controls[kCentred].text, "set by the program");
    EXPECT_EQ(before.controls[kBox].checked, std::optional<bool>(true));
    EXPECT_EQ(after.controls[kList].selected, 2);
    EXPECT_EQ(after.controls[kLeft].text, "typed by a person");
    EXPECT_EQ(after.controls[kBox].checked, std::optional<bool>(false));
}

TEST(ControlKinds, EachKindBehavesAsThePhonesControlOfThatKind) {
    mxbtest::TempDevice device;
    uitest::EnsureInProcessApplication();
    mxbtest::PrepareProgramFiles();
    KindsWindow window;
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND handle) { SendMessageW(handle, WM_CLOSE, 0, 0); });
    window.Run();
    auto* list = static_cast<QComboBox*>(window.controls[kList]);
    EXPECT_FALSE(list->isEditable()) << "a drop-down list, not a combo box with an edit field";
    EXPECT_GE(list->maxVisibleItems(), 3);
    EXPECT_TRUE(static_cast<QLineEdit*>(window.controls[kCentred])->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(static_cast<QLineEdit*>(window.controls[kLeft])->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(static_cast<QLabel*>(window.controls[kLabel])->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(static_cast<QLabel*>(window.controls[kLabel])->wordWrap());
    // Edit boxes and lists keep the system's colours; the panel's are for the rest.
    EXPECT_EQ(window.controls[kLeft]->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x59, 0x7B, 0x88));
    EXPECT_EQ(window.controls[kQuit]->palette().color(QPalette::ButtonText),
              QColor(0xDF, 0xEF, 0xF9));
}

}  // namespace
