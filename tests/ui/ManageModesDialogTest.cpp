// The manage dialog, opened from the tools window ("MXBTools Tools", "Manage") and driven as a
// person would through mxbdevice ui: the mode commands, backup and restore through the picker,
// and what bad folders, names and files do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "core/ModeFiles.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"

using namespace core;

namespace {

namespace fs = std::filesystem;
using uitest::Listing;

// Gives the file's raw text, so comparisons are byte for byte. A missing file becomes "<missing>",
// which lets a test check with the same comparison that a file is gone.
std::string ModeText(int mode) {
    return platform::ReadDeviceFile(ModeFilePath(mode)).value_or("<missing>");
}

// Every file of the program's MXBModes folder, by name.
std::map<std::string, std::string> ProgramModeFiles(const mxbtest::TempDevice& device) {
    // The snapshot is keyed by name and holds the contents, so comparing two of them finds a
    // changed, a missing and an added file alike.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(device.Host(ModesFolder())))
        files[entry.path().filename().string()] = mxbtest::ReadHostFile(entry.path());
    return files;
}

// Drives the program from outside. The tools window, the dialog, its boxes and the picker all
// carry the title "MXBTools", so a request by title reaches the topmost one and the number of such
// windows tells where the test is: 1 for tools, 2 with the dialog, 3 with a box or the picker
// above it.
class ManageModesDialogTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    uitest::ProgramRuns runs;
    long pid = 0;

    void SetUp() override { mxbtest::PrepareProgramFiles(); }

    std::string tools;  // the tools window's handle

    void OpenManage() {
        pid = runs.Start({L"Tools"});
        ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        // The handle is taken while the tools window is the only one of its title. Later the title
        // leads to the dialog, and the handle is the way to the window behind it.
        tools = uitest::UiList("MXBTools").handle;
        Click("manage");
        ASSERT_TRUE(Windows(2));
    }

    // Polls until the count is reached and gives false if that does not happen in time. A window
    // opens and closes in another process, so a single look would race with it.
    static bool Windows(int count) {
        return mxbtest::WaitFor(
            [count] { return uitest::CountWindowsTitled(L"MXBTools") == count; });
    }

