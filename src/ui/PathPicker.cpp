// The folder and file picker: a tree of the device's file system, read folder by folder as the
// person opens them and forgotten when they close, and "Select" and "Cancel". The filter decides
// what may be chosen: an empty one takes folders only, another text only paths that contain it.
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "ui/ImageList.h"
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

namespace ui {

namespace {

const ControlSpec kTreeRow{"tree", ControlKind::Tree, L"Tree View", Text::Untranslated, 10, 10, 220,
                           190,    0x50800007};
enum ButtonRow { kSelect, kCancel };
const ControlSpec kButtons[] = {
    {"select", ControlKind::PushButton, L"Select", Text::Translated, 35, 210, 80, 20},
    {"cancel", ControlKind::PushButton, L"Cancel", Text::Translated, 125, 210, 80, 20},
};

bool EndsWithNoCase(std::wstring_view text, std::wstring_view end) {
    return text.size() >= end.size() &&
           platform::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

class PathPicker final : public PanelWindow {
  public:
    explicit PathPicker(std::wstring filter)
        : PanelWindow(kToolsTemplate), filter_(std::move(filter)) {
        SetActivateFlags(kHideTaskBarAndSip);
    }

    const std::wstring& Result() const { return result_; }

  protected:
    void Build() override {
        tree_ = Tree(Add(kTreeRow, nullptr));
        ImageList images(16, 15);
        if (images.AddMasked(LoadBitmapResource(kFolderImagesBitmap), kFolderImagesMask) < 0 ||
            images.Count() < 3) {
            Destroy(tree_);
            tree_ = nullptr;
        } else {
            tree_->SetImageList(std::move(images));
            InsertItem(nullptr, L"\\", true);
        }
        FullScreenSetUp(kHideTaskBarAndSip, false);
        LanguageFile language;
        buttons_ = AddAll(kButtons, &language);
    }

    // The buttons have only the one notification: the code is not looked at.
    void Command(QWidget* control, WORD) override {
        if (control == buttons_[kSelect]) {
            result_ = platform::FoldCase(result_);
            const bool accepted = filter_.empty() ? result_.find(L'.') == std::wstring::npos
                                                  : result_.find(filter_) != std::wstring::npos;
            if (!accepted)
                result_.clear();
            End(0);
        } else if (control == buttons_[kCancel]) {
            result_.clear();
            End(0);
        }
    }

    void Notify(QWidget*, const TreeNotification& n) override {
        if (n.code == TVN_ITEMEXPANDING && n.action == TVE_COLLAPSE) {
            tree_->SetPicture(n.item, kClosedFolder);
        } else if (n.code == TVN_ITEMEXPANDING && n.action == TVE_EXPAND) {
            tree_->SetPicture(n.item, kOpenFolder);
            ReadFolder(Pattern(n.item), n.item);
        } else if (n.code == TVN_ITEMEXPANDED && n.action == TVE_COLLAPSE) {
            // Forgotten, so the folder is read afresh when it opens again.
            tree_->DeleteChildren(n.item);
        } else if (n.code == NM_CLICK || n.code == NM_DBLCLK) {
            result_.clear();
            TreeItem* hit = tree_->HitTest(tree_->ScreenToClient(tree_->LastMessagePos()));
            result_ = hit ? TreeControl::ItemPath(hit).toStdWString() : std::wstring(L"\\");
        }
    }

    // WM_CLOSE leaves the result as the last tap made it: neither filtered nor lower-cased.
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTINGCHANGE) {
            SHACTIVATEINFO activation{};
            SHHandleWMSettingChange(Handle(), static_cast<WPARAM>(-1), 0, &activation);
            return 0;
        }
        return PanelWindow::Message(message, wParam, lParam);
    }

  private:
    // "." and ".." are no entries to show; passing them over is no failure.
    bool InsertItem(TreeItem* parent, std::wstring_view name, bool folder) {
        if (name == L"." || name == L"..")
            return true;
        const int picture = folder                          ? kClosedFolder
                            : EndsWithNoCase(name, L".exe") ? kProgram
                                                            : kDocument;
        return tree_->InsertItem(parent, QString::fromWCharArray(name.data(), name.size()), picture,
                                 folder) != nullptr;
    }

    // The search pattern of every entry of an item's folder: \*.* for the root, \Windows\*.*
    // for the folder Windows below it.
    static std::wstring Pattern(const TreeItem* item) {
        std::wstring path = TreeControl::ItemPath(item).toStdWString();
        return path == L"\\" ? path + L"*.*" : path + L"\\*.*";
    }

    // A folder found empty loses its expand button; one that cannot be read keeps it and stays
    // empty (it may have vanished, or be refused).
    void ReadFolder(const std::wstring& pattern, TreeItem* item) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_NO_MORE_FILES)
                tree_->SetChildrenFlag(item, false);
            return;
        }
        do {
            if (!InsertItem(item, entry.cFileName,
                            entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                break;
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }

    std::wstring filter_;
    std::wstring result_;
    TreeControl* tree_ = nullptr;
    ControlGroup buttons_;
};

}  // namespace

std::wstring PickPath(const std::wstring& filter) {
    ScreenDpi();
    PathPicker picker(filter);
    picker.Run();
    return picker.Result();
}

}  // namespace ui
