/*
 * Saves an edited document while keeping what others wrote to the values it did not touch. Three
 * texts take part: the one loaded, the edited one and the file as it is now. If the file is
 * unchanged or cannot be loaded, the edited document is saved whole; otherwise the values and
 * notification sections that differ between loaded and edited are carried into the current text,
 * which is saved and then handed back to edited.
 */
#include "core/EditedSave.h"

#include <string_view>
#include <vector>

#include "core/NotificationSections.h"
#include "core/SettingsLock.h"

namespace core {

namespace {

// The keys of a text's value lines, "\t<Key : ...>" one tab deep at a line's start, in order;
// the lines inside notification sections stand deeper and are the sections' own.
std::vector<std::wstring> ValueKeys(const std::wstring& text) {
    std::vector<std::wstring> keys;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(L'\n', at);
        std::wstring_view line(text.data() + at,
                               (end == std::wstring::npos ? text.size() : end) - at);
        std::size_t colon = line.find(L" :");
        if (line.size() > 2 && line[0] == L'\t' && line[1] == L'<' && colon != line.npos) {
            // With Mode Name as the key, the separator stands at index 11, so the nine characters
            // from index 2 are taken.
            std::wstring key(line.substr(2, colon - 2));
            if (key != L"Notification")
                keys.push_back(std::move(key));
        }
        if (end == std::wstring::npos)
            break;
        at = end + 1;
    }
    return keys;
}

}  // namespace

platform::Status SaveEdits(SettingsFile& edited, const std::wstring& loaded) {
    // Held until the function returns, so that no other holder of the lock writes between the
    // comparison and the save.
    SettingsLock lock;
    SettingsFile now;
    if (!now.Load(edited.Path()) || now.Text() == loaded)
        return SaveSettings(edited);
    SettingsFile before;
    before.Text() = loaded;
    for (const std::wstring& key : ValueKeys(edited.Text())) {
        std::wstring value = edited.Lookup(key);
        // Where the file's value changed as well, the edit wins.
        if (value != before.Lookup(key))
            now.Update(key, value);
    }
    for (const std::wstring& name : NotificationSectionNames(edited)) {
        int options = 0, duration = 0, optionsBefore = 0, durationBefore = 0;
        std::wstring wave, waveBefore;
        ReadNotificationSection(edited, name, options, duration, wave);
        ReadNotificationSection(before, name, optionsBefore, durationBefore, waveBefore);
        if (options != optionsBefore || duration != durationBefore || wave != waveBefore)
            WriteNotificationSection(now, name, options, duration, wave);
    }
    if (platform::Status saved = SaveSettings(now); !saved)
        return saved;
    edited.Text() = now.Text();
    return {};
}

}  // namespace core