    // A request of mxbdevice ui, which must be granted.
    static void Do(const std::vector<std::string>& words) {
        // A refused request ends this helper with a failure, but the calling test goes on to its
        // next line.
        mxbtest::RunResult r = uitest::Ui(words);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    static void Click(const std::string& control) { Do({"click", "MXBTools", control}); }
    static void Type(const std::string& control, const std::string& text) {
        Do({"type", "MXBTools", control, text});
    }
    static void Select(const std::string& entry) { Do({"select", "MXBTools", "mode-list", entry}); }

    // The confirmation box the last command opened, answered; its message. It returns once the
    // command has ended: the dialog answers the next request only then.
    static std::string Answer(const std::string& button) {
        EXPECT_TRUE(Windows(3)) << "a confirmation box";
        // Read before the click, since the box is gone afterwards.
        const std::string message = uitest::UiList("MXBTools").Named("message").text;
        Click(button);
        EXPECT_TRUE(Windows(2));
        // The listing is thrown away. It is asked for because its reply has to wait for the
        // command to finish, so files read after this call are in their final state.
        uitest::UiList("MXBTools");
        return message;
    }

    // A backup or a restore: its question answered "Yes", then the notice it ends with
    // answered; the notice's message.
    static std::string Notice(const std::string& question) {
        // The question must be up before its text is read, or the listing would be that of the
        // dialog under it.
        EXPECT_TRUE(Windows(3)) << "the question";
        EXPECT_EQ(uitest::UiList("MXBTools").Named("message").text, question);
        Click("first");
        std::string message;
        // Until the notice is up, the topmost window is the question going or the dialog.
        EXPECT_TRUE(mxbtest::WaitFor([&] {
            const mxbtest::RunResult listed = uitest::Ui({"list", "MXBTools"});
            // A listing can fail while one box goes and the next one comes. That counts as not
            // yet, and the poll tries again.
            if (listed.exitCode != 0)
                return false;
            // The notice is recognised by a message that differs from the question. A notice with
            // the question's own text would not be found.
            for (const uitest::ListedControl& c : uitest::ParseListing(listed.out).controls)
                if (c.name == "message" && c.text != question) {
                    message = c.text;
                    return true;
                }
            return false;
        })) << "a notice after the question";
        EXPECT_EQ(Dialog().controls.size(), 2u) << "the message and a single button";
        Click("first");
        EXPECT_TRUE(Windows(2));
        uitest::UiList("MXBTools");
        return message;
    }

    static Listing Dialog() { return uitest::UiList("MXBTools"); }
    static std::vector<std::string> Names() { return Dialog().Named("mode-list").items; }

    // The lines of the program's run after seq.
    std::vector<platform::JournalLine> RunLines(std::int64_t since) const {
        std::vector<platform::JournalLine> lines;
        // The journal also holds lines of other processes, so lines are kept by the process id.
        // The id has to be set by a start of the program before this is called.
        for (platform::JournalLine& line : platform::ReadJournal(since))
            if (line.pid == pid)
                lines.push_back(std::move(line));
        return lines;
    }
    // Marks a place in the journal: the number is taken before an action, and the lines after it
    // are read later. An empty journal gives 0, from which everything is read.
    static std::int64_t LastSeq() {
        std::vector<platform::JournalLine> all = platform::ReadJournal(0);
        return all.empty() ? 0 : all.back().seq;
    }

    // The folders are expanded in the order given, so a parent must come before its child, as the
    // child has no entry in the tree until then. The tap chooses the folder and "select" closes
    // the picker.
    void ChooseFolderInPicker(const std::vector<std::string>& folders, const std::string& tap) {
        Click("browse");
        ASSERT_TRUE(Windows(3)) << "the picker";
        for (const std::string& folder : folders)
            Do({"tree", "MXBTools", "tree", "expand", folder});
        Do({"tree", "MXBTools", "tree", "tap", tap});
        Click("select");
        ASSERT_TRUE(Windows(2));
    }
};

// Checks the listing of an untouched dialog control by control, including their order, and how a
// language file changes the texts.
TEST_F(ManageModesDialogTest, ShowsItsLayoutWithTheModesAndTranslatedTexts) {
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(), "<Language>\r\n\t<Rename : Renommer>\r\n\t<abc : nope>\r\n"));
    OpenManage();
    const Listing dialog = Dialog();
    EXPECT_EQ(dialog.width, 240);
    EXPECT_EQ(dialog.height, 320);
    struct Row {
        const char* name;
        const char* kind;
        const char* text;
        int x, y, width;
    };
    // "Rename" is the one text here that the language file changes. The keyboard button keeps
    // "abc" although the file has an entry for it, so that button is not translated.
    const Row rows[] = {
        {"title", "label", "Manage Modes", 25, 13, 150},
        {"mode-list", "list", "Mute", 25, 35, 85},
        {"name-box", "edit", "", 130, 35, 85},
        {"rename", "button", "Renommer", 130, 85, 85},
        {"delete", "button", "Delete", 25, 60, 85},
        {"add", "button", "Add", 130, 60, 85},
        {"apply", "button", "Apply", 25, 85, 85},
        {"keyboard", "button", "abc", 185, 13, 30},
        {"upper-frame", "frame", "", 15, 0, 210},
        {"backup-title", "label", "Backup/Restore Modes", 25, 127, 140},
        {"folder-box", "edit", "", 25, 152, 190},
        {"browse", "button", "...", 185, 127, 30},
        {"backup", "button", "Backup", 25, 177, 85},
        {"restore", "button", "Restore", 115, 177, 100},
        {"lower-frame", "frame", "", 15, 113, 210},
        {"quit", "button", "Quit", 80, 215, 80},
    };
    // Stops here on a different count, because the loop indexes both sequences with the same
    // number.
    ASSERT_EQ(dialog.controls.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const uitest::ListedControl& c = dialog.controls[i];
        EXPECT_EQ(c.name, rows[i].name);
        EXPECT_EQ(c.kind, rows[i].kind);
        EXPECT_EQ(c.text, rows[i].text);
        EXPECT_EQ(c.x, rows[i].x);
        EXPECT_EQ(c.y, rows[i].y);
        EXPECT_EQ(c.width, rows[i].width);
    }
    EXPECT_EQ(dialog.Named("mode-list").items,
              (std::vector<std::string>{"Mute", "Quiet", "Normal", "Loud", "Soft"}));
    // The first mode is selected without a tap, which is why some tests below delete or add
    // without choosing an entry.
    EXPECT_EQ(dialog.Named("mode-list").selected, 0);
    // The tools window stays behind it, out of reach, its buttons disabled.
    const Listing behind = uitest::UiList(tools);
    EXPECT_TRUE(behind.covered);
    // The buttons are checked one by one through the window's handle, since its title now leads to
    // the dialog in front.
    for (const char* button : {"manage", "configure", "control", "quit"})
        EXPECT_FALSE(behind.Named(button).enabled) << button;
}

