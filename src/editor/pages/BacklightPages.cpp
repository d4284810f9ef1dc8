// The Backlight Battery and Backlight Power pages: after how long the backlight turns off,
// whether a tap on the screen turns it on, and its brightness, on battery and on external power.
#include <string>

#include "core/Decimal.h"
#include "core/RegistryValues.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "editor/TimeoutChoice.h"
#include "platform/base/Text.h"

using namespace core;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

enum Row { kTimeoutBox, kTimeoutList, kTapBox, kBrightnessLabel, kBrightnessList };
constexpr DWORD kLabelStyle = 0x50000000;
const ui::ControlSpec kBatteryLayout[] = {
    {"battery-timeout-box", ControlKind::CheckBox, L"Turn Backlight off after (on battery)",
     Text::Translated, 20, 70, 200, 40},
    {"battery-timeout", ControlKind::DropDownList, nullptr, Text::Untranslated, 40, 110, 80, 100},
    {"battery-tap", ControlKind::CheckBox, L"Turn backlight on with screen tap", Text::Translated,
     20, 135, 200, 40},
    {"battery-brightness-label", ControlKind::Label, L"Brightness level", Text::Translated, 20, 180,
     140, 20, kLabelStyle},
    {"battery-brightness", ControlKind::DropDownList, nullptr, Text::Untranslated, 180, 178, 40,
     120},
};
static_assert(std::size(kBatteryLayout) == kBrightnessList + 1);
const ui::ControlSpec kPowerLayout[] = {
    {"ac-timeout-box", ControlKind::CheckBox, L"Turn Backlight off after (on power)",
     Text::Translated, 20, 70, 200, 40},
    {"ac-timeout", ControlKind::DropDownList, nullptr, Text::Untranslated, 40, 110, 80, 100},
    {"ac-tap", ControlKind::CheckBox, L"Turn backlight on with screen tap", Text::Translated, 20,
     135, 200, 40},
    {"ac-brightness-label", ControlKind::Label, L"Brightness level", Text::Translated, 20, 180, 140,
     20, kLabelStyle},
    {"ac-brightness", ControlKind::DropDownList, nullptr, Text::Untranslated, 180, 178, 40, 120},
};
static_assert(std::size(kPowerLayout) == kBrightnessList + 1);

constexpr TimeoutEntry kBatteryTimeouts[] = {
    {L"10 sec", 10}, {L"30 sec", 30}, {L"1 min", 60},  {L"2 min", 120},
    {L"3 min", 180}, {L"4 min", 240}, {L"5 min", 300},
};
constexpr TimeoutEntry kPowerTimeouts[] = {
    {L"1 min", 60},  {L"2 min", 120}, {L"3 min", 180}, {L"4 min", 240}, {L"5 min", 300},
    {L"6 min", 360}, {L"7 min", 420}, {L"8 min", 480}, {L"9 min", 540}, {L"10 min", 600},
};

// The two short time-outs by their seconds, the others by whole minutes; a time-out of none of
// them keeps the entry shown before.
std::optional<int> BatteryPosition(int seconds) {
    if (seconds == 10)
        return 0;
    if (seconds == 30)
        return 1;
    const int minutes = seconds / 60;
    if (minutes >= 1 && minutes <= 5)
        return minutes + 1;
    return std::nullopt;
}

// What tells the battery page from the power page: one page class serves both.
struct BacklightVariant {
    std::span<const ui::ControlSpec> layout;
    TimeoutChoice timeout;
    const wchar_t* timeoutKey;
    // Battery only: the time-out the phone keeps for when the backlight time-out is turned on
    // again, set from the list while the box is unchecked. Null: the list stores its time-out
    // whatever the box says.
    const wchar_t* uncheckedKey;
    const wchar_t* tapKey;
    const wchar_t* brightnessKey;
};

