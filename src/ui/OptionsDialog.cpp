// The options dialog: four boxes for the watcher's two duties and the two kinds of automatic
// switch. Each click writes its key at once; the watch boxes also steer a running watcher.
#include <QCheckBox>

#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/Moments.h"
#include "core/SettingsFile.h"
#include "core/WindowTitles.h"
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

using namespace core;

namespace ui {

namespace {

constexpr UINT WatchPhoneOnMessage = 0x629;
constexpr UINT WatchCalendarOnMessage = 0x62A;
constexpr UINT WatchPhoneOffMessage = 0x62B;
constexpr UINT WatchCalendarOffMessage = 0x62C;

enum Row {
    kHandleTitle,
    kPhone,
    kCalendar,
    kHandleFrame,
    kSwitchTitle,
    kCalendarSwitch,
    kTimeSwitch,
    kSwitchFrame,
    kQuit
};
const ControlSpec kLayout[] = {
    {"handle-title", ControlKind::Label, L"Handle options", Text::Translated, 30, 25, 150, 20,
     0x50010000},
    {"phone", ControlKind::CheckBox, L"Handle Phone Events", Text::Translated, 30, 50, 185, 20},
    {"calendar", ControlKind::CheckBox, L"Handle Calendar Events", Text::Translated, 30, 70, 185,
     20},
    {"handle-frame", ControlKind::GroupFrame, L"", Text::Untranslated, 20, 10, 200, 85},
    {"switch-title", ControlKind::Label, L"Switches Options", Text::Translated, 30, 115, 150, 20,
     0x50010000},
    {"calendar-switch", ControlKind::CheckBox, L"Allow Calendar Based", Text::Translated, 30, 140,
     180, 20},
    {"time-switch", ControlKind::CheckBox, L"Allow Time Based", Text::Translated, 30, 160, 180, 20},
    {"switch-frame", ControlKind::GroupFrame, L"", Text::Untranslated, 20, 100, 200, 85},
    {"quit", ControlKind::PushButton, L"Quit", Text::Translated, 80, 195, 80, 20},
};

// The box of each key, in the order the dialog sets them.
const std::pair<Row, std::wstring_view> kKeys[] = {
    {kPhone, kWatchPhoneKey},
    {kCalendar, kWatchCalendarKey},
    {kCalendarSwitch, kSwitchCalendarKey},
    {kTimeSwitch, kSwitchTimeKey},
};

std::wstring_view Flag(bool on) {
    return on ? kOptionOn : kOptionOff;
}

class OptionsDialog final : public PanelWindow {
  public:
    OptionsDialog() : PanelWindow(kToolsTemplate) { SetActivateFlags(kHideTaskBarSipAndStart); }

  protected:
    void Build() override {
        FullScreenSetUp(kHideTaskBarSipAndStart, false);
        {
            LanguageFile language;
            controls_ = AddAll(kLayout, &language);
        }
        // Only exactly "1" is on: a key holding anything else shows its box clear.
        SettingsFile global;
        global.Load(GlobalSettingsPath());
        for (const auto& [row, key] : kKeys)
            Box(row)->setChecked(global.Lookup(key) == kOptionOn);
        global.Release();
    }

    // A check box and a button have only the one notification: the code is not looked at.
    void Command(QWidget* control, WORD) override {
        if (control == controls_[kQuit]) {
            End(0);
        } else if (control == controls_[kCalendarSwitch]) {
            WriteKey(kSwitchCalendarKey, Box(kCalendarSwitch)->isChecked());
        } else if (control == controls_[kTimeSwitch]) {
            WriteKey(kSwitchTimeKey, Box(kTimeSwitch)->isChecked());
        } else if (control == controls_[kPhone] || control == controls_[kCalendar]) {
            SteerWatcher();
        }
    }

  private:
    QCheckBox* Box(Row row) const { return static_cast<QCheckBox*>(controls_[row]); }

    // The dialog has no message for a global file that cannot be written: the option then
    // stays as the file holds it, and the box shows it so the next time the dialog opens.
    // Switching turned on counts from now: what fell due while it was off is never made up.
    static void WriteKey(std::wstring_view key, bool on) {
        std::vector<GlobalSetting> values = {{key, std::wstring(Flag(on))}};
        if (on)
            values.push_back({kSwitchRunTimeKey, MomentValue(NowMoment())});
        (void)WriteGlobalValues(values);
    }

    // Both watch keys are written whichever box was clicked, and a running watcher is told
    // about both; with both clear it is closed.
    void SteerWatcher() {
        HWND watcher = FindWindowByTitle(L"MXBWnd");
        const bool phone = Box(kPhone)->isChecked();
        const bool calendar = Box(kCalendar)->isChecked();
        Tell(watcher, phone ? WatchPhoneOnMessage : WatchPhoneOffMessage);
        Tell(watcher, calendar ? WatchCalendarOnMessage : WatchCalendarOffMessage);
        if (!phone && !calendar)
            Tell(FindWindowByTitle(L"MXBWnd"), WM_CLOSE);
        // As in WriteKey; the running watcher follows the boxes either way, and the next start
        // of a watcher follows the file.
        (void)WriteGlobalValues({{kWatchPhoneKey, std::wstring(Flag(phone))},
                                 {kWatchCalendarKey, std::wstring(Flag(calendar))}});
    }

    static void Tell(HWND watcher, UINT message) {
        if (watcher)
            SendMessageW(watcher, message, 0, 0);
    }

    ControlGroup controls_;
};

}  // namespace

void OpenOptionsDialog() {
    ScreenDpi();
    OptionsDialog dialog;
    dialog.Run();
}

}  // namespace ui
