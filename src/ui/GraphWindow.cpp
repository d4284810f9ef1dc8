// The graph window: the current mode's picture and name in the middle of the screen. Left
// alone, it applies the shown mode after 1.5 s and closes; each further start of the program
// steps it to the next mode and restarts the wait.
#include <QPainter>

#include "apply/CurrentMode.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/WindowTitles.h"
#include "platform/display/Display.h"
#include "ui/ModePicture.h"
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

using namespace core;
using namespace apply;

namespace ui {

namespace {

constexpr UINT NextModeMessage = WM_USER + 3;  // 0x403, from a second start
constexpr UINT_PTR ApplyDelayTimer = 1;
constexpr UINT kApplyDelayMs = 1500;

const ControlSpec kNameLabel{"name", ControlKind::Label, nullptr, Text::Untranslated, 0, 0, 80,
                             20,     0x50000000};

// The process's shown mode and armed flag: a tick applies only when no NextModeMessage came
// since the tick before, so the last start is applied between one and two periods after it.
int shownMode = 0;
int armed = 0;

std::wstring ModeName(SettingsFile& modeFile) {
    return modeFile.Lookup(L"Mode Name");
}

// The mode after the shown one whose file opens, loaded into modeFile; after the last mode the
// steps wrap to the first. A file removed outside the program leaves a gap that is stepped over,
// so every mode after it can still be shown. Without any mode file, mode 1 with nothing loaded.
int OpenNextMode(int shown, SettingsFile& modeFile) {
    const int first = shown >= 1 && shown < kModeCount ? shown + 1 : 1;
    for (int step = 0; step < kModeCount; ++step) {
        const int mode = (first - 1 + step) % kModeCount + 1;
        if (modeFile.Load(ModeFilePath(mode)))
            return mode;
    }
    return 1;
}

class GraphWindow final : public PanelWindow {
  public:
    GraphWindow() : PanelWindow(kGraphTemplate) {}

  protected:
    void Build() override {
        InitShell();
        const int scale = Scale();
        const int a = ModePictureWidth(scale);
        pictureRoom_ = QSize(a, a);
        // The height reserves the picture's own size, unscaled, as the phone's window does.
        const int width = (a + 90) * scale;
        const int height = a + 20 * scale + 2;
        Place((GetSystemMetrics(SM_CXSCREEN) - width) / 2,
              (GetSystemMetrics(SM_CYSCREEN) - (a + 20) * scale) / 2, width, height);
        SetForegroundWindow(Handle());

        shownMode = CurrentModeNumber();
        SettingsFile modeFile;
        modeFile.Load(ModeFilePath(shownMode));
        name_ = AddControl(kNameLabel, ModeName(modeFile),
                           QRect((a + 20) * scale, height / 2 - 8, kNameLabel.width * scale,
                                 kNameLabel.height * scale));
        modeFile.Release();

        armed = 1;
        SetTimer(Handle(), ApplyDelayTimer, kApplyDelayMs, &GraphWindow::ApplyDelayTick);
    }

    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != NextModeMessage)
            return PanelWindow::Message(message, wParam, lParam);
        armed = 0;
        SettingsFile modeFile;
        shownMode = OpenNextMode(shownMode, modeFile);
        SetText(name_, ModeName(modeFile));
        modeFile.Release();
        repaint();
        return 0;
    }

    void paintEvent(QPaintEvent* event) override {
        PanelWindow::paintEvent(event);
        QPainter painter(this);
        DrawModePicture(painter, shownMode, 0, 0, pictureRoom_);
    }

  private:
    static void ApplyDelayTick(HWND window, UINT message, UINT_PTR id, DWORD) {
        if (message != WM_TIMER || id != ApplyDelayTimer)
            return;
        auto* graph = static_cast<GraphWindow*>(PanelWindow::FromHandle(window));
        if (!graph)
            return;
        if (armed != 1) {
            armed = 1;
            return;
        }
        graph->ApplyShownMode();
    }

    // A mode chosen here by hand ends what an appointment's switch held: "SwitchOption" goes
    // back to "1".
    void ApplyShownMode() {
        HideWindow();
        // A mode the device refused has been reported; the picture has done its part either way.
        (void)MakeModeCurrent({.mode = shownMode,
                               .chosenBy = UserChoice::Picture,
                               .switchOption = kSwitchOptionOther});
        End(0);
    }

    QWidget* name_ = nullptr;
    QSize pictureRoom_;  // the picture width the window is laid out for, square
};

}  // namespace

void OpenGraphWindow() {
    ScreenDpi();
    if (HWND open = FindWindowByTitle(kGraphTemplate.title)) {
        SendMessageW(open, NextModeMessage, 0, 0);
        SetForegroundWindow(open);
        return;
    }
    GraphWindow window;
    window.Run();
}

}  // namespace ui
