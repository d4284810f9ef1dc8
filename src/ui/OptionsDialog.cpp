// The options dialog: four boxes for the watcher's two duties and the two kinds of automatic
// switch. Each click writes its key at once; the watch boxes also steer a running watcher.
#include <QCheckBox>

#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/WindowLookup.h"
#include "ui/PanelWindow.h"
#include "ui/Windows.h"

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
const std::pair<Row, const wchar_t*> kKeys[] = {
    {kPhone, L"WatchPhone"},
    {kCalendar, L"WatchCalendar"},
    {kCalendarSwitch, L"SwitchCalendar"},
    {kTimeSwitch, L"SwitchTime"},
};

const wchar_t* Flag(bool on) {
    return on ? L"1" : L"0";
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
            Box(row)->setChecked(global.Lookup(key) == L"1");
        global.Release();
    }

    // A check box and a button have only the one notification: the code is not looked at.
    void Command(QWidget* control, WORD) override {
        if (control == controls_[kQuit]) {
            End(0);
        } else if (control == controls_[kCalendarSwitch]) {
            WriteKey(L"SwitchCalendar", Box(kCalendarSwitch)->isChecked());
        } else if (control == controls_[kTimeSwitch]) {
            WriteKey(L"SwitchTime", Box(kTimeSwitch)->isChecked());
        } else if (control == controls_[kPhone] || control == controls_[kCalendar]) {
            SteerWatcher();
        }
    }

  private:
    QCheckBox* Box(Row row) const { return static_cast<QCheckBox*>(controls_[row]); }

    static void WriteKey(const wchar_t* key, bool on) {
        SettingsFile global;
        global.Load(GlobalSettingsPath());
        global.Update(key, Flag(on));
        global.Save();
        global.Release();
    }

    // Both watch keys are written whichever box was clicked, and a running watcher is told
    // about both; with both clear it is closed.
    void SteerWatcher() {
        SettingsFile global;
        global.Load(GlobalSettingsPath());
        HWND watcher = FindWindowByTitle(L"MXBWnd");
        const bool phone = Box(kPhone)->isChecked();
        const bool calendar = Box(kCalendar)->isChecked();
        Tell(watcher, phone ? WatchPhoneOnMessage : WatchPhoneOffMessage);
        global.Update(L"WatchPhone", Flag(phone));
        Tell(watcher, calendar ? WatchCalendarOnMessage : WatchCalendarOffMessage);
        global.Update(L"WatchCalendar", Flag(calendar));
        if (!phone && !calendar)
            Tell(FindWindowByTitle(L"MXBWnd"), WM_CLOSE);
        global.Save();
        global.Release();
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
