/*
 * Puts a test device into a known state and reads back what became of it. WriteModeFile turns key
 * and value pairs, such as those AllFlags gives, into a mode file and returns the path that a test
 * hands to ApplyMode. The registry and radio helpers call the platform's API directly and report
 * trouble as gtest failures instead of return values. An ASSERT that fails in one of them leaves
 * that helper but not the test that called it.
 */
#include "ApplyTesting.h"

#include <gtest/gtest.h>

#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/storage/StatusLine.h"
#include "platform/telephony/Telephony.h"

using namespace core;

namespace applytest {

std::wstring WriteModeFile(int number, const KeyValues& values, const std::wstring& sections) {
    std::wstring text = L"<Mode>\n";
    for (const auto& [key, value] : values)
        text += L"\t<" + key + L" : " + value + L">\n";
    text += sections + L"<\\Mode>";
    // The result is ignored because the call also fails when the folder already exists.
    CreateDirectoryW(ModesFolder().c_str(), nullptr);
    SettingsFile mode;
    mode.Load(ModeFilePath(number));
    // The text is replaced whole, so nothing that Load found in an earlier file of this number
    // survives.
    mode.Text() = text;
    EXPECT_TRUE(mode.Save()) << "cannot write " << platform::ToUtf8(ModeFilePath(number));
    return ModeFilePath(number);
}

KeyValues AllFlags(const wchar_t* value) {
    KeyValues flags;
    for (const wchar_t* flag :
         {L"EnableVolume", L"EnableRing", L"EnableNotifs", L"EnableRadioBT", L"Enablesound",
          L"EnableProgramRun", L"EnableBckLightBatt", L"EnableBckLightAC", L"EnablePower"})
        flags.emplace_back(flag, value);
    return flags;
}

void SetRegDword(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value) {
    platform::UniqueKey opened;
    ASSERT_EQ(
        RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, opened.Put(), nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(opened.Get(), name, 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
}

void DeleteRegValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    platform::UniqueKey opened;
    // Opens without creating: a missing key, or a missing value below, fails the test, so a caller
    // knows the value was there before.
    ASSERT_EQ(RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, opened.Put()), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(opened.Get(), name), ERROR_SUCCESS);
}

std::string ServiceStatus(const std::string& label) {
    for (const auto& line : platform::DeviceServicesStatus())
        if (line.label == label)
            return line.value;
    // The label is part of the answer, so a failed comparison shows which line was absent.
    return "<no line " + label + ">";
}

void SetRadio(DWORD equipState) {
    HLINEAPP app = nullptr;
    DWORD devices = 0;
    auto ignore = [](DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {};
    ASSERT_EQ(lineInitialize(&app, nullptr, ignore, L"test", &devices), 0);
    DWORD version = 0;
    LINEEXTENSIONID extension{};
    // Accepts TAPI 1.4 to 2.0; lineOpen must be given the version agreed here.
    ASSERT_EQ(lineNegotiateAPIVersion(app, 0, 0x00010004, 0x00020000, &version, &extension), 0);
    HLINE line = nullptr;
    ASSERT_EQ(lineOpen(app, 0, &line, version, 0, 0, LINECALLPRIVILEGE_OWNER,
                       LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
              0);
    // EXPECT, not ASSERT, so that the line is still closed and TAPI shut down after a failure.
    EXPECT_EQ(lineSetEquipmentState(line, equipState), 0);
    lineClose(line);
    lineShutdown(app);
}

}  // namespace applytest
