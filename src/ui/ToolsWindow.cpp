// The tools window: the program's main window, with the product name, the version and four
// buttons that open the manage dialog, the mode editor and the options, or quit.
#include "core/WindowTitles.h"
#include "switching/ModeDeletion.h"
#include "ui/ManageModesDialog.h"
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

using namespace core;
using namespace switching;

namespace ui {

namespace {

enum Row { kTitle, kVersion, kManage, kConfigure, kControl, kQuit, kFrame };
const ControlSpec kLayout[] = {
    {"title", ControlKind::CentredLabel, L"Moxabell", Text::Untranslated, 20, 10, 200, 20,
     0x50000001},
    {"version", ControlKind::CentredLabel, L"Version 6.0", Text::Untranslated, 20, 185, 200, 20,
     0x50000001},
    {"manage", ControlKind::PushButton, L"Manage", Text::Translated, 50, 50, 140, 20},
    {"configure", ControlKind::PushButton, L"Configure", Text::Translated, 50, 80, 140, 20},
    {"control", ControlKind::PushButton, L"Control", Text::Translated, 50, 110, 140, 20},
    {"quit", ControlKind::PushButton, L"Quit", Text::Translated, 50, 140, 140, 20},
    {"frame", ControlKind::GroupFrame, L"", Text::Untranslated, 30, 30, 180, 142},
};

class ToolsWindow final : public PanelWindow {
  public:
    explicit ToolsWindow(ModeEditorOpener openModeEditor)
        : PanelWindow(kToolsTemplate), openModeEditor_(openModeEditor) {
        SetActivateFlags(kHideTaskBarSipAndStart);
    }

  protected:
    void Build() override {
        CloseModeNumberingGapsLeft();
        FullScreenSetUp(kHideTaskBarSipAndStart, false);
        LanguageFile language;
        controls_ = AddAll(kLayout, &language);
        controls_[kConfigure]->setFocus();
    }

    // The notification code is not looked at: a button has only the one.
    void Command(QWidget* control, WORD) override {
        if (control == controls_[kControl]) {
            WhileDisabled(OpenOptionsDialog);
        } else if (control == controls_[kManage]) {
            WhileDisabled(OpenManageModesDialog);
        } else if (control == controls_[kConfigure]) {
            WhileDisabled(openModeEditor_);
        } else if (control == controls_[kQuit]) {
            // Hidden first, so it is gone before the caller's work after it (applying a mode).
            HideWindow();
            End(0);
        }
    }

  private:
    // While one of its dialogs runs, the window can neither start a second one nor be quit.
    void WhileDisabled(void (*openDialog)()) {
        for (Row row : {kControl, kManage, kConfigure, kQuit})
            SetEnabled(controls_[row], false);
        openDialog();
        for (Row row : {kControl, kManage, kConfigure, kQuit})
            SetEnabled(controls_[row], true);
    }

    ModeEditorOpener openModeEditor_;
    ControlGroup controls_;
};

}  // namespace

void OpenToolsWindow(ModeEditorOpener openModeEditor) {
    ScreenDpi();
    // Every window of template 107 carries this title, so any of them counts as open.
    if (HWND open = FindWindowByTitle(kToolsTemplate.title)) {
        BringForward(open);
        return;
    }
    ToolsWindow window(openModeEditor);
    window.Run();
}

}  // namespace ui
