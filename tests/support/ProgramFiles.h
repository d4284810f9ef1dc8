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
    core::EnsureFirstRunFiles();
    core::SettingsFile global;
    global.Load(core::GlobalSettingsPath());
    global.Update(L"WatchCalendar", L"0");
    global.Update(L"WatchPhone", L"0");
    ASSERT_TRUE(global.Save()) << "cannot write the global settings file";
}

inline std::wstring FileValue(const std::wstring& path, const wchar_t* key) {
    core::SettingsFile file;
    file.Load(path);
    return file.Lookup(key);
}

inline void SetFileValue(const std::wstring& path, const wchar_t* key, const std::wstring& value) {
    core::SettingsFile file;
    ASSERT_TRUE(file.Load(path)) << platform::ToUtf8(path);
    file.Update(key, value);
    ASSERT_TRUE(file.Save()) << platform::ToUtf8(path);
}

inline std::wstring GlobalValue(const wchar_t* key) {
    return FileValue(core::GlobalSettingsPath(), key);
}
inline void SetGlobalValue(const wchar_t* key, const std::wstring& value) {
    SetFileValue(core::GlobalSettingsPath(), key, value);
}
inline void SetModeValue(int mode, const wchar_t* key, const std::wstring& value) {
    SetFileValue(core::ModeFilePath(mode), key, value);
}

// A file's text without the line of a key ("\t<Key : ...>" and its line end): for comparing
// files apart from a moment the program records.
inline std::string WithoutKeyLine(std::string text, const std::string& key) {
    std::size_t at = text.find("\t<" + key + " : ");
    if (at == std::string::npos)
        return text;
    std::size_t end = text.find('\n', at);
    return text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

}  // namespace mxbtest