const BacklightVariant kBattery = {
    kBatteryLayout,    {kBatteryTimeouts, 2, BatteryPosition},
    L"BatteryTimeout", L"BatteryTimeoutUncheckedBatt",
    L"BacklightOnTap", L"Brightness",
};
const BacklightVariant kPower = {
    kPowerLayout,        {kPowerTimeouts, 2, PositionByMinutes},
    L"BatteryTimeoutAC", nullptr,
    L"BacklightOnTapAC", L"ACBrightness",
};

// The phones of the "wiz" family have six brightness levels, the others eleven. A model name of
// any length is searched whole; one that is missing or no text is no such phone.
int BrightnessLevels() {
    const std::wstring model =
        platform::FoldCase(ReadText(HKEY_CURRENT_USER, L"\\System", L"ModelID").value_or(L""));
    return model.find(L"wiz") != std::wstring::npos ? 6 : 11;
}

class BacklightPage final : public CategoryPage {
  public:
    explicit BacklightPage(const BacklightVariant& variant) : variant_(variant) {}

    std::span<const ui::ControlSpec> Layout() const override { return variant_.layout; }

    // No brightness is selected until a mode is filled in.
    void FillLists(EditorHost& host, const ui::LanguageFile&) override {
        ui::PanelWindow& w = host.Window();
        FillTimeoutList(w, Control(kTimeoutList), variant_.timeout);
        const int levels = BrightnessLevels();
        for (int level = 0; level < levels; ++level)
            w.AddEntry(Control(kBrightnessList), std::to_wstring(level));
    }

    // An absent brightness shows level 3; one beyond the list, none.
    void Fill(EditorHost& host, int) override {
        ui::PanelWindow& w = host.Window();
        if (host.Value(variant_.brightnessKey).empty())
            w.SelectEntry(Control(kBrightnessList), 3);
        else
            host.SelectStoredPosition(Control(kBrightnessList), variant_.brightnessKey);
        ShowTimeout(w, Control(kTimeoutBox), Control(kTimeoutList), variant_.timeout,
                    DecimalValue(host.Value(variant_.timeoutKey)));
        w.SetChecked(Control(kTapBox), DecimalValue(host.Value(variant_.tapKey)) != 0);
    }

    void Command(EditorHost& host, int row, WORD code) override {
        ui::PanelWindow& w = host.Window();
        switch (row) {
            case kTimeoutBox:
                host.Store(variant_.timeoutKey,
                           std::to_wstring(TimeoutBoxClicked(
                               w, Control(kTimeoutBox), Control(kTimeoutList), variant_.timeout)));
                return;
            case kTimeoutList:
                if (code == ui::CBN_SELCHANGE)
                    StoreChosenTimeout(host);
                return;
            case kTapBox:
                host.Store(variant_.tapKey, w.IsChecked(Control(kTapBox)) ? L"1" : L"0");
                return;
            case kBrightnessList:
                if (code == ui::CBN_SELCHANGE)
                    host.StoreChosenPosition(Control(kBrightnessList), variant_.brightnessKey);
                return;
            default:
                return;
        }
    }

  private:
    void StoreChosenTimeout(EditorHost& host) {
        const std::optional<int> seconds =
            SelectedSeconds(host.Window(), Control(kTimeoutList), variant_.timeout);
        if (!seconds)
            return;
        const std::wstring chosen = std::to_wstring(*seconds);
        if (!variant_.uncheckedKey) {
            host.Store(variant_.timeoutKey, chosen);
        } else if (host.Window().IsChecked(Control(kTimeoutBox))) {
            host.Store(variant_.uncheckedKey, L"0");
            host.Store(variant_.timeoutKey, chosen);
        } else {
            host.Store(variant_.uncheckedKey, chosen);
            host.Store(variant_.timeoutKey, L"0");
        }
    }

    const BacklightVariant& variant_;
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::BacklightBattery>() {
    return std::make_unique<BacklightPage>(kBattery);
}

template <>
std::unique_ptr<CategoryPage> MakePage<Category::BacklightPower>() {
    return std::make_unique<BacklightPage>(kPower);
}

}  // namespace editor
