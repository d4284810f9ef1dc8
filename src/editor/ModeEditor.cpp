// The mode editor's window: the mode picture, the mode and category selectors, the group frame
// with the Enable box at its corner, "Save" and "Quit", and the pages (CategoryPage.h) inside
// the frame. It works on one mode document: every edit goes into it at once, and the file on
// disk changes only when the user saves.
#include "editor/ModeEditor.h"

#include <QPainter>
#include <array>
#include <memory>

#include "core/Decimal.h"
#include "core/EditedSave.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "platform/shell/Shell.h"
#include "platform/storage/Database.h"
#include "ui/ModePicture.h"
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

using namespace core;

namespace editor {

namespace {

using ui::ControlKind;
using ui::ControlSpec;
using ui::Text;

enum FrameRow { kModeSelector, kEnableBox, kSave, kQuit, kCategorySelector, kFrame };
const ControlSpec kFrameLayout[] = {
    {"mode-selector", ControlKind::DropDownList, nullptr, Text::Untranslated, 70, 10, 150, 150},
    {"enable", ControlKind::CheckBox, L"", Text::Untranslated, 3, 61, 15, 15, 0x50010003},
    {"save", ControlKind::PushButton, L"Save", Text::Translated, 15, 210, 100, 20},
    {"quit", ControlKind::PushButton, L"Quit", Text::Translated, 125, 210, 100, 20},
    {"category-selector", ControlKind::DropDownList, nullptr, Text::Untranslated, 70, 40, 150, 180},
    {"frame", ControlKind::GroupFrame, L"", Text::Untranslated, 5, 60, 230, 145},
};

// The room the window leaves the mode picture, left of the selectors and above the frame.
constexpr int kPictureRoomWidth = 58;
constexpr int kPictureRoomHeight = 48;

class ModeEditorWindow final : public ui::PanelWindow, public EditorHost {
  public:
    ModeEditorWindow() : PanelWindow(ui::kToolsTemplate) {
        SetActivateFlags(ui::kHideTaskBarAndSip);
    }

  protected:
    void Build() override {
        int first = CurrentModeNumber();
        if (first < 1 || first > kModeCount)
            first = 1;
        document_.Release();
        FullScreenSetUp(ui::kHideTaskBarAndSip, true);
        ForgetInputPanel();
        for (int c = 0; c < kCategoryCount; ++c)
            pages_[c] = kCategories[c].make();

        // The rows that come before all others (the Calendar page's rule-mode list), then the
        // mode selector with every mode that has a name.
        std::array<ui::ControlGroup, kCategoryCount> made;
        for (int c = 0; c < kCategoryCount; ++c)
            for (const ControlSpec& row : pages_[c]->FirstLayout())
                made[c].push_back(Add(row, nullptr));
        frame_[kModeSelector] = Add(kFrameLayout[kModeSelector], nullptr);
        ListModes();
        frame_[kEnableBox] = Add(kFrameLayout[kEnableBox], nullptr);
        changed_ = false;
        {
            ui::LanguageFile language;
            for (FrameRow row : {kSave, kQuit, kCategorySelector})
                frame_[row] = Add(kFrameLayout[row], &language);
            for (int c = 0; c < kCategoryCount; ++c)
                for (const ControlSpec& row : pages_[c]->Layout())
                    made[c].push_back(Add(row, &language));
            frame_[kFrame] = Add(kFrameLayout[kFrame], nullptr);
            for (int c = 0; c < kCategoryCount; ++c) {
                pages_[c]->Attach(std::move(made[c]));
                ShowGroup(pages_[c]->Controls(), false);
            }
            for (const CategoryInfo& category : kCategories)
                AddEntry(frame_[kCategorySelector], language.Translate(category.name));
            SelectEntry(frame_[kCategorySelector], 0);
            for (auto& page : pages_)
                page->FillLists(*this, language);
        }
        LoadMode(ListedNumber(first));
        SelectShownMode();
        FillEditorPages();
        ShowCategoryPage(EnableFlag(Category::Volumes));
    }

    void Command(QWidget* control, WORD code) override {
        if (control == frame_[kQuit]) {
            Quit();
        } else if (control == frame_[kSave]) {
            for (FrameRow row : {kSave, kQuit})
                SetEnabled(frame_[row], false);
            SaveDocument();
            for (FrameRow row : {kSave, kQuit})
                SetEnabled(frame_[row], true);
            SetFocus(frame_[kQuit]);
        } else if (control == frame_[kModeSelector]) {
            if (code == ui::CBN_SELCHANGE)
                ChangeMode();
        } else if (control == frame_[kCategorySelector]) {
            if (code == ui::CBN_SELCHANGE)
                ShowCategoryPage(EnableFlag(ShownCategory()));
        } else if (control == frame_[kEnableBox]) {
            changed_ = true;
            ShowCategoryPage(IsChecked(frame_[kEnableBox]) ? 1 : 0);
        } else {
            PageCommand(control, code);
        }
    }

    void paintEvent(QPaintEvent* event) override {
        PanelWindow::paintEvent(event);
        QPainter painter(this);
        ui::DrawModePicture(painter, mode_, 0, 0,
                            QSize(kPictureRoomWidth * Scale(), kPictureRoomHeight * Scale()));
    }

  private:
    // EditorHost.
    ui::PanelWindow& Window() override { return *this; }
    SettingsFile& Document() override { return document_; }
    void SetChanged() override { changed_ = true; }
    const std::vector<ListedMode>& Modes() const override { return modes_; }