// One long session in which each command works on what the one before left. The expected names and
// file numbers carry over from step to step, so a step cannot be moved or taken out alone.
TEST_F(ManageModesDialogTest, RenameDeleteAddApplyBackUpAndRestoreFromTheToolsWindow) {
    mxbtest::SetGlobalValue(L"DefaultMode", L"2");
    // A window with the tray's title is put up so that a refresh message would have somewhere to
    // go. Without it the later check that none was sent would prove little.
    runs.StartHost(mxbtest::BuiltProgram("mxbdevice"), {"window", "MXBTray"});
    ASSERT_TRUE(mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBTray") == 1; }));
    OpenManage();

    // Rename: the chosen mode's file takes the typed name.
    Select("Quiet");
    Type("name-box", "Silent");
    Click("rename");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Silent", "Normal", "Loud", "Soft"}));
    // The file is read as well as the list, because the list alone could show the new name without
    // its being stored.
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(2), L"Mode Name"), L"Silent");
    EXPECT_EQ(Dialog().Named("name-box").text, "Silent") << "the name box keeps its text";

    // Delete mode 2 of 5: files 3 to 5 become 2 to 4.
    const std::string normal = ModeText(3), loud = ModeText(4), soft = ModeText(5);
    Select("Silent");
    Click("delete");
    EXPECT_EQ(Answer("Yes"), "Are you sure to want to delete this mode ?");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Normal", "Loud", "Soft"}));
    // The contents are compared with the texts read before the deletion: old 3 must be in file 2,
    // old 4 in file 3 and old 5 in file 4, unchanged, with file 5 gone.
    EXPECT_EQ(ModeText(2), normal);
    EXPECT_EQ(ModeText(3), loud);
    EXPECT_EQ(ModeText(4), soft);
    EXPECT_EQ(ModeText(5), "<missing>");
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"2")
        << "the mode that took the deleted one's number is current";

    // Add: a copy of Loud named Cinema, as mode 5.
    Select("Loud");
    Type("name-box", "Cinema");
    Click("add");
    EXPECT_EQ(Answer("Yes"), "Create the new mode based on Loud ?");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Normal", "Loud", "Soft", "Cinema"}));
    // Builds the expected file from Loud's text as it was, with the name exchanged; 18 is the
    // length of "<Mode Name : Loud>". Apart from its name the new file must match the original
    // byte for byte.
    std::string copy = loud;
    copy.replace(copy.find("<Mode Name : Loud>"), 18, "<Mode Name : Cinema>");
    EXPECT_EQ(ModeText(5), copy);
    EXPECT_EQ(Dialog().Named("name-box").text, "") << "emptied after an addition";

    // Apply: the device takes the mode and it becomes current; nothing is broadcast or
    // rescheduled.
    const std::int64_t beforeApply = LastSeq();
    Select("Cinema");
    Click("apply");
    ASSERT_TRUE(mxbtest::WaitFor([] { return mxbtest::GlobalValue(L"DefaultMode") == L"5"; }));
    // The flags gather over all journal lines of the run since the mark, so neither the order nor
    // the number of the operations matters, only whether each happened.
    bool registry = false, audio = false, told = false, scheduled = false;
    for (const platform::JournalLine& line : RunLines(beforeApply)) {
        registry |= line.operation == "RegSetValueExW";
        audio |= line.operation == "AudioUpdateFromRegistry";
        told |= line.arguments.find("0x628") != std::string::npos;
        scheduled |= line.operation == "CeRunAppAtTime";
    }
    EXPECT_TRUE(registry);
    EXPECT_TRUE(audio);
    EXPECT_FALSE(told) << "no refresh message to the tray";
    EXPECT_FALSE(scheduled);

    // Backup into a folder chosen in the picker.
    ChooseFolderInPicker({"\\", "\\My Documents"}, "\\My Documents");
    // The picker hands the path over in lower case, although the folder was tapped as "\My
    // Documents".
    EXPECT_EQ(Dialog().Named("folder-box").text, "\\my documents");
    Click("backup");
    EXPECT_EQ(Notice("Backup All Your Modes ?"), "Files copied: 6");
    const std::map<std::string, std::string> backedUp = ProgramModeFiles(device);
    // Five mode files and the global settings file, the same six that the notice counted.
    ASSERT_EQ(backedUp.size(), 6u);
    for (const auto& [name, text] : backedUp)
        EXPECT_TRUE(mxbtest::ReadHostFile(device.Root() / "My Documents" / "MXBModes" / name) ==
                    text)
            << name;

    // A changed set of modes, then the restore from the backup's MXBModes folder.
    mxbtest::SetModeValue(1, L"Mode Name", L"Changed");
    // Together with the changed name of mode 1 and the other current mode, this gives the restore
    // a value to put back, a file to make again and a setting to return.
    uitest::DeleteModeFile(5);
    mxbtest::SetGlobalValue(L"DefaultMode", L"1");
    // Restore is given the MXBModes folder itself, while the backup was given the folder above it.
    // The lower-case spelling has to find it all the same.
    Type("folder-box", "\\my documents\\mxbmodes");
    Click("restore");
    EXPECT_EQ(Notice("Restore All Your Modes ?"), "Files copied: 6");
    // Compares complete contents, so the deleted mode 5, the name of mode 1 and the current mode
    // must all be back.
    EXPECT_TRUE(ProgramModeFiles(device) == backedUp) << "every file as it was backed up";
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Normal", "Loud", "Soft", "Cinema"}));

    // Back in the tools window, its buttons work again.
    Click("quit");
    ASSERT_TRUE(Windows(1));
    // The dialog has closed, so the title leads to the tools window again.
    for (const uitest::ListedControl& c : Dialog().controls) {
        if (c.kind == "button") {
            EXPECT_TRUE(c.enabled) << c.text;
        }
    }
}

