#include "core/ModeFiles.h"

#include <algorithm>

#include "platform/process/Process.h"

namespace core {

namespace {

std::wstring ModeFileNamed(std::wstring_view number) {
    std::wstring path = ModesFolder();
    path += L"\\MXBMode";
    path += number;
    path += L".txt";
    return path;
}

bool IsPlainNumber(std::wstring_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

std::wstring IconsFolder() {
    return platform::AppFolder() + L"\\MXBIcons";
}
std::wstring ModesFolder() {
    return platform::AppFolder() + L"\\MXBModes";
}
std::wstring LanguageFolder() {
    return platform::AppFolder() + L"\\MXBLang";
}

std::wstring ModeFilePath(int modeNumber) {
    return ModeFileNamed(std::to_wstring(modeNumber));
}

std::wstring ModeFilePathFromText(std::wstring_view modeNumber) {
    // "3" gives MXBMode3.txt, while "-1", the "SwitchMode" for no mode to go back to, gives
    // MXBMode.txt.
    return ModeFileNamed(IsPlainNumber(modeNumber) ? modeNumber : std::wstring_view());
}

std::wstring GlobalSettingsPath() {
    return ModesFolder() + L"\\MXBPhone.txt";
}
std::wstring LanguageFilePath() {
    return LanguageFolder() + L"\\MXBLang.txt";
}

}  // namespace core
