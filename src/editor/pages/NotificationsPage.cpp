// The Notifications page: for each notification kind of the phone, kept as one notification
// section of the mode, whether it plays a sound and which one, repeats it, shows a message,
// vibrates and flashes the light, and for how long. Every change writes the selected section
// back in place.
#include <algorithm>
#include <string>

#include "core/NotificationCapture.h"
#include "core/NotificationSections.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "editor/FileSearch.h"
#include "platform/base/Text.h"
#include "platform/sound/Sound.h"

using namespace core;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

enum Row {
    kNotificationList,
    kPlaySoundBox,
    kSoundList,
    kRepeatBox,
    kPlayButton,
    kDisplayBox,
    kVibrateBox,
    kFlashBox,
    kDurationList
};
constexpr DWORD kSingleLineBox = 0x50010003;
const ui::ControlSpec kLayout[] = {
    {"notification", ControlKind::DropDownList, nullptr, Text::Untranslated, 20, 78, 200, 150},
    {"notification-play-sound", ControlKind::CheckBox, L"Play Sound", Text::Translated, 20, 102, 90,
     20, kSingleLineBox},
    {"notification-sound", ControlKind::DropDownList, nullptr, Text::Untranslated, 120, 102, 100,
     140},
    {"notification-repeat", ControlKind::CheckBox, L"Repeat", Text::Translated, 40, 124, 120, 20,
     kSingleLineBox},
    {"notification-play", ControlKind::PushButton, L">", Text::Untranslated, 200, 124, 20, 18},
    {"notification-display", ControlKind::CheckBox, L"Display", Text::Translated, 20, 146, 120, 20,
     kSingleLineBox},
    {"notification-vibrate", ControlKind::CheckBox, L"Vibrate", Text::Translated, 150, 146, 70, 20,
     kSingleLineBox},
    {"notification-flash", ControlKind::CheckBox, L"Flash for", Text::Translated, 20, 168, 110, 20,
     kSingleLineBox},
    {"notification-duration", ControlKind::DropDownList, nullptr, Text::Untranslated, 136, 168, 85,
     150},
};
static_assert(std::size(kLayout) == kDurationList + 1);

// The options number of a section: this base, plus one bit per checked box.
constexpr int kOptionsBase = 0x40000000;
constexpr int kRepeatBit = 0x10;
struct OptionBox {
    Row row;
    int bit;
};
constexpr OptionBox kOptionBoxes[] = {
    {kPlaySoundBox, 0x01}, {kVibrateBox, 0x02},      {kFlashBox, 0x04},
    {kDisplayBox, 0x08},   {kRepeatBox, kRepeatBit},
};

struct DurationEntry {
    const wchar_t* text;  // translated
    int minutes;
};
constexpr DurationEntry kDurations[] = {
    {L"No Limit", 0},    {L"5 minutes", 5},   {L"10 minutes", 10}, {L"15 minutes", 15},
    {L"20 minutes", 20}, {L"30 minutes", 30}, {L"45 minutes", 45}, {L"60 minutes", 60},
};

// The notification sounds are the bare names of the .wav files of \windows, as a kind's
// "Wave" names them.
constexpr const wchar_t* kSoundFolder = L"\\windows";
constexpr const wchar_t* kSoundExtension = L".wav";

