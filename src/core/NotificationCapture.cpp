#include "core/NotificationCapture.h"

#include <string>

#include "core/NotificationSections.h"
#include "core/RegistryValues.h"
#include "platform/registry/Registry.h"

namespace core {

namespace {

constexpr const wchar_t* kNotificationsKey = L"\\ControlPanel\\Notifications";

}  // namespace

int CaptureNotifications(SettingsFile& document) {
    platform::UniqueKey root;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotificationsKey, 0, KEY_READ, root.Put()) !=
        ERROR_SUCCESS)
        return 0;
    const std::wstring prefix = std::wstring(kNotificationsKey) + L"\\";
    int count = 0;
    for (const std::wstring& name : SubKeyNames(root.Get())) {
        std::wstring path = prefix + name;
        // The phone's own ring is the ring tone's business, not a notification a mode keeps.
        if (path == prefix + L"Phone")
            continue;
        platform::UniqueKey kind;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, kind.Put()) !=
            ERROR_SUCCESS)
            continue;
        std::wstring displayName = QueryTextValue(kind.Get(), nullptr);
        if (displayName.size() > 5) {
            ++count;
            std::wstring wave = QueryTextValue(kind.Get(), L"Wave");
            int options = 0;
            int duration = 0;
            ReadNotificationSection(document, displayName, options, duration, wave);
        }
    }
    return count;
}

}  // namespace core