// Deleting a mode renumbers the ones after it, and two things refer to modes by number: the
// current mode in the global file and the rules in mode 1's file. Both must follow their mode to
// its new number, and the mode applied at closing shows that the number is really used.
TEST_F(ManageModesDialogTest, DeletingAModeKeepsTheCurrentModeAndEveryRuleOnTheirModes) {
    struct Case {
        const char* name;
        const wchar_t* current;
        const char* deleted;
        const wchar_t* currentAfter;
        const char* applied;   // the mode applied when the tools window closes
        const wchar_t* rules;  // mode 1's "Calendar Rule" afterwards
    };
    // The first field of a rule is its mode. Without mode 2, "2:7:X/5:4:Y/3::Z/1:Meeting/" loses
    // its first rule, 5 becomes 4, 3 becomes 2 and 1 stays: "4:4:Y/2::Z/1:Meeting/". A current
    // mode 3 becomes 2. If the current mode 3 itself goes, the number stays and now means the
    // former mode 4, "Loud".
    const Case cases[] = {
        {"a mode before the current one", L"3", "Quiet", L"2", "Normal", L"4:4:Y/2::Z/1:Meeting/"},
        {"the last mode current", L"5", "Quiet", L"4", "Soft", L"4:4:Y/2::Z/1:Meeting/"},
        {"the current mode itself", L"3", "Normal", L"3", "Loud", L"2:7:X/4:4:Y/1:Meeting/"},
        {"a mode after the current one", L"2", "Loud", L"2", "Quiet",
         L"2:7:X/4:4:Y/3::Z/1:Meeting/"},
    };
    // Each mode plays a sound of its own name when it is applied.
    for (int mode = 1; mode <= 5; ++mode) {
        // The name is read from the file, so the sound files match whatever names the prepared
        // modes have.
        const std::string name =
            platform::ToUtf8(mxbtest::FileValue(ModeFilePath(mode), L"Mode Name"));
        mxbtest::WriteHostFile(device.Root() / "My Documents" / (name + ".wav"),
                               mxbtest::ReadHostFile(mxbtest::TestData("media/punch.wav")));
        mxbtest::SetModeValue(mode, L"EnableProgramRun", L"1");
        // The path contains the mode's name, which is how the line of the played sound later tells
        // which mode was applied.
        mxbtest::SetModeValue(mode, L"ModeSound",
                              platform::FromUtf8("\\My Documents\\" + name + ".wav"));
    }
    // The rules name modes 2, 5, 3 and 1, out of order, so that a case can have rules before, at
    // and after the deleted number.
    mxbtest::SetModeValue(1, L"Calendar Rule", L"2:7:X/5:4:Y/3::Z/1:Meeting/");
    // Taken after the sounds and the rules are set, so that writing it back gives each case the
    // same prepared modes.
    const std::map<std::string, std::string> modes = ProgramModeFiles(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A deletion in the case before left four files with moved contents. Writing the snapshot
        // back also brings file 5 into being again.
        for (const auto& [name, text] : modes)
            mxbtest::WriteHostFile(device.Host(ModesFolder()) / name, text);
        mxbtest::SetGlobalValue(L"DefaultMode", c.current);
        pid = runs.Start({L"Tools"});
        ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        Click("manage");
        ASSERT_TRUE(Windows(2));
        Select(c.deleted);
        Click("delete");
        EXPECT_EQ(Answer("Yes"), "Are you sure to want to delete this mode ?");
        EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), c.currentAfter);
        EXPECT_EQ(mxbtest::FileValue(ModeFilePath(1), L"Calendar Rule"), c.rules);

        // The mark is set after the deletion, so that the sounds counted are those of the closing.
        const std::int64_t since = LastSeq();
        // The first "quit" closes the dialog and the second, once one window is left, the tools
        // window. The process has to end before the journal is read, or the sound might still be
        // missing.
        Click("quit");
        ASSERT_TRUE(Windows(1));
        Click("quit");
        ASSERT_TRUE(runs.WaitForEnd(pid));
        std::vector<std::string> played;
        for (const platform::JournalLine& line : platform::ReadJournal(since))
            if (line.pid == pid && line.operation == "PlaySoundW")
                played.push_back(line.arguments);
        // Exactly one sound: a mode applied twice, or a second mode applied as well, would fail
        // here before the name is looked at.
        ASSERT_EQ(played.size(), 1u);
        EXPECT_NE(played[0].find(std::string(c.applied) + ".wav"), std::string::npos) << played[0];
    }
}

// Starts with three modes, one more than the smallest number that may remain, and watches the
// dialog while its question is open and after the deletion.
TEST_F(ManageModesDialogTest, DeleteNeedsMoreThanTwoModesAndIsBusyWhileItAsks) {
    // Taking away modes 4 and 5 leaves 1 to 3 without a gap, so opening the dialog has no numbers
    // to close up.
    uitest::DeleteModeFile(4);
    uitest::DeleteModeFile(5);
    OpenManage();
    EXPECT_TRUE(Dialog().Named("delete").enabled) << "three modes";

    // The handle is kept because the title will lead to the question once that is open.
    const std::string dialog = Dialog().handle;
    Click("delete");
    ASSERT_TRUE(Windows(3));
    // The dialog under the question: its mode commands are disabled, the rest are not.
    const Listing under = uitest::UiList(dialog);
    EXPECT_TRUE(under.covered);
    for (const char* busy : {"mode-list", "apply", "rename", "add", "delete", "quit"})
        EXPECT_FALSE(under.Named(busy).enabled) << busy;
    // These controls stay enabled but still cannot be reached, since the question covers the
    // dialog; the refused click on "keyboard" shows the difference.
    for (const char* free : {"name-box", "keyboard", "folder-box", "browse", "backup", "restore"})
        EXPECT_TRUE(under.Named(free).enabled) << free;
    EXPECT_EQ(uitest::Ui({"click", dialog, "keyboard"}).exitCode, 1) << "covered by the question";
    Answer("Yes");
    // Nothing was selected by the test, so the mode deleted was the first one, "Mute".
    EXPECT_EQ(Names(), (std::vector<std::string>{"Quiet", "Normal"}));
    EXPECT_FALSE(Dialog().Named("delete").enabled) << "at least two modes remain";
}

TEST_F(ManageModesDialogTest, TheKeyboardButtonShowsAndHidesTheInputPanel) {
    // The mark is set before the dialog opens, because opening it already causes the first of the
    // three calls.
    const std::int64_t since = LastSeq();
    OpenManage();
    Click("keyboard");
    Click("keyboard");
    // Waits for the dialog to answer, so that the second click has been handled before the journal
    // is read.
    Dialog();
    std::vector<std::string> panel;
    for (const platform::JournalLine& line : RunLines(since))
        if (line.operation == "SipShowIM")
            panel.push_back(line.arguments);
    EXPECT_EQ(panel, (std::vector<std::string>{"SIPF_OFF", "SIPF_ON", "SIPF_OFF"}))
        << "hidden when the dialog opens, then shown and hidden again";
}