    // One flag for every "abc" button: a second press on any of them hides the panel.
    void ToggleInputPanel(QWidget* field) override { PanelWindow::ToggleInputPanel(field); }

    // Each entry keeps its mode's number, so a mode without a name shifts no entry after it
    // onto another mode's file.
    void ListModes() {
        modes_.clear();
        for (int n = 1; n <= kModeCount; ++n) {
            SettingsFile modeFile;
            modeFile.Load(ModeFilePath(n));
            std::wstring name = modeFile.Lookup(L"Mode Name");
            modeFile.Release();
            if (name.empty())
                continue;
            AddEntry(frame_[kModeSelector], name, n);
            modes_.push_back({n, std::move(name)});
        }
        SelectEntry(frame_[kModeSelector], 0);
    }

    // The mode to open: the one asked for when the selector lists it, else the first listed
    // one, so the editor never opens on a mode that the user could not choose again.
    int ListedNumber(int wanted) const {
        for (const ListedMode& mode : modes_)
            if (mode.number == wanted)
                return wanted;
        return modes_.empty() ? wanted : modes_.front().number;
    }

    void SelectShownMode() {
        QWidget* selector = frame_[kModeSelector];
        for (int position = 0; position < EntryCount(selector); ++position)
            if (EntryData(selector, position) == mode_)
                SelectEntry(selector, position);
    }

    // A document made anew for the mode: a file that is missing or unreadable gives an empty
    // one, whose lookups give every page its defaults and whose save writes nothing.
    void LoadMode(int mode) {
        document_.Release();
        document_ = SettingsFile();
        document_.Load(ModeFilePath(mode));
        loadedText_ = document_.Text();
        mode_ = mode;
    }

    Category ShownCategory() const {
        const int position = SelectedEntry(frame_[kCategorySelector]);
        return static_cast<Category>(position < 0 ? 0 : position);
    }

    // An absent key reads as 0: the category is off.
    int EnableFlag(Category category) {
        return DecimalValue(document_.Lookup(InfoOf(category).enableKey));
    }

    CategoryPage& PageOf(Category category) const {
        return *pages_[static_cast<std::size_t>(category)];
    }

    void FillEditorPages() {
        platform::WriteBatch batch;
        for (const FillStep& step : kFillOrder)
            PageOf(step.category).Fill(*this, step.part);
    }

    // The page of the selected category, with the Enable box and its controls following the
    // flag: checked only for 1, controls enabled unless it is 0. The flag goes into the
    // document under the category's key (an absent key is added as "0" where the document can
    // take a key), which by itself is no change.
    void ShowCategoryPage(int flag) {
        platform::WriteBatch batch;
        for (auto& page : pages_) {
            ShowGroup(page->Controls(), false);
            page->Hidden(*this);
        }
        const Category category = ShownCategory();
        SetChecked(frame_[kEnableBox], flag == 1);
        document_.Update(InfoOf(category).enableKey, std::to_wstring(flag));
        Move(frame_[kFrame], 5, 60, 230, InfoOf(category).frameHeight);
        CategoryPage& page = PageOf(category);
        ShowGroup(page.Controls(), true);
        EnableGroup(page.Controls(), flag != 0);
        page.Shown(*this, flag);
    }

    void PageCommand(QWidget* control, WORD code) {
        for (auto& page : pages_) {
            const ui::ControlGroup& controls = page->Controls();
            for (std::size_t row = 0; row < controls.size(); ++row) {
                if (controls[row] == control) {
                    page->Command(*this, static_cast<int>(row), code);
                    return;
                }
            }
        }
    }

    static int AskToSave() {
        return ui::AskConfirm(L"You changed a setting. Would you like to save ?", L"Save", L"Quit");
    }

    // The change flag clears only when the file was written: a save that fails (an empty
    // document, a file that cannot be written) leaves the edits counted as unsaved, so the next
    // mode change or Quit asks again.
    void SaveDocument() {
        if (core::SaveEdits(document_, loadedText_)) {
            changed_ = false;
            loadedText_ = document_.Text();
        }
    }

    // Choosing the mode that is shown already is no change of mode.
    void ChangeMode() {
        QWidget* selector = frame_[kModeSelector];
        const int position = SelectedEntry(selector);
        if (position < 0)
            return;
        const int mode = EntryData(selector, position);
        if (mode == mode_)
            return;
        if (changed_ && AskToSave() == 1)
            SaveDocument();
        LoadMode(mode);
        FillEditorPages();
        ShowCategoryPage(EnableFlag(ShownCategory()));
        repaint();
    }

    void Quit() {
        for (FrameRow row : {kSave, kQuit, kModeSelector, kCategorySelector})
            SetEnabled(frame_[row], false);
        if (changed_ && AskToSave() == 1)
            SaveDocument();
        document_.Release();
        End(0);
    }

    SettingsFile document_;
    std::wstring loadedText_;  // the file's text as the document was loaded or last saved
    bool changed_ = false;
    int mode_ = 1;  // the number of the mode in the document
    std::vector<ListedMode> modes_;
    std::array<QWidget*, std::size(kFrameLayout)> frame_{};
    std::array<std::unique_ptr<CategoryPage>, kCategoryCount> pages_;
};

}  // namespace

void OpenModeEditor() {
    ui::ScreenDpi();
    ModeEditorWindow window;
    window.Run();
}

}  // namespace editor
