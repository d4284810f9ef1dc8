#include "apply/NotificationsApply.h"

#include <optional>
#include <vector>

#include "apply/Flags.h"
#include "core/NotificationSections.h"
#include "core/RegistryValues.h"
#include "core/SettingsFile.h"
#include "platform/registry/Registry.h"
#include "platform/storage/Database.h"

namespace {

constexpr wchar_t kNotificationsKey[] = L"\\ControlPanel\\Notifications";

struct Section {
    std::wstring name;
    int options = 0;
    int duration = 0;
    std::wstring wave;
};

// The sections in file order. Reading them does not change the document, so they are read once
// for all the device's kinds.
std::vector<Section> SectionsOf(SettingsFile& mode) {
    std::vector<Section> sections;
    int count = mode.CountNotifications();
    for (int n = 1; n <= count; ++n) {
        Section s;
        if (NotificationSectionAt(mode, n, s.name, s.options, s.duration, s.wave))
            sections.push_back(std::move(s));
    }
    return sections;
}

void WriteKind(HKEY kind, const Section& s) {
    DWORD options = static_cast<DWORD>(s.options);
    DWORD duration = static_cast<DWORD>(s.duration);
    RegSetValueExW(kind, L"Options", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&options),
                   sizeof options);
    RegSetValueExW(kind, L"Duration", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&duration),
                   sizeof duration);
    RegSetValueExW(kind, L"Wave", 0, REG_SZ, reinterpret_cast<const BYTE*>(s.wave.c_str()),
                   static_cast<DWORD>((s.wave.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

void ApplyNotifications(const std::wstring& path) {
    SettingsFile mode;
    mode.Load(path);
    if (!NotificationsOn(mode))
        return;
    std::vector<Section> sections = SectionsOf(mode);
    mode.Release();

    platform::UniqueKey root;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotificationsKey, 0, KEY_READ, root.Put()) !=
        ERROR_SUCCESS)
        return;
    DWORD kinds = 0;
    if (RegQueryInfoKeyW(root.Get(), nullptr, nullptr, nullptr, &kinds, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring prefix = std::wstring(kNotificationsKey) + L"\\";
    platform::WriteBatch batch;
    for (DWORD index = 0; index < kinds; ++index) {
        std::optional<std::wstring> name = SubKeyName(root.Get(), index);
        if (!name)
            continue;
        platform::UniqueKey kind;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (prefix + *name).c_str(), 0, KEY_READ | KEY_WRITE,
                          kind.Put()) != ERROR_SUCCESS)
            continue;
        std::wstring displayName = QueryTextValue(kind.Get(), nullptr);
        if (!displayName.empty())
            for (const Section& s : sections)
                if (s.name == displayName) {
                    WriteKind(kind.Get(), s);
                    break;
                }
    }
}