class NotificationsPage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    void FillLists(EditorHost& host, const ui::LanguageFile& language) override {
        ui::PanelWindow& w = host.Window();
        const std::size_t extension = std::wstring_view(kSoundExtension).size();
        for (std::wstring& file : FilesMatching(kSoundFolder, kSoundExtension)) {
            file.resize(file.size() > extension ? file.size() - extension : 0);
            w.AddEntry(Control(kSoundList), platform::FoldCase(file));
        }
        w.SelectEntry(Control(kSoundList), 0);
        for (const DurationEntry& entry : kDurations)
            w.AddEntry(Control(kDurationList), language.Translate(entry.text));
        w.SelectEntry(Control(kDurationList), 0);
    }

    // The mode gets a section for every notification kind of the phone that it lacks, so a mode
    // made before a kind existed can set it too; the additions are saved with the next save.
    // The position shown before stays, and where the mode has fewer sections the first one
    // shows.
    void Fill(EditorHost& host, int) override {
        ui::PanelWindow& w = host.Window();
        SettingsFile& document = host.Document();
        CaptureNotifications(document);
        QWidget* list = Control(kNotificationList);
        const int shown = std::max(w.SelectedEntry(list), 0);
        w.Fill(list, NotificationSectionNames(document));
        w.SelectEntry(list, shown < w.EntryCount(list) ? shown : 0);
        ShowSelectedSection(host);
    }

    void Command(EditorHost& host, int row, WORD code) override {
        switch (row) {
            case kNotificationList:
                if (code != ui::CBN_SELCHANGE)
                    return;
                // Choosing another notification stores nothing but counts as a change.
                host.SetChanged();
                ShowSelectedSection(host);
                return;
            case kPlayButton:
                PlaySelectedSound(host.Window());
                return;
            case kSoundList:
            case kDurationList:
                if (code != ui::CBN_SELCHANGE)
                    return;
                WriteSelectedSection(host);
                return;
            default:
                WriteSelectedSection(host);
                return;
        }
    }

  private:
    // Options outside the base's range check no box; only the repeat range keeps Repeat apart
    // from the other four bits. A duration or sound that no entry stands for leaves the duration
    // list as it was and shows the first sound.
    void ShowSection(ui::PanelWindow& w, int options, int duration, const std::wstring& wave) {
        const long long bits = static_cast<long long>(options) - kOptionsBase;
        const bool repeat = bits >= kRepeatBit && bits <= kRepeatBit + 0xF;
        const long long others = repeat ? bits - kRepeatBit : bits;
        for (const OptionBox& box : kOptionBoxes) {
            const bool checked = box.bit == kRepeatBit
                                     ? repeat
                                     : others >= 1 && others <= 0xF && (others & box.bit) != 0;
            w.SetChecked(Control(box.row), checked);
        }
        for (std::size_t position = 0; position < std::size(kDurations); ++position)
            if (kDurations[position].minutes == duration)
                w.SelectEntry(Control(kDurationList), static_cast<int>(position));
        // The search begins after the first entry, which is the fallback: a wave that begins
        // several entries shows the first of them from the second one on.
        const int found = wave.empty() ? -1 : w.FindEntryStartingWith(Control(kSoundList), wave, 0);
        w.SelectEntry(Control(kSoundList), found < 0 ? 0 : found);
    }

    // Without a notification the boxes are unchecked, with no time limit and the first sound.
    void ShowSelectedSection(EditorHost& host) {
        ui::PanelWindow& w = host.Window();
        int options = 0, duration = 0;
        std::wstring wave;
        if (const std::wstring name = SelectedName(w); !name.empty())
            ReadNotificationSection(host.Document(), name, options, duration, wave);
        ShowSection(w, options, duration, wave);
    }

    // With no notification selected there is no section to write.
    void WriteSelectedSection(EditorHost& host) {
        ui::PanelWindow& w = host.Window();
        const std::wstring name = SelectedName(w);
        if (name.empty())
            return;
        int options = kOptionsBase;
        for (const OptionBox& box : kOptionBoxes)
            if (w.IsChecked(Control(box.row)))
                options += box.bit;
        const int position = w.SelectedEntry(Control(kDurationList));
        const int duration = position < 0 ? 0 : kDurations[position].minutes;
        WriteNotificationSection(host.Document(), name, options, duration, SelectedSound(w));
        host.SetChanged();
    }

    // Playing is no change of the mode.
    void PlaySelectedSound(ui::PanelWindow& w) {
        if (w.SelectedEntry(Control(kSoundList)) < 0)
            return;
        const std::wstring path =
            std::wstring(kSoundFolder) + L"\\" + SelectedSound(w) + kSoundExtension;
        PlaySoundW(path.c_str(), nullptr, SND_ASYNC);
    }

    std::wstring SelectedName(const ui::PanelWindow& w) const {
        const int position = w.SelectedEntry(Control(kNotificationList));
        return position < 0 ? std::wstring() : w.EntryText(Control(kNotificationList), position);
    }

    // Empty when \windows has no sound: the section then gets an empty wave.
    std::wstring SelectedSound(const ui::PanelWindow& w) const {
        const int position = w.SelectedEntry(Control(kSoundList));
        return position < 0 ? std::wstring() : w.EntryText(Control(kSoundList), position);
    }
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Notifications>() {
    return std::make_unique<NotificationsPage>();
}

}  // namespace editor