// Tries each name with Rename and, if it was refused, with Add. A stored name must come back
// unchanged from the file and the list; a refused one must leave the files as they were.
TEST_F(ManageModesDialogTest, ANameIsTakenWholeUnlessTheModeFileCannotHoldIt) {
    const std::string angles = "A mode name cannot contain \"<\" or \">\".";
    const std::string codePage = "The phone cannot store some characters of this name.";
    struct Case {
        const char* name;
        std::string typed;
        std::string notice;  // empty: stored, or for an empty box refused without a word
    };
    // 60 characters, so that a name cut to the 49 of a buffer would be noticed.
    const std::string longName(60, 'n');
    // The names are given as UTF-8 bytes. The accented letter and the euro sign take several bytes
    // each but have a place in the code page; the emoji and the letters of another script do not.
    const Case cases[] = {
        {"a percent sign is a character like any other", "100% Quiet", ""},
        {"longer than the 49 characters of the name box's buffer", longName, ""},
        {"letters of the code page", "R\xC3\xA9union \xE2\x82\xAC", ""},
        {"a \"<\" would start a key line of its own", "Quiet <EnableVolume : 0", angles},
        {"a \">\" would end the value", "Quiet>Loud", angles},
        {"an emoji the code page lacks", "Quiet \xF0\x9F\x98\x80", codePage},
        {"letters of another script", "\xE9\x9D\x99\xE3\x81\x8B", codePage},
        {"an empty box", "", ""},
    };
    OpenManage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, as a name stored by an earlier case has changed the file.
        const std::string before = ModeText(2);
        // An empty notice alone does not mean stored, because the empty box is refused silently;
        // the typed text decides between the two.
        const bool stored = c.notice.empty() && !c.typed.empty();
        // Entries count from 0, so "#1" is the second one, mode 2. The number is used because the
        // entry's name changes from case to case.
        Select("#1");
        Type("name-box", c.typed);
        Click("rename");
        if (!c.notice.empty()) {
            EXPECT_EQ(Answer("OK"), c.notice);
        }
        // Asked for its reply and not its contents: once the dialog answers, the rename has ended
        // and the file can be read.
        Dialog();
        if (stored) {
            EXPECT_EQ(platform::ToUtf8(mxbtest::FileValue(ModeFilePath(2), L"Mode Name")), c.typed);
            EXPECT_EQ(Names()[1], c.typed);
            // A stored name leaves nothing to refuse, and trying Add with it would open the
            // question and make a new mode.
            continue;
        }
        EXPECT_EQ(ModeText(2), before);
        // Add refuses the same names before it asks anything.
        Click("add");
        if (!c.notice.empty()) {
            EXPECT_EQ(Answer("OK"), c.notice) << "the notice, and no question";
        }
        Dialog();
        // Two windows mean that no question was left open behind the notice.
        EXPECT_EQ(uitest::CountWindowsTitled(L"MXBTools"), 2);
        EXPECT_EQ(ModeText(6), "<missing>");
    }
}

TEST_F(ManageModesDialogTest, WithSevenModesAddAsksButTakesNoOtherModesFile) {
    // Copies of mode 1 take the numbers 6 and 7, so that no number up to the last is free. The
    // final FALSE lets CopyFileW replace an existing file.
    for (int mode = 6; mode <= 7; ++mode)
        ASSERT_TRUE(CopyFileW(ModeFilePath(1).c_str(), ModeFilePath(mode).c_str(), FALSE));
    const std::map<std::string, std::string> before = ProgramModeFiles(device);
    OpenManage();
    Type("name-box", "Eighth");
    Click("add");
    EXPECT_EQ(Answer("Yes"), "Create the new mode based on Mute ?");
    // The snapshots compare seven modes and the global file, so neither an eighth file nor one
    // written over is accepted after the "Yes".
    EXPECT_TRUE(ProgramModeFiles(device) == before);
    EXPECT_EQ(Dialog().Named("name-box").text, "") << "emptied all the same";
}

TEST_F(ManageModesDialogTest, AddTakesTheFirstFreeNumberAndEntriesKeepTheirModesNumbers) {
    // Mode 2 has lost its name: it is not listed, and the entries after it still name their own
    // files. Mode 4 goes missing while the dialog is open (a gap at its start would be closed):
    // the new mode takes its number.
    mxbtest::SetModeValue(2, L"Mode Name", L"");
    const std::string soft = ModeText(5);
    OpenManage();
    // Four entries for five files. "Soft" is at position 3 of the list, counted from 0, but is
    // mode 5, so a position cannot be turned into a number by adding 1.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Normal", "Loud", "Soft"}));
    uitest::DeleteModeFile(4);
    Select("Soft");
    Type("name-box", "Late");
    Click("add");
    EXPECT_EQ(Answer("Yes"), "Create the new mode based on Soft ?");
    // The expected file is Soft's text with the new name. "<Mode Name : Soft>" is 18 characters
    // long, the length replaced here.
    std::string copy = soft;
    copy.replace(copy.find("<Mode Name : Soft>"), 18, "<Mode Name : Late>");
    EXPECT_EQ(ModeText(4), copy);
    EXPECT_EQ(ModeText(5), soft);
    // The new mode is listed by its number 4, between "Normal" with 3 and "Soft" with 5, and not
    // at the end. "Loud" is gone with its file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Normal", "Late", "Soft"}));

    Select("Soft");
    Click("apply");
    // The setting is read after this reply, when Apply has finished.
    Dialog();
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"5") << "Soft's own number";
}

