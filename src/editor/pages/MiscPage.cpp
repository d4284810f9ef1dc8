// The Misc page: a program to start, a number to call and a sound to play when the mode is
// applied, and what the mode does with the screen. The program and the sound are chosen in the
// picker, which opens when the person closes the drop-down of their list; each list holds the
// one stored path.
#include <string>

#include "apply/ModeProgram.h"
#include "core/SettingsFile.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "platform/sound/Sound.h"
#include "ui/WindowOpeners.h"

using namespace core;
using namespace apply;

namespace editor {

namespace {

using ui::ControlKind;
using ui::Text;

constexpr DWORD kLabel = 0x50000000;
enum Row {
    kProgram,
    kRun,
    kCallLabel,
    kNumber,
    kKeyboard,
    kPlayLabel,
    kSound,
    kPlay,
    kScreenLabel,
    kScreen,
};
const ui::ControlSpec kLayout[] = {
    {"program", ControlKind::DropDownList, nullptr, Text::Untranslated, 20, 83, 175, 20},
    {"run-program", ControlKind::PushButton, L">", Text::Untranslated, 200, 83, 20, 20},
    {"call-label", ControlKind::Label, L"Call", Text::Translated, 20, 109, 50, 15, kLabel},
    {"phone-number", ControlKind::EditBox, L"", Text::Untranslated, 80, 107, 90, 20, 0x50810001},
    {"phone-keyboard", ControlKind::PushButton, L"abc", Text::Untranslated, 190, 107, 30, 20},
    {"play-label", ControlKind::Label, L"Play", Text::Translated, 20, 134, 50, 15, kLabel},
    // The play button beside the sound it plays, as the run button stands beside its program.
    {"mode-sound", ControlKind::DropDownList, nullptr, Text::Untranslated, 80, 132, 115, 20},
    {"play-mode-sound", ControlKind::PushButton, L">", Text::Untranslated, 200, 132, 20, 20},
    {"screen-label", ControlKind::Label, L"Screen", Text::Translated, 20, 156, 50, 15, kLabel},
    {"screen", ControlKind::DropDownList, nullptr, Text::Untranslated, 80, 156, 110, 120},
};
static_assert(std::size(kLayout) == kScreen + 1);

// "ScreenState" is the position of its entry.
const wchar_t* const kScreenStates[] = {L"Screen Off",     L"Screen On",       L"Portrait",
                                        L"Landscape Left", L"Landscape Right", L"No Change"};
constexpr int kNoChange = 5;

// The dialer takes no more digits than this; the field itself shows all that were typed.
constexpr std::size_t kStoredNumberLength = 19;

// A path list and the picker's filter for it.
struct PathList {
    Row row;
    const wchar_t* key;
    const wchar_t* filter;
};
constexpr PathList kPathLists[] = {
    {kProgram, L"ProgramToRun", L".exe"},
    {kSound, L"ModeSound", L".wav"},
};

class MiscPage final : public CategoryPage {
  public:
    std::span<const ui::ControlSpec> Layout() const override { return kLayout; }

    void FillLists(EditorHost& host, const ui::LanguageFile& language) override {
        for (const wchar_t* state : kScreenStates)
            host.Window().AddEntry(Control(kScreen), language.Translate(state));
    }

    void Fill(EditorHost& host, int) override {
        for (const PathList& list : kPathLists)
            ShowPath(host, list, host.Value(list.key));
        // An absent state is no change of the screen.
        if (host.Value(L"ScreenState").empty())
            host.Window().SelectEntry(Control(kScreen), kNoChange);
        else
            host.SelectStoredPosition(Control(kScreen), L"ScreenState");
        host.Window().SetText(Control(kNumber), host.Value(L"PhoneNumber"));
    }

    void Command(EditorHost& host, int row, WORD code) override {
        ui::PanelWindow& window = host.Window();
        for (const PathList& list : kPathLists)
            if (row == list.row && code == ui::CBN_CLOSEUP)
                PickPath(host, list);
        switch (row) {
            case kRun:
                StartModeProgram(window.EntryText(Control(kProgram), 0));
                break;
            case kPlay:
                if (const std::wstring sound = window.EntryText(Control(kSound), 0); !sound.empty())
                    PlaySoundW(sound.c_str(), nullptr, SND_ASYNC);
                break;
            case kNumber:
                if (window.IsModifiedByUser(Control(kNumber)))
                    StoreNumber(host, window.TextOf(Control(kNumber)));
                break;
            case kKeyboard:
                host.ToggleInputPanel(Control(kNumber));
                break;
            case kScreen:
                if (code == ui::CBN_SELCHANGE)
                    host.StoreChosenPosition(Control(kScreen), L"ScreenState");
                break;
            default:
                break;
        }
    }

  private:
    // The list's one entry, the path as it is stored (also when it is empty), chosen.
    void ShowPath(EditorHost& host, const PathList& list, const std::wstring& path) {
        host.Window().ResetEntries(Control(list.row));
        host.Window().AddEntry(Control(list.row), path);
        host.Window().SelectEntry(Control(list.row), 0);
    }

    // Whatever the picker gives is stored, so a cancelled picker clears the path. A path that
    // cannot stand in the mode file's line is no acceptable choice either.
    void PickPath(EditorHost& host, const PathList& list) {
        host.SetChanged();
        std::wstring path = ui::PickPath(list.filter);
        if (!IsKeyLineValue(path))
            path.clear();
        ShowPath(host, list, path);
        host.Store(list.key, path);
    }

    // A number that cannot stand in the mode file's line is not stored: the file keeps the last
    // one that could.
    static void StoreNumber(EditorHost& host, const std::wstring& typed) {
        const std::wstring number = typed.substr(0, kStoredNumberLength);
        if (IsKeyLineValue(number))
            host.Store(L"PhoneNumber", number);
    }
};

}  // namespace

template <>
std::unique_ptr<CategoryPage> MakePage<Category::Misc>() {
    return std::make_unique<MiscPage>();
}

}  // namespace editor
