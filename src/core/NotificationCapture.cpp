#include "core/NotificationCapture.h"

#include <optional>
#include <string>

#include "core/NotificationSections.h"
#include "core/RegistryValues.h"
#include "platform/registry/Registry.h"

namespace {

constexpr const wchar_t* kNotificationsKey = L"\\ControlPanel\\Notifications";

}  // namespace

int CaptureNotifications(SettingsFile& document) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotificationsKey, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return 0;
    DWORD subKeys = 0;
    if (RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subKeys == 0) {
        RegCloseKey(root);
        return 0;
    }
    const std::wstring prefix = std::wstring(kNotificationsKey) + L"\\";
    int count = 0;
    for (DWORD index = 0; index < subKeys; ++index) {
        std::optional<std::wstring> name = SubKeyName(root, index);
        if (!name)
            continue;
        std::wstring path = prefix + *name;
        // The phone's own ring is the ring tone's business, not a notification a mode keeps.
        if (path == prefix + L"Phone")
            continue;
        HKEY kind = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &kind) != ERROR_SUCCESS)
            continue;
        std::wstring displayName = QueryTextValue(kind, nullptr);
        if (displayName.size() > 5) {
            ++count;
            std::wstring wave = QueryTextValue(kind, L"Wave");
            int options = 0;
            int duration = 0;
            ReadNotificationSection(document, displayName, options, duration, wave);
        }
        RegCloseKey(kind);
    }
    RegCloseKey(root);
    return count;
}
