// The manage dialog. Its upper group renames, deletes, adds (as a copy of the chosen mode) and
// applies modes; its lower group backs all mode files and the global settings file up into a
// folder and restores them from one. Every command works on the files at once and re-reads what
// it needs: the dialog keeps nothing of the modes but its list.
#include "ui/ManageModesDialog.h"

#include "apply/CurrentMode.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "switching/ModeDeletion.h"
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

using namespace core;
using namespace apply;
using namespace switching;

namespace ui {

namespace {

enum Row {
    kTitle,
    kModeList,
    kNameBox,
    kRename,
    kDelete,
    kAdd,
    kApply,
    kKeyboard,
    kUpperFrame,
    kBackupTitle,
    kFolderBox,
    kBrowse,
    kBackup,
    kRestore,
    kLowerFrame,
    kQuit
};
const ControlSpec kLayout[] = {
    {"title", ControlKind::Label, L"Manage Modes", Text::Translated, 25, 13, 150, 20, 0x50010000},
    {"mode-list", ControlKind::DropDownList, nullptr, Text::Untranslated, 25, 35, 85, 150},
    {"name-box", ControlKind::EditBox, L"", Text::Untranslated, 130, 35, 85, 20, 0x50810001},
    {"rename", ControlKind::PushButton, L"Rename", Text::Translated, 130, 85, 85, 20},
    {"delete", ControlKind::PushButton, L"Delete", Text::Translated, 25, 60, 85, 20},
    {"add", ControlKind::PushButton, L"Add", Text::Translated, 130, 60, 85, 20},
    {"apply", ControlKind::PushButton, L"Apply", Text::Translated, 25, 85, 85, 20},
    {"keyboard", ControlKind::PushButton, L"abc", Text::Untranslated, 185, 13, 30, 18},
    {"upper-frame", ControlKind::GroupFrame, L"", Text::Untranslated, 15, 0, 210, 112},
    {"backup-title", ControlKind::Label, L"Backup/Restore Modes", Text::Translated, 25, 127, 140,
     20, 0x50000000},
    {"folder-box", ControlKind::EditBox, L"", Text::Untranslated, 25, 152, 190, 20, 0x50810000},
    {"browse", ControlKind::PushButton, L"...", Text::Untranslated, 185, 127, 30, 20},
    {"backup", ControlKind::PushButton, L"Backup", Text::Translated, 25, 177, 85, 20},
    {"restore", ControlKind::PushButton, L"Restore", Text::Translated, 115, 177, 100, 20},
    {"lower-frame", ControlKind::GroupFrame, L"", Text::Untranslated, 15, 113, 210, 92},
    {"quit", ControlKind::PushButton, L"Quit", Text::Translated, 80, 215, 80, 20},
};

// What a running mode command disables, so that no second one starts from its nested windows.
constexpr Row kBusyRows[] = {kModeList, kApply, kRename, kAdd, kDelete, kQuit};

// A folder and a name in it, without an empty component: "\" and "MXBModes" give "\MXBModes".
std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\')
        return folder + name;
    return folder + L"\\" + name;
}

bool Loads(const std::wstring& path) {
    SettingsFile document;
    const int loaded = document.Load(path);
    document.Release();
    return loaded == 1;
}

// A folder typed with its final backslash is the folder.
bool IsFolder(std::wstring path) {
    if (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A mode file worth restoring names its mode: an empty, binary or nameless file would take a
// mode's place without being a mode the list could show, and the mode it replaced would be lost.
bool IsModeFile(const std::wstring& path) {
    SettingsFile modeFile;
    modeFile.Load(path);
    return !modeFile.Lookup(L"Mode Name").empty();
}

// A global settings file worth restoring names the current mode by its number, and the phone has
// that mode once the mode files are restored: a damaged one, or one of a backup that lacks its
// current mode, would leave the phone without a current mode, its switch times and its options.
bool IsGlobalSettingsFile(const std::wstring& path) {
    SettingsFile global;
    global.Load(path);
    const std::wstring current = global.Lookup(kDefaultModeKey);
    for (int n = 1; n <= kModeCount; ++n)
        if (current == std::to_wstring(n))
            return IsModeFile(ModeFilePath(n));
    return false;
}

std::wstring ModeFileName(int mode) {
    return L"MXBMode" + std::to_wstring(mode) + L".txt";
}
constexpr wchar_t kGlobalFileName[] = L"MXBPhone.txt";

// What a backup or a restore did, for the notice that ends it.
struct CopyReport {
    int copied = 0;
    int ownFiles = 0;                   // files that are the program's own: the same folder
    std::vector<std::wstring> refused;  // copies the phone refused
    std::vector<std::wstring> damaged;  // files of the folder that are no document of their kind
};

// Copies a file, replacing the target. The copy lands whole or not at all, and a file copied
// onto itself stays as it is.
void Copy(const std::wstring& from, const std::wstring& to, const std::wstring& name,
          CopyReport& report) {
    if (CopyFileW(from.c_str(), to.c_str(), FALSE))
        ++report.copied;
    else if (GetLastError() == ERROR_SHARING_VIOLATION)
        ++report.ownFiles;
    else
        report.refused.push_back(name);
}

std::wstring Joined(const std::vector<std::wstring>& names) {
    std::wstring joined;
    for (const std::wstring& name : names)
        joined += (joined.empty() ? L"" : L", ") + name;
    return joined;
}

// The notice's text: how many files were copied, and which were not and why.
std::wstring ReportText(const CopyReport& report) {
    LanguageFile language;
    if (report.ownFiles > 0 && report.copied == 0 && report.refused.empty())
        return language.Translate(L"These are the program's own files: nothing to copy.");
    std::wstring text =
        language.Translate(L"Files copied:") + L" " + std::to_wstring(report.copied);
    if (!report.refused.empty())
        text +=
            L"\n" + language.Translate(L"Refused by the phone:") + L" " + Joined(report.refused);
    if (!report.damaged.empty())
        text +=
            L"\n" + language.Translate(L"Damaged files left out:") + L" " + Joined(report.damaged);
    return text;
}

void Notice(const std::wstring& text) {
    AskConfirm(text, L"OK", L"");
}

class ManageModesDialog final : public PanelWindow {
  public:
    ManageModesDialog() : PanelWindow(kToolsTemplate) { SetActivateFlags(kHideTaskBarAndSip); }

  protected:
    void Build() override {
        CloseModeNumberingGapsLeft();
        FullScreenSetUp(kHideTaskBarAndSip, true);
        ForgetInputPanel();
        {
            LanguageFile language;
            controls_ = AddAll(kLayout, &language);
        }
        FillList();
    }

    // The notification code is not looked at: only buttons are handled, and they have one.
    void Command(QWidget* control, WORD) override {
        if (control == controls_[kQuit]) {
            End(0);
        } else if (control == controls_[kKeyboard]) {
            ToggleInputPanel(controls_[kNameBox]);
        } else if (control == controls_[kDelete]) {
            Delete();
        } else if (control == controls_[kApply]) {
            Apply();
        } else if (control == controls_[kRename]) {
            Rename();
        } else if (control == controls_[kAdd]) {
            Add();
        } else if (control == controls_[kBackup] || control == controls_[kRestore]) {
            BackupOrRestore(control == controls_[kBackup]);
        } else if (control == controls_[kBrowse]) {
            // A cancelled choice empties the box as well.
            SetText(controls_[kFolderBox], PickPath(L""));
        }
    }

  private:
    // Every mode with a name, in number order. Each entry keeps its mode's number, so a mode
    // without a name shifts no entry after it onto another mode's file.
    void FillList() {
        QWidget* list = controls_[kModeList];
        ResetEntries(list);
        listed_ = 0;
        for (int n = 1; n <= kModeCount; ++n) {
            SettingsFile modeFile;
            modeFile.Load(ModeFilePath(n));
            const std::wstring name = modeFile.Lookup(L"Mode Name");
            modeFile.Release();
            if (!name.empty()) {
                AddEntry(list, name, n);
                ++listed_;
            }
        }
        SetEnabled(controls_[kDelete], CanDelete());
        SelectEntry(list, 0);
    }

    // At least two modes always remain.
    bool CanDelete() const { return listed_ > 2; }

    void SetBusy(bool busy) {
        for (Row row : kBusyRows)
            SetEnabled(controls_[row], !busy);
        if (!busy)
            SetEnabled(controls_[kDelete], CanDelete());
    }

    // The number of the mode the list shows chosen; 0 when none is.
    int SelectedMode() const {
        const int position = SelectedEntry(controls_[kModeList]);
        return position < 0 ? 0 : EntryData(controls_[kModeList], position);
    }

    // The name box's text, when it can be the name in the mode file: never empty, nothing that
    // would break the file's key line, and only characters the file can hold. A refusal changes
    // nothing; one of a typed name says why.
    std::optional<std::wstring> TypedName(const SettingsFile& modeFile) const {
        std::wstring name = TextOf(controls_[kNameBox]);
        if (name.empty())
            return std::nullopt;
        if (!IsKeyLineValue(name)) {
            Notice(L"A mode name cannot contain \"<\" or \">\".");
            return std::nullopt;
        }
        if (!modeFile.Keeps(name)) {
            Notice(L"The phone cannot store some characters of this name.");
            return std::nullopt;
        }
        return name;
    }

    void Delete() {
        ForgetInputPanel();
        SetBusy(true);
        if (AskConfirm(L"Are you sure to want to delete this mode ?", L"Yes", L"No") == 1) {
            // A refused deletion is not reported: the list shows what is on disk.
            if (int mode = SelectedMode())
                (void)DeleteMode(mode);
            FillList();
        }
        SetBusy(false);
    }

    // The mode is applied, then recorded as the current one, the user's choice; nothing is told
    // to other windows and the schedule stays as it is.
    void Apply() {
        SetBusy(true);
        // A mode the device refused has been reported; the dialog stays as it was.
        if (int mode = SelectedMode())
            (void)MakeModeCurrent({.mode = mode, .chosenBy = UserChoice::Manage},
                                  SwitchOrder::ApplyThenRecord, Refresh::Quiet);
        SetBusy(false);
    }

    void Rename() {
        SetBusy(true);
        if (const int mode = SelectedMode()) {
            SettingsFile modeFile;
            modeFile.Load(ModeFilePath(mode));
            if (std::optional<std::wstring> name = TypedName(modeFile)) {
                modeFile.Update(L"Mode Name", *name);
                // Nothing is reported: the list, filled from the files, shows the name they hold.
                (void)modeFile.Save();
                FillList();
            }
            modeFile.Release();
        }
        SetBusy(false);
    }

    // The new mode is a copy of the chosen one under the typed name, with the first number
    // that has no file: it never takes another mode's file, and with all seven numbers taken
    // nothing is made.
    void Add() {
        ForgetInputPanel();
        SetBusy(true);
        // The copy is written as its source is, so the source says which names it can hold.
        SettingsFile sourceFile;
        sourceFile.Load(ModeFilePath(SelectedMode()));
        const std::optional<std::wstring> name = TypedName(sourceFile);
        sourceFile.Release();
        if (name) {
            std::wstring question;
            {
                LanguageFile language;
                question = language.Translate(L"Create the new mode based on") + L" " +
                           EntryText(controls_[kModeList], SelectedEntry(controls_[kModeList])) +
                           L" ?";
            }
            if (AskConfirm(question, L"Yes", L"No") == 1) {
                const int source = SelectedMode();
                const int target = FirstFreeNumber();
                if (source && target &&
                    CopyFileW(ModeFilePath(source).c_str(), ModeFilePath(target).c_str(), TRUE)) {
                    // A copy that cannot take its name would be a second mode of the source's
                    // name: it goes again.
                    SettingsFile modeFile;
                    bool named = false;
                    if (modeFile.Load(ModeFilePath(target))) {
                        modeFile.Update(L"Mode Name", *name);
                        named = modeFile.Save();
                    }
                    modeFile.Release();
                    if (!named)
                        DeleteFileW(ModeFilePath(target).c_str());
                }
                FillList();
                SetText(controls_[kNameBox], L"");
            }
        }
        SetBusy(false);
    }

    static int FirstFreeNumber() {
        for (int n = 1; n <= kModeCount; ++n)
            if (GetFileAttributesW(ModeFilePath(n).c_str()) == INVALID_FILE_ATTRIBUTES)
                return n;
        return 0;
    }

    // Backup writes into the folder's MXBModes subfolder, while Restore reads from the folder
    // itself: restoring a backup means choosing that subfolder. Either ends with a notice of what
    // it copied. The folder must exist: a mistyped name makes no folder anywhere.
    void BackupOrRestore(bool backup) {
        const std::wstring folder = TextOf(controls_[kFolderBox]);
        if (folder.empty()) {
            AskConfirm(L"You must select a Backup/Restore folder", L"Yes", L"");
            return;
        }
        if (AskConfirm(backup ? L"Backup All Your Modes ?" : L"Restore All Your Modes ?", L"Yes",
                       L"No") == 1) {
            if (!IsFolder(folder)) {
                LanguageFile language;
                Notice(language.Translate(L"No such folder:") + L" " + folder);
            } else if (backup) {
                Backup(folder);
            } else {
                Restore(folder);
            }
        }
        FillList();
    }

    // Every mode file that loads and the global settings file, into F\MXBModes.
    static void Backup(const std::wstring& folder) {
        const std::wstring backupFolder = InFolder(folder, L"MXBModes");
        if (!CreateDirectoryW(backupFolder.c_str(), nullptr) && !IsFolder(backupFolder)) {
            LanguageFile language;
            Notice(language.Translate(L"The phone refused to make the folder:") + L" " +
                   backupFolder);
            return;
        }
        CopyReport report;
        for (int n = 1; n <= kModeCount; ++n)
            if (Loads(ModeFilePath(n)))
                Copy(ModeFilePath(n), InFolder(backupFolder, ModeFileName(n)), ModeFileName(n),
                     report);
        if (Loads(GlobalSettingsPath()))
            Copy(GlobalSettingsPath(), InFolder(backupFolder, kGlobalFileName), kGlobalFileName,
                 report);
        Notice(ReportText(report));
    }

    // The mode files and the global settings file found directly in F, each only when it is a
    // document of its kind; numbers F has no file for keep the program's mode.
    static void Restore(const std::wstring& folder) {
        CopyReport report;
        bool found = false;
        const auto restore = [&](const std::wstring& name, const std::wstring& to, bool fit) {
            found = true;
            if (fit)
                Copy(InFolder(folder, name), to, name, report);
            else
                report.damaged.push_back(name);
        };
        for (int n = 1; n <= kModeCount; ++n)
            if (const std::wstring from = InFolder(folder, ModeFileName(n)); Exists(from))
                restore(ModeFileName(n), ModeFilePath(n), IsModeFile(from));
        // After the mode files, so that the current mode it names is looked for among them.
        if (const std::wstring from = InFolder(folder, kGlobalFileName); Exists(from))
            restore(kGlobalFileName, GlobalSettingsPath(), IsGlobalSettingsFile(from));
        if (found) {
            Notice(ReportText(report));
            return;
        }
        LanguageFile language;
        // The folder a backup was made into, rather than its MXBModes subfolder.
        const bool backupInside = Exists(InFolder(InFolder(folder, L"MXBModes"), ModeFileName(1)));
        Notice(language.Translate(backupInside
                                      ? L"No mode file to restore here: choose its MXBModes folder."
                                      : L"No mode file to restore in this folder."));
    }

    ControlGroup controls_;
    int listed_ = 0;
};

}  // namespace

void OpenManageModesDialog() {
    ScreenDpi();
    ManageModesDialog dialog;
    dialog.Run();
}

}  // namespace ui