// Goes through folders that cannot take a backup and through odd spellings of folders that can.
// After each one the program's files must be as they were, and nothing may turn up in a place that
// the case does not name.
TEST_F(ManageModesDialogTest, BadBackupFoldersCopyNothingAndLoseNothing) {
    // The backslash and 148 letters make the 149 characters.
    const std::string long149 = "\\" + std::string(148, 'b');
    struct Case {
        const char* name;
        std::string folder;
        std::function<void(const mxbtest::TempDevice&)> prepare;
        fs::path lands;  // the host folder that receives the backup; empty: none anywhere
        std::string notice;
    };
    // A folder of the host, outside the device's tree. It is removed first, because one left from
    // an earlier run would look like something the backup had made.
    const fs::path outside = fs::temp_directory_path() / "mxb-manage-outside";
    fs::remove_all(outside);
    // In the case with the old MXBMode3.txt the phone refuses one file of six, so the notice
    // counts 5 and names the sixth. The long name loses its first character when it becomes a host
    // folder, since that is the device's leading backslash.
    const Case cases[] = {
        {"a folder that does not exist", "\\Nowhere", nullptr, {}, "No such folder: \\Nowhere"},
        {"a subfolder that does not exist",
         "\\My Documents\\bk",
         nullptr,
         {},
         "No such folder: \\My Documents\\bk"},
        {"a file",
         "\\My Documents\\notes.txt",
         [](const mxbtest::TempDevice& d) {
             mxbtest::WriteHostFile(d.Root() / "My Documents" / "notes.txt", "notes");
         },
         {},
         "No such folder: \\My Documents\\notes.txt"},
        {"a read-only folder",
         "\\Locked",
         [](const mxbtest::TempDevice& d) {
             fs::create_directories(d.Root() / "Locked");
             chmod((d.Root() / "Locked").c_str(), 0555);
         },
         {},
         "The phone refused to make the folder: \\Locked\\MXBModes"},
        {"a backup file the phone refuses to replace",
         "\\Kept",
         [](const mxbtest::TempDevice& d) {
             mxbtest::WriteHostFile(d.Root() / "Kept" / "MXBModes" / "MXBMode3.txt", "old");
             chmod((d.Root() / "Kept" / "MXBModes" / "MXBMode3.txt").c_str(), 0444);
         },
         {},
         "Files copied: 5\nRefused by the phone: MXBMode3.txt"},
        {"above the device's root", "\\..\\outside", nullptr, {}, "No such folder: \\..\\outside"},
        {"a drive of another machine", "C:\\Backup", nullptr, {}, "No such folder: C:\\Backup"},
        {"a host path", outside.string(), nullptr, {}, "No such folder: " + outside.string()},
        {"a name of 149 characters", long149,
         [long149](const mxbtest::TempDevice& d) {
             fs::create_directories(d.Root() / long149.substr(1));
         },
         fs::path(long149.substr(1)) / "MXBModes", "Files copied: 6"},
        {"the root, joined without an empty component", "\\", nullptr, "MXBModes",
         "Files copied: 6"},
        {"a folder typed with its final backslash", "\\My Documents\\", nullptr,
         fs::path("My Documents") / "MXBModes", "Files copied: 6"},
    };
    OpenManage();
    // One snapshot serves the whole loop, as no case may change the program's files.
    const std::map<std::string, std::string> program = ProgramModeFiles(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What a case prepares stays for those after it, which is why the checks for "Kept" and
        // "notes.txt" below first ask whether the folder or file exists.
        if (c.prepare)
            c.prepare(device);
        Type("folder-box", c.folder);
        Click("backup");
        EXPECT_EQ(Notice("Backup All Your Modes ?"), c.notice);
        EXPECT_TRUE(ProgramModeFiles(device) == program) << "the program's files are untouched";
        EXPECT_EQ(Names().size(), 5u);
        // A backup that has a place to land must be complete there. It is then removed, so that a
        // later case cannot find files it did not write.
        if (!c.lands.empty()) {
            for (const auto& [name, text] : program)
                EXPECT_TRUE(mxbtest::ReadHostFile(device.Root() / c.lands / name) == text) << name;
            fs::remove_all(device.Root() / c.lands);
        }
        // From here on the same places are checked in each round, whichever case is running, so
        // that a backup that ended up elsewhere is noticed.
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(device.Root() / "Nowhere"));
        EXPECT_FALSE(fs::exists(device.Root() / "My Documents" / "bk")) << "no folder is made";
        // Before the case that makes "Kept" the read must give an empty text. From then on the
        // file must still hold "old", also after the refused replacement.
        EXPECT_EQ(mxbtest::ReadHostFile(device.Root() / "Kept" / "MXBModes" / "MXBMode3.txt"),
                  fs::exists(device.Root() / "Kept") ? "old" : "");
        EXPECT_FALSE(fs::exists(device.Folder() / "outside"));
        EXPECT_FALSE(fs::exists(device.Root() / "Locked" / "MXBModes"));
        EXPECT_EQ(mxbtest::ReadHostFile(device.Root() / "My Documents" / "notes.txt"),
                  fs::exists(device.Root() / "My Documents" / "notes.txt") ? "notes" : "");
    }

    // Nothing typed: a notice with one button, and no question.
    Type("folder-box", "");
    Click("backup");
    EXPECT_TRUE(Windows(3));
    const Listing notice = uitest::UiList("MXBTools");
    EXPECT_EQ(notice.Named("message").text, "You must select a Backup/Restore folder");
    // Two controls, the message and one button, show that this is a notice and not a question with
    // two answers.
    EXPECT_EQ(notice.controls.size(), 2u) << "the message and a single button";
    EXPECT_EQ(notice.Named("first").x, 90);
    Click("first");
    EXPECT_TRUE(Windows(2));
}

