// The program's own files on a test device (the global settings file, the mode files), made,
// read and changed as the program keeps them. For the tests of the layers that have these
// files: they link the core layer, which the device's own tests do not.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/FirstRun.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/base/Text.h"

namespace mxbtest {

// The first-run files with both watch options off: with either on, a run of the program that
// ends would become the watcher instead.
inline void PrepareProgramFiles() {
    EnsureFirstRunFiles();
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    global.Update(L"WatchCalendar", L"0");
    global.Update(L"WatchPhone", L"0");
    ASSERT_TRUE(global.Save()) << "cannot write the global settings file";
}

inline std::wstring FileValue(const std::wstring& path, const wchar_t* key) {
    SettingsFile file;
    file.Load(path);
    return file.Lookup(key);
}

inline void SetFileValue(const std::wstring& path, const wchar_t* key, const std::wstring& value) {
    SettingsFile file;
    ASSERT_TRUE(file.Load(path)) << platform::ToUtf8(path);
    file.Update(key, value);
    ASSERT_TRUE(file.Save()) << platform::ToUtf8(path);
}

inline std::wstring GlobalValue(const wchar_t* key) {
    return FileValue(GlobalSettingsPath(), key);
}
inline void SetGlobalValue(const wchar_t* key, const std::wstring& value) {
    SetFileValue(GlobalSettingsPath(), key, value);
}
inline void SetModeValue(int mode, const wchar_t* key, const std::wstring& value) {
    SetFileValue(ModeFilePath(mode), key, value);
}

}  // namespace mxbtest
