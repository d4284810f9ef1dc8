// The menu window: one button per existing mode, then "Settings" and "Quit". A mode button
// applies that mode, records it as the current one and closes the window.
#include <array>

#include "apply/CurrentMode.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/WindowTitles.h"
#include "platform/display/Display.h"
#include "platform/shell/Shell.h"
#include "switching/ScheduledRun.h"
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

using namespace core;
using namespace apply;
using namespace switching;

namespace ui {

namespace {

constexpr int kFirstRow = 5;
constexpr int kRowStep = 22;

// The rows' y is the running position of the stack (the mode buttons) or follows it.
// A mode's button is named after its number: "mode1" to "mode7".
const char* const kModeButtonNames[] = {"",      "mode1", "mode2", "mode3",
                                        "mode4", "mode5", "mode6", "mode7"};
static_assert(std::size(kModeButtonNames) == kModeCount + 1);
const ControlSpec kModeButton{
    nullptr, ControlKind::PushButton, nullptr, Text::Untranslated, 15, 0, 100, 18};
const ControlSpec kSettings{
    "settings", ControlKind::PushButton, L"Settings", Text::Translated, 15, 5, 100, 18};
const ControlSpec kQuit{"quit", ControlKind::PushButton, L"Quit", Text::Translated, 15, 25, 100,
                        18};

ControlSpec Below(ControlSpec row, int y) {
    row.y += y;
    return row;
}

ControlSpec ModeButton(int mode, int y) {
    ControlSpec row = Below(kModeButton, y);
    row.name = kModeButtonNames[mode];
    return row;
}

class MenuWindow final : public PanelWindow {
  public:
    explicit MenuWindow(ModeEditorOpener openModeEditor)
        : PanelWindow(kMenuTemplate), openModeEditor_(openModeEditor) {
        SetActivateFlags(kHideTaskBarSipAndStart);
    }

  protected:
    void Build() override {
        InitShell();
        current_ = CurrentModeNumber();

        // Missing modes leave no gap: the buttons stack in the order of the numbers.
        int y = kFirstRow;
        int count = 0;
        for (int n = 1; n <= kModeCount; ++n) {
            SettingsFile modeFile;
            if (modeFile.Load(ModeFilePath(n))) {
                modeButtons_[n] = Add(ModeButton(n, y), modeFile.Lookup(L"Mode Name"));
                y += kRowStep;
                ++count;
            }
            modeFile.Release();
        }

        const int scale = Scale();
        const int width = 130 * scale;
        const int height = (kRowStep * count + 56) * scale;
        Place((GetSystemMetrics(SM_CXSCREEN) - width) / 2,
              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height);
        SetForegroundWindow(Handle());
        if (current_ >= 1 && current_ <= kModeCount && modeButtons_[current_])
            SetEnabled(modeButtons_[current_], false);

        LanguageFile language;
        settings_ = Add(Below(kSettings, y), &language);
        quit_ = Add(Below(kQuit, y), &language);
    }

    void Command(QWidget* control, WORD) override {
        if (control == settings_) {
            ChooseSettings();
        } else if (control == quit_) {
            End(0);
        } else {
            for (int n = 1; n <= kModeCount; ++n) {
                if (control && control == modeButtons_[n]) {
                    ChooseMode(n);
                    break;
                }
            }
        }
    }

  private:
    // Unlike the graph window, the menu records only the current mode: why it became current
    // ("SwitchOption") stays.
    void ChooseMode(int n) {
        HideWindow();
        // A mode the device refused has been reported; the menu has done its part either way.
        (void)MakeModeCurrent({.mode = n, .chosenBy = UserChoice::Menu});
        End(0);
    }

    // Any mode may have been edited in the tools window: the current one is applied again as it
    // stands afterwards, and its switch times may have changed. The today item and the tray are
    // told last, when all of it is done.
    void ChooseSettings() {
        HideWindow();
        OpenToolsWindow(openModeEditor_);
        ApplyCurrentModeAgain(Refresh::Quiet);
        ScheduleNextSwitch();
        BroadcastRefresh();
        End(0);
    }

    ModeEditorOpener openModeEditor_;
    int current_ = 0;
    std::array<QWidget*, kModeCount + 1> modeButtons_{};
    QWidget* settings_ = nullptr;
    QWidget* quit_ = nullptr;
};

}  // namespace

void OpenMenuWindow(ModeEditorOpener openModeEditor) {
    ScreenDpi();
    if (HWND open = FindWindowByTitle(kMenuTemplate.title)) {
        BringForward(open);
        return;
    }
    MenuWindow window(openModeEditor);
    window.Run();
}

}  // namespace ui
