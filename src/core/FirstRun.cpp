/*
 * Creates the program's folders, global settings file and five mode files when the global file
 * cannot be loaded. GlobalFirstRunText is a fixed text, while ModeTemplate builds a mode from one
 * column of kTemplateKeys. FillDefaults chooses between them by the document's file name, so a
 * document must have its path before that call; EnsureFirstRunFiles relies on the failed Load for
 * it. A mode file that already loads is left as it is.
 */
#include "core/FirstRun.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "core/ModeFiles.h"
#include "core/NotificationCapture.h"
#include "platform/files/Files.h"

namespace core {

namespace {

struct TemplateKey {
    const wchar_t* key;
    // The column is the mode number less one, so mode 3 reads values[2], Normal.
    std::array<const wchar_t*, 5> values;  // Mute, Quiet, Normal, Loud, Soft
};

// The keys of a mode in the order the templates list them.
constexpr TemplateKey kTemplateKeys[] = {
    {L"System Volume", {L"1", L"2", L"4", L"5", L"2"}},
    {L"Phone Volume", {L"1", L"2", L"4", L"5", L"2"}},
    {L"Speaker Volume", {L"1", L"2", L"4", L"5", L"3"}},
    {L"Ring Mode", {L"av3w3r", L"v3w3apw3r", L"av0pw3r", L"av0pw3r", L"c50apv3w3c150r"}},
    {L"Ring Tone", {L"mystic ", L"mystic ", L"mystic ", L"mystic ", L"mystic "}},
    {L"Radio State", {L"0", L"1", L"1", L"1", L"1"}},
    {L"BT State", {L"0", L"0", L"0", L"0", L"0"}},
    {L"Headset State", {L"0", L"0", L"0", L"0", L"0"}},
    {L"GPRS State", {L"2", L"2", L"2", L"2", L"2"}},
    {L"Wifi State", {L"2", L"2", L"2", L"2", L"2"}},
    {L"AutoPickUp", {L"0", L"0", L"0", L"0", L"0"}},
    {L"NbRingPickUp", {L"3", L"3", L"3", L"3", L"3"}},
    {L"Sim Code", {L"", L"", L"", L"", L""}},
    {L"Mode Name", {L"Mute", L"Quiet", L"Normal", L"Loud", L"Soft"}},
    {L"Sound", {L"0", L"7", L"7", L"7", L"7"}},
    {L"ProgramToRun", {L"", L"", L"", L"", L""}},
    {L"Brightness", {L"5", L"6", L"7", L"8", L"8"}},
    {L"BatteryTimeout", {L"240", L"240", L"240", L"240", L"240"}},
    {L"BacklightOnTap", {L"1", L"1", L"1", L"1", L"1"}},
    {L"PowerBatt", {L"120", L"120", L"120", L"120", L"120"}},
    {L"PowerAC", {L"300", L"300", L"300", L"300", L"300"}},
    {L"BacklightOnTapAC", {L"1", L"1", L"1", L"1", L"1"}},
    {L"BatteryTimeoutAC", {L"240", L"240", L"240", L"240", L"240"}},
    {L"BatteryTimeoutUncheckedAC", {L"0", L"0", L"0", L"0", L"0"}},
    {L"ACBrightness", {L"5", L"6", L"7", L"8", L"8"}},
    {L"ModeSound", {L"", L"", L"", L"", L""}},
    {L"ScreenState", {L"5", L"5", L"5", L"5", L"5"}},
    {L"PhoneNumber", {L"", L"", L"", L"", L""}},
    {L"BatteryTimeoutUncheckedBatt", {L"0", L"0", L"0", L"0", L"0"}},
    {L"Switch Time", {L"", L"", L"", L"", L""}},
    {L"Calendar Rule", {L"", L"", L"", L"", L""}},
    {L"EnableVolume", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableRing", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableNotifs", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableRadioBT", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableProgrammedSwitches", {L"1", L"1", L"1", L"1", L"1"}},
    {L"Enablesound", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableOutlook", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableProgramRun", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableBckLightBatt", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnableBckLightAC", {L"1", L"1", L"1", L"1", L"1"}},
    {L"EnablePower", {L"1", L"1", L"1", L"1", L"1"}},
};

constexpr int kQuiet = 2;

std::size_t IndexOf(const wchar_t* key) {
    // The string view makes this compare characters, not addresses. A key that is not in the table
    // gives the table's length, which would be taken for an end position, so the names used in
    // ModeTemplate must match the table exactly.
    auto it = std::find_if(std::begin(kTemplateKeys), std::end(kTemplateKeys),
                           [key](const TemplateKey& k) { return std::wstring_view(k.key) == key; });
    return static_cast<std::size_t>(it - std::begin(kTemplateKeys));
}

}  // namespace

std::wstring GlobalFirstRunText() {
    return L"<Moxabell>\n\t<DefaultMode : 3>\n\t<WatchCalendar : 1>\n\t<WatchPhone : "
           L"1>\n\t<SwitchCalendar : 1>\n"
           L"\t<SwitchTime : 1>\n\t<SwitchOption : 1>\n\t<SwitchMode : -1>\n\t<MXBTodayDPad : "
           L"1>\n<\\Moxabell>";
}

std::wstring ModeTemplate(int modeNumber) {
    // Numbers outside 1 to 5 take the nearest column: 0 reads Mute and 9 reads Soft.
    std::size_t column = static_cast<std::size_t>(std::clamp(modeNumber, 1, 5) - 1);
    std::array<std::size_t, std::size(kTemplateKeys)> order;
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (modeNumber == kQuiet) {
        // The Quiet template lists its last three keys right after ACBrightness, and files made
        // from it must keep that order byte for byte.
        auto first = order.begin() + IndexOf(L"ModeSound");
        // Moves the block from BatteryTimeoutUncheckedBatt to Calendar Rule in front of ModeSound,
        // ScreenState and PhoneNumber, which keep their order; the Enable keys stay in place. The
        // + 1 takes Calendar Rule in, as the end of a range is exclusive.
        std::rotate(first, order.begin() + IndexOf(L"BatteryTimeoutUncheckedBatt"),
                    order.begin() + IndexOf(L"Calendar Rule") + 1);
    }
    std::wstring text = L"<Mode>\n";
    for (std::size_t i : order) {
        text += L"\t<";
        text += kTemplateKeys[i].key;
        text += L" : ";
        text += kTemplateKeys[i].values[column];
        text += L">\n";
    }
    text += L"<\\Mode>";
    return text;
}

void FillDefaults(SettingsFile& document) {
    const std::wstring& path = document.Path();
    // Without a backslash rfind gives npos, and npos + 1 is 0, so the whole path is the name.
    // Searching only the last part keeps a folder's name from deciding the choice.
    const std::wstring_view name = std::wstring_view(path).substr(path.rfind(L'\\') + 1);
    if (name.find(L"MXBPhone") != std::wstring_view::npos) {
        document.Text() = GlobalFirstRunText();
        return;
    }
    for (int n = 1; n <= 5; ++n) {
        if (name.find(L"MXBMode" + std::to_wstring(n)) == std::wstring_view::npos)
            continue;
        // The template goes in first, because assigning the text after the capture would replace
        // whatever the capture had put there.
        document.Text() = ModeTemplate(n);
        CaptureNotifications(document);
        return;
    }
}

void EnsureFirstRunFiles() {
    // CreateDirectoryW fails for a folder that already exists, which does no harm here, so its
    // result is dropped.
    for (const std::wstring& folder : {IconsFolder(), ModesFolder(), LanguageFolder()})
        CreateDirectoryW(folder.c_str(), nullptr);
    SettingsFile global;
    if (global.Load(GlobalSettingsPath())) {
        // A global file that loads counts as a finished first run: the mode files are not looked
        // at, so a deleted one is not brought back here.
        global.Release();
        return;
    }
    // A folder that cannot be written leaves the program without some of its files: the run
    // goes on with whatever exists, and the next start, finding no global file, tries again.
    FillDefaults(global);
    (void)global.Save();
    global.Release();
    for (int n = 1; n <= 5; ++n) {
        SettingsFile mode;
        if (!mode.Load(ModeFilePath(n))) {
            FillDefaults(mode);
            (void)mode.Save();
        }
        mode.Release();
    }
}

}  // namespace core