// Names the program's own folder once for each command and checks that its files were not even
// touched.
TEST_F(ManageModesDialogTest, TheProgramsOwnFolderCopiesNothingOntoItself) {
    struct stat before;
    // Equal contents would not show that a file was copied onto itself, so the inode and the
    // change time of mode 1's file are kept for comparison.
    ASSERT_EQ(stat(device.Host(ModeFilePath(1)).c_str(), &before), 0);
    const std::map<std::string, std::string> program = ProgramModeFiles(device);
    OpenManage();
    struct Case {
        const char* button;
        const char* folder;
    };
    // Backup writes into F\MXBModes, Restore reads F: either way F's files are the program's.
    const Case cases[] = {{"backup", "\\Program Files\\MXBTools"},
                          {"restore", "\\PROGRAM FILES\\mxbtools\\mxbmodes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The restore folder is spelled in mixed case, so the program has to recognise its own
        // folder regardless of case.
        Type("folder-box", c.folder);
        Click(c.button);
        // One side is made a std::string because comparing two char pointers would compare
        // addresses and not the words.
        EXPECT_EQ(Notice(c.button == std::string("backup") ? "Backup All Your Modes ?"
                                                           : "Restore All Your Modes ?"),
                  "These are the program's own files: nothing to copy.");
        EXPECT_TRUE(ProgramModeFiles(device) == program);
        struct stat after;
        ASSERT_EQ(stat(device.Host(ModeFilePath(1)).c_str(), &after), 0);
        // A file replaced by a renamed copy would have another inode; one written in place would
        // keep it but have a new time. The two checks together cover both ways.
        EXPECT_EQ(after.st_ino, before.st_ino) << "not even rewritten";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// The backup holds one file of each sort: empty, binary, without a name, good, good but refused by
// the device, and the global file. The notice has to account for all six.
TEST_F(ManageModesDialogTest, RestoreTakesOnlyNamedModesAndARefusedCopyLeavesTheFileWhole) {
    const fs::path backup = device.Root() / "Backup";
    fs::create_directories(backup);
    // Loud's text under another name is a valid mode that differs from modes 4 and 5, so a
    // replaced file can be told from a kept one.
    std::string restored = ModeText(4);
    restored.replace(restored.find("<Mode Name : Loud>"), 18, "<Mode Name : Restored>");
    mxbtest::WriteHostFile(backup / "MXBMode1.txt", "");
    mxbtest::WriteHostFile(backup / "MXBMode2.txt", std::string("\x7f\x45\x4c\x46\x02\x01\x01", 7));
    mxbtest::WriteHostFile(backup / "MXBMode3.txt",
                           "<Mode>\r\n\t<System Volume : 1>\r\n<\\Mode>\r\n");
    mxbtest::WriteHostFile(backup / "MXBMode4.txt", restored);
    mxbtest::WriteHostFile(backup / "MXBMode5.txt", restored);
    // Mode 4 is set so that the backup's global file names it, and mode 1 is set again afterwards.
    // Finding 4 at the end then proves that the file was restored.
    mxbtest::SetGlobalValue(L"DefaultMode", L"4");
    mxbtest::WriteHostFile(backup / "MXBPhone.txt", uitest::GlobalFileText());
    mxbtest::SetGlobalValue(L"DefaultMode", L"1");
    // The device refuses to replace mode 5: the copy must not leave a part of it.
    chmod(device.Host(ModeFilePath(5)).c_str(), 0444);
    // The texts that must survive are read before the dialog opens.
    const std::string mute = ModeText(1), quiet = ModeText(2), normal = ModeText(3),
                      soft = ModeText(5);

    OpenManage();
    Type("folder-box", "\\backup");
    Click("restore");
    // The two copied files are mode 4 and the global file; the refused mode 5 and the three
    // damaged ones are named and not counted.
    EXPECT_EQ(Notice("Restore All Your Modes ?"),
              "Files copied: 2\nRefused by the phone: MXBMode5.txt\n"
              "Damaged files left out: MXBMode1.txt, MXBMode2.txt, MXBMode3.txt");
    EXPECT_EQ(ModeText(1), mute) << "an empty file is no mode";
    EXPECT_EQ(ModeText(2), quiet) << "a binary file is no mode";
    EXPECT_EQ(ModeText(3), normal) << "a file without a name is no mode the list could show";
    EXPECT_EQ(ModeText(4), restored);
    // The refused file must hold its old text completely, neither the new one nor a part of it.
    EXPECT_EQ(ModeText(5), soft) << "refused, and whole";
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"4");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Quiet", "Normal", "Restored", "Soft"}));
    // rfind with position 0 looks at the start of the name alone, so a mode file that had ".~"
    // further on would not count.
    for (const auto& entry : fs::directory_iterator(device.Host(ModesFolder())))
        EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos)
            << "no half-written file is left: " << entry.path();
}

// The global file of a backup is taken when it names a current mode that has a file. Otherwise the
// phone keeps its own, while the mode file beside it is restored in either case.
TEST_F(ManageModesDialogTest, RestoreLeavesOutAGlobalFileThatNamesNoCurrentMode) {
    const fs::path backup = device.Root() / "Backup";
    const std::string good = uitest::GlobalFileText();
    struct Case {
        const char* name;
        std::string phone;
        std::string notice;
    };
    // Relies on the prepared global file naming mode 3. Were that line missing, find would give
    // npos and replace would throw. The replaced text is 17 characters long.
    std::string otherMode = good;
    otherMode.replace(otherMode.find("<DefaultMode : 3>"), 17, "<DefaultMode : 4>");
    // The length 12 is given because the binary text has a zero byte inside, at which a plain
    // literal would end. Of the two wrong numbers, 9 belongs to no mode and 7 is a mode number
    // without a file here. The good file comes last, since it changes the global file for whatever
    // follows.
    const Case cases[] = {
        {"binary junk", std::string("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff<>:", 12),
         "Files copied: 1\nDamaged files left out: MXBPhone.txt"},
        {"a mode file in its place", ModeText(2),
         "Files copied: 1\nDamaged files left out: MXBPhone.txt"},
        {"a current mode that is no mode's number", "<Moxabell>\r\n\t<DefaultMode : 9>\r\n",
         "Files copied: 1\nDamaged files left out: MXBPhone.txt"},
        {"a current mode the phone has no file for", "<Moxabell>\r\n\t<DefaultMode : 7>\r\n",
         "Files copied: 1\nDamaged files left out: MXBPhone.txt"},
        {"a global settings file", otherMode, "Files copied: 2"},
    };
    OpenManage();
    Type("folder-box", "\\backup");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid mode file goes with each global file, so there is something to copy and the
        // count of 1 shows that the rest of the restore went through.
        mxbtest::WriteHostFile(backup / "MXBMode2.txt", ModeText(2));
        mxbtest::WriteHostFile(backup / "MXBPhone.txt", c.phone);
        const std::string before = mxbtest::ReadHostFile(device.Host(GlobalSettingsPath()));
        Click("restore");
        EXPECT_EQ(Notice("Restore All Your Modes ?"), c.notice);
        const std::string after = mxbtest::ReadHostFile(device.Host(GlobalSettingsPath()));
        // The notice of the case decides what is expected: with two files copied the global file
        // must equal the backup's, otherwise it must be as it was before the click.
        EXPECT_EQ(after, c.notice == "Files copied: 2" ? c.phone : before);
    }
    // The mode named by the one good file, read through the settings as well as from the raw text.
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"4");
}

