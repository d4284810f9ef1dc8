#include "apply/NotificationsApply.h"

#include <unordered_map>
#include <unordered_set>

#include "apply/Flags.h"
#include "core/NotificationSections.h"
#include "core/RegistryValues.h"
#include "core/SettingsFile.h"
#include "platform/registry/Registry.h"
#include "platform/storage/Database.h"

namespace apply {

using namespace core;

namespace {

constexpr wchar_t kNotificationsKey[] = L"\\ControlPanel\\Notifications";

struct Section {
    int options = 0;
    int duration = 0;
    std::wstring wave;
};

// What the mode holds for the device's kinds. The first section of a name holds its values, so
// every section of one name gives the same: they are read only for the names the device asks
// for, once each, and a mode with thousands of sections is read in a few passes over its text.
class ModeSections {
  public:
    explicit ModeSections(SettingsFile& mode) : mode_(mode) {
        for (std::wstring& name : NotificationSectionNames(mode))
            named_.insert(std::move(name));
    }
    // The section for a kind's display name; none for an empty name or one no section has.
    const Section* For(const std::wstring& displayName) {
        if (displayName.empty() || !named_.count(displayName))
            return nullptr;
        auto it = read_.find(displayName);
        if (it == read_.end()) {
            Section s;
            // A section has the name, so nothing is added to the text.
            ReadNotificationSection(mode_, displayName, s.options, s.duration, s.wave);
            it = read_.emplace(displayName, std::move(s)).first;
        }
        return &it->second;
    }

  private:
    SettingsFile& mode_;
    std::unordered_set<std::wstring> named_;
    std::unordered_map<std::wstring, Section> read_;
};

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
    ApplyNotifications(mode);
}

void ApplyNotifications(SettingsFile& mode) {
    if (!NotificationsOn(mode))
        return;
    ModeSections sections(mode);

    platform::UniqueKey root;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotificationsKey, 0, KEY_READ, root.Put()) !=
        ERROR_SUCCESS)
        return;
    const std::wstring prefix = std::wstring(kNotificationsKey) + L"\\";
    platform::WriteBatch batch;
    for (const std::wstring& name : SubKeyNames(root.Get())) {
        platform::UniqueKey kind;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (prefix + name).c_str(), 0, KEY_READ | KEY_WRITE,
                          kind.Put()) != ERROR_SUCCESS)
            continue;
        if (const Section* s = sections.For(QueryTextValue(kind.Get(), nullptr)))
            WriteKind(kind.Get(), *s);
    }
}

}  // namespace apply