// Three reasons for an empty result, each with its own notice, so that choosing the folder above
// MXBModes can be told from choosing a wrong one.
TEST_F(ManageModesDialogTest, ARestoreThatFindsNothingSaysWhy) {
    fs::create_directories(device.Root() / "Empty");
    struct Case {
        const char* name;
        const char* folder;
        std::string notice;
    };
    const Case cases[] = {
        {"no such folder", "\\Nowhere", "No such folder: \\Nowhere"},
        {"a folder without mode files", "\\Empty", "No mode file to restore in this folder."},
        {"the folder a backup was made into", "\\My Documents",
         "No mode file to restore here: choose its MXBModes folder."},
    };
    OpenManage();
    Type("folder-box", "\\My Documents");
    Click("backup");
    // The backup puts an MXBModes folder into "\My Documents", which the last case needs: that
    // folder has no mode files itself, but the one inside it has.
    ASSERT_EQ(Notice("Backup All Your Modes ?"), "Files copied: 6");
    const std::map<std::string, std::string> program = ProgramModeFiles(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type("folder-box", c.folder);
        Click("restore");
        EXPECT_EQ(Notice("Restore All Your Modes ?"), c.notice);
        // A restore that finds nothing must also remove nothing.
        EXPECT_TRUE(ProgramModeFiles(device) == program);
    }
}

// A Delete killed between two of its renames leaves a gap in the numbering (mode 3's file gone,
// Loud and Soft not yet moved down): the next start of Tools closes it, and so does the next
// start of Manage, the current mode following its file.
TEST_F(ManageModesDialogTest, AGapAKilledDeleteLeftIsClosedAtTheNextStartOfToolsOrManage) {
    struct Case {
        const char* start;
        bool manage;  // the gap is made while Tools is open, and Manage starts after it
    };
    // For "Tools" the file is removed before the program starts. For "Manage" it goes while the
    // tools window is open, after that window's own start has dealt with the numbering, so the
    // dialog has to close the gap itself.
    const Case cases[] = {{"Tools", false}, {"Manage", true}};
    const std::map<std::string, std::string> modes = ProgramModeFiles(device);
    // Read while the files still have their first numbers; they are compared with files 3 and 4
    // after the gap is closed.
    const std::string loud = ModeText(4), soft = ModeText(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The case before moved the files, so each case begins with the full set again, mode 5
        // included.
        for (const auto& [name, text] : modes)
            mxbtest::WriteHostFile(device.Host(ModesFolder()) / name, text);
        // The current mode is 4, "Loud", which lies after the gap. When its file becomes number 3
        // the setting must change with it.
        mxbtest::SetGlobalValue(L"DefaultMode", L"4");
        if (!c.manage)
            fs::remove(device.Host(ModeFilePath(3)));
        pid = runs.Start({L"Tools"});
        ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        // The window's answer shows that it is up and running, so its work at the start is over
        // before a file is read or removed.
        uitest::UiList("MXBTools");
        if (c.manage) {
            fs::remove(device.Host(ModeFilePath(3)));
            Click("manage");
            ASSERT_TRUE(Windows(2));
            // Four names without "Normal" show that the list was filled from the closed numbering.
            EXPECT_EQ(Names(), (std::vector<std::string>{"Mute", "Quiet", "Loud", "Soft"}));
            Click("quit");
            ASSERT_TRUE(Windows(1));
        }
        // With mode 3 gone, old file 4 becomes 3 and old file 5 becomes 4, which leaves no file 5.
        // Both ways of starting must end in this same state.
        EXPECT_EQ(ModeText(3), loud);
        EXPECT_EQ(ModeText(4), soft);
        EXPECT_EQ(ModeText(5), "<missing>");
        EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"3") << "Loud is still current";
        Click("quit");
        // The program must have ended before the next case writes the mode files again under it.
        ASSERT_TRUE(runs.WaitForEnd(pid));
    }
}

}  // namespace
