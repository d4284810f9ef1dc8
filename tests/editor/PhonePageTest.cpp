// The Phone page: the ring mode table, the ring tones of the ring folder, auto pick-up and the
// SIM code, from what the mode file holds and from what the user does; stored values that no
// entry stands for; and a SIM code that never shows or lands anywhere in clear.
#include <QString>
#include <filesystem>

#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "core/SimCode.h"
#include "editor/RingModeTable.h"
#include "editor/RingToneFolder.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/storage/Journal.h"
#include "support/InProcess.h"
#include "support/ProgramFiles.h"
#include "ui/PanelWindow.h"

using namespace core;

namespace {

namespace fs = std::filesystem;
using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;

// The list shows the folder in lower case and each file name in its own case. Tests compare the
// whole vector, so both the spelling and the order count.
const std::vector<std::string> kStandardTones = {"\\windows\\rings\\Chime Ring.wav",
                                                 "\\windows\\rings\\Classic Ring.wav",
                                                 "\\windows\\rings\\Digital Ring.wav"};

// The ring sound category's "Directory": a text, a number, or none.
void SetRingDirectory(const wchar_t* text, bool asNumber = false) {
    // RegOpenKeyExW opens a key but does not create one, so the category's key has to exist
    // already. A failed ASSERT leaves only this helper: the test that called it runs on with the
    // value unchanged.
    platform::UniqueKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\ControlPanel\\SoundCategories\\Ring", 0,
                            KEY_SET_VALUE, key.Put()),
              ERROR_SUCCESS);
    // The number wins over a text, so a caller passes nullptr beside it. With nullptr alone the
    // value is deleted, which is the "none" case.
    if (asNumber) {
        const DWORD number = 5;
        RegSetValueExW(key.Get(), L"Directory", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else if (text) {
        const std::wstring value(text);
        // The size of a REG_SZ is in bytes and includes the final null: "\Nowhere\" has 9
        // characters, so 10 times sizeof(wchar_t) is passed.
        RegSetValueExW(key.Get(), L"Directory", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key.Get(), L"Directory");
    }
}

// TEST_F names the suite after its fixture class, so this empty class gives the Phone tests a
// suite of their own while EditorTest does the work.
class PhonePageTest : public EditorTest {};

TEST_F(PhonePageTest, ShowsItsListsTranslatedAndTheFirstRunModeAsItIsStored) {
    // The file has to be in place before the editor opens. Its <abc> entry is there as bait: the
    // keyboard button must keep "abc" although a translation for that word exists.
    ASSERT_TRUE(platform::WriteDeviceFile(LanguageFilePath(),
                                          "<Language>\r\n\t<Vibrate And Ring : Vibrer et sonner>"
                                          "\r\n\t<Sim Code : Code PIN>\r\n\t<abc : nope>\r\n"));
    // The whole text is kept, not just the phone values, so that the last check catches a write to
    // any part of the mode file while the page is merely shown.
    const std::string before = ModeText(3);
    const uitest::Listing page = OpenedOn("Phone");
    const uitest::ListedControl& ringMode = page.Named("ring-mode");
    // This is an ASSERT because items[0] and items[14] are read next, and a shorter list would be
    // read past its end. Labels without an entry in the language file, such as "Display", stay in
    // English.
    ASSERT_EQ(ringMode.items.size(), std::size(editor::kRingModeTable));
    EXPECT_EQ(ringMode.items[0], "Display");
    EXPECT_EQ(ringMode.items[14], "Continuous Ring");
    EXPECT_EQ(ringMode.text, "Vibrer et sonner") << "Normal's av0pw3r, translated";
    EXPECT_EQ(page.Named("sim-keyboard").text, "abc") << "never translated";
    EXPECT_EQ(page.Named("sim-code-box").text, "Code PIN");
    EXPECT_EQ(page.Named("auto-pick-up").text, "AutoPickUp after");
    EXPECT_EQ(page.Named("rings-label").text, "Rings");

    // "mystic " is no path: the first tone shows, the box checked, the file keeps the word.
    EXPECT_EQ(page.Named("ring-tone").items, kStandardTones);
    // Index 0 alone does not tell a match from the fallback; the check that the file still holds
    // "mystic " shows that the selection was not written back.
    EXPECT_EQ(page.Named("ring-tone").selected, 0);
    EXPECT_EQ(page.Named("ring-tone-box").checked, std::optional<bool>(true));
    EXPECT_EQ(ModeValue(3, L"Ring Tone"), L"mystic ");

    const std::vector<std::string> rings = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_EQ(page.Named("rings").items, rings);
    EXPECT_EQ(page.Named("auto-pick-up").checked, std::optional<bool>(false));
    EXPECT_TRUE(page.Named("rings").enabled) << "showing the page enables it, box or not";
    EXPECT_EQ(page.Named("sim-code-box").checked, std::optional<bool>(false));
    EXPECT_TRUE(page.Named("sim-code").password);
    EXPECT_FALSE(page.Named("sim-code").enabled);
    // Selecting a fallback tone and enabling controls must not count as edits, so the file has to
    // be the same to the byte.
    EXPECT_EQ(ModeText(3), before);
}

TEST_F(PhonePageTest, EachRingCodeShowsItsLabelAndAnUnknownOneShowsDisplay) {
    struct Case {
        std::wstring stored;
        int selected;
    };
    // The known codes come from the table itself, so a new row is tested without a change here.
    // The extra cases pin down the comparison: letter case is ignored, but length and blanks
    // count, and what does not match gets entry 0.
    std::vector<Case> cases;
    // Row i has to select list entry i. The table's order is therefore the order on the screen,
    // and moving a row moves its entry.
    for (std::size_t i = 0; i < std::size(editor::kRingModeTable); ++i)
        cases.push_back({editor::kRingModeTable[i].code, static_cast<int>(i)});
    // The 9 is this code's row in kRingModeTable, so it has to be changed by hand when rows before
    // it are added or removed.
    cases.push_back({L"AV0PW3R", 9});   // Vibrate And Ring in capitals
    cases.push_back({L"av0pw3", 0});    // unknown: a code cut short
    cases.push_back({L"av0pw3r ", 0});  // unknown: a trailing blank
    cases.push_back({L"", 0});
    const std::string normal = ModeText(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.stored));
        // Each round starts from the same original file, so nothing from the round before can
        // influence what the page shows.
        ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), normal));
        mxbtest::SetModeValue(3, L"Ring Mode", c.stored);
        const std::string before = ModeText(3);
        EXPECT_EQ(OpenedOn("Phone").Named("ring-mode").selected, c.selected);
        EXPECT_EQ(ModeText(3), before) << "stored as it was until the user picks a mode";
    }
}

TEST_F(PhonePageTest, ChoosingARingModeStoresItsCode) {
    std::vector<std::wstring> stored;
    // The whole table is walked in one editor session: one step opens the page, then each mode
    // takes three steps, to pick it, save it and read the file.
    std::vector<std::function<void(HWND)>> steps = {[](HWND w) {
        Do(w, {"select", "category-selector", "Phone"});
    }};
    for (const editor::RingMode& mode : editor::kRingModeTable) {
        // The label is captured by value because the steps run later, inside Edit, when the loop's
        // own variables are gone.
        steps.push_back([label = platform::ToUtf8(mode.label)](HWND w) {
            Do(w, {"select", "ring-mode", label});
        });
        steps.push_back([](HWND w) { Do(w, {"click", "save"}); });
        // The file is read in a step after the click on save. The vector is captured by reference
        // and is complete once Edit has returned.
        steps.push_back([&stored](HWND) { stored.push_back(ModeValue(3, L"Ring Mode")); });
    }
    steps.push_back([](HWND w) { Do(w, {"click", "quit"}); });
    Edit(steps);
    // The sizes are compared first, since the loop uses the same index for the recorded codes and
    // the table.
    ASSERT_EQ(stored.size(), std::size(editor::kRingModeTable));
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i], editor::kRingModeTable[i].code) << i;
}

TEST_F(PhonePageTest, AStoredToneSelectsTheFirstEntryAfterTheFirstThatBeginsWithIt) {
    // The stored text is matched as a beginning, ignoring letter case, and the search starts at
    // the second entry. "\windows\rings\" begins all three standard tones, yet the result is 1 and
    // not 0; the first entry is chosen when none of the later ones fits.
    struct Case {
        const char* name;
        const wchar_t* stored;
        int selected;
        bool checked;
    };
    const Case cases[] = {
        {"a whole path", L"\\windows\\rings\\Classic Ring.wav", 1, true},
        {"its beginning, in another letter case", L"\\WINDOWS\\RINGS\\DIG", 2, true},
        {"the first entry is found last", L"\\windows\\rings\\Chime Ring.wav", 0, true},
        {"a beginning of every entry: the second one", L"\\windows\\rings\\", 1, true},
        {"no entry begins so: the fallback", L"\\My Documents\\Gone.wav", 0, true},
        {"empty: no tone", L"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is not restored between rounds: each case overwrites the one value that
        // matters, and the last check of the round shows that opening the page left it alone.
        mxbtest::SetModeValue(3, L"Ring Tone", c.stored);
        const uitest::Listing page = OpenedOn("Phone");
        EXPECT_EQ(page.Named("ring-tone").selected, c.selected);
        EXPECT_EQ(page.Named("ring-tone-box").checked, std::optional<bool>(c.checked));
        EXPECT_TRUE(page.Named("ring-tone").enabled) << "showing the page enables the list";
        EXPECT_EQ(ModeValue(3, L"Ring Tone"), c.stored);
    }
}

TEST_F(PhonePageTest, TheToneListAndItsBoxStoreThePathOrNoTone) {
    // Three values are recorded: the path after a tone is picked, an empty text after the box is
    // unchecked, and the same path again once it is checked, which works only because the list
    // keeps its selection meanwhile.
    std::vector<std::wstring> stored;
    uitest::Listing unchecked;
    auto save = [&](HWND w) { Do(w, {"click", "save"}); };
    auto record = [&](HWND) { stored.push_back(ModeValue(3, L"Ring Tone")); };
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Phone"});
        },
        [](HWND w) {
            Do(w, {"select", "ring-tone", "\\windows\\rings\\Digital Ring.wav"});
        },
        save,
        record,
        [](HWND w) {
            Do(w, {"click", "ring-tone-box"});
        },
        save,
        [&](HWND w) {
            // The order matters here: the value saved by the step before is read and the page
            // listed while the box is still off, and only then is the box clicked again.
            record(w);
            unchecked = List(w);
            Do(w, {"click", "ring-tone-box"});
        },
        save,
        record,
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    EXPECT_EQ(stored, (std::vector<std::wstring>{L"\\windows\\rings\\Digital Ring.wav", L"",
                                                 L"\\windows\\rings\\Digital Ring.wav"}));
    EXPECT_FALSE(unchecked.Named("ring-tone").enabled);
    EXPECT_EQ(unchecked.Named("ring-tone").selected, 2) << "the list keeps its entry";
}

TEST_F(PhonePageTest, TheRingFolderComesFromTheRingCategorysDirectory) {
    // An empty optional stands for an absent registry value, which differs from an empty text. The
    // function under test takes the value as an argument, so these cases need no registry and no
    // open editor.
    struct Case {
        const char* name;
        std::optional<std::wstring> directory;
        std::wstring folder;
    };
    // The results fit a cut at the last backslash: "\My Documents\Tune.wav" gives "\my documents",
    // and "\Windows" gives the empty root. When the cut leaves the Windows folder, as for
    // "\Windows\Ring.wav", the answer is its rings folder instead, and an absent value gives that
    // folder too.
    const Case cases[] = {
        {"the standard device's", L"\\Windows\\Rings\\", L"\\windows\\rings"},
        {"another folder, lower-cased", L"\\My Documents\\My Ringtones\\",
         L"\\my documents\\my ringtones"},
        {"a file's path gives its folder", L"\\My Documents\\Tune.wav", L"\\my documents"},
        {"the Windows folder itself", L"\\WINDOWS\\", L"\\windows\\rings"},
        {"the Windows folder with a file name", L"\\Windows\\Ring.wav", L"\\windows\\rings"},
        {"a doubled final backslash", L"\\Windows\\\\", L"\\windows\\rings"},
        {"no backslash: the root", L"Windows", L""},
        {"only the root", L"\\Windows", L""},
        {"no value", std::nullopt, L"\\windows\\rings"},
        {"longer than the phone's 150 bytes, whole",
         L"\\" + std::wstring(200, L'R') + L"\\tone.wav", L"\\" + std::wstring(200, L'r')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editor::RingToneFolderOf(c.directory), c.folder);
    }
}

TEST_F(PhonePageTest, TheToneListOffersTheFoldersSoundsAndTheWindowsWmaTonesSorted) {
    const fs::path windows = device.Root() / "Windows";
    // Names that begin with "My" go below the device's root, the others below Windows. The endings
    // mix upper and lower case because the file type has to be recognised either way, and
    // "ignored.wav" checks that \windows itself adds only WMA files.
    for (const char* file : {"Tone.wma", "ignored.wav", "Rings/Alarm.WMA", "Rings/x.mp3",
                             "Rings/y.MID", "Rings/notes.txt", "My Documents/My Ringtones/b.mid"})
        mxbtest::WriteHostFile(
            std::string(file).rfind("My", 0) == 0 ? device.Root() / file : windows / file, "RIFF");
    // A directory with a sound's ending: it must be left out because it is a directory, which a
    // filter on the name alone would miss.
    fs::create_directories(windows / "Rings" / "A folder.wav");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> tones;
    };
    // The sort covers the whole paths of both sources together. "\windows\rings\y.MID" comes
    // before "\windows\Tone.wma" because r precedes t once letter case is ignored; by plain
    // character codes the capital T would come first.
    const Case cases[] = {
        {"the ring folder's WMA, WAV, MP3 and MIDI files, then \\windows's WMA files, sorted "
         "letter case aside; no folder and no other file",
         [] { SetRingDirectory(L"\\Windows\\Rings\\"); },
         {"\\windows\\rings\\Alarm.WMA", "\\windows\\rings\\Chime Ring.wav",
          "\\windows\\rings\\Classic Ring.wav", "\\windows\\rings\\Digital Ring.wav",
          "\\windows\\rings\\x.mp3", "\\windows\\rings\\y.MID", "\\windows\\Tone.wma"}},
        {"a folder of its own",
         [] { SetRingDirectory(L"\\My Documents\\My Ringtones\\"); },
         {"\\my documents\\my ringtones\\b.mid", "\\my documents\\my ringtones\\My Tune.wav",
          "\\windows\\Tone.wma"}},
        {"a folder that does not exist",
         [] { SetRingDirectory(L"\\Nowhere\\"); },
         {"\\windows\\Tone.wma"}},
        {"a number where the text should be",
         [] { SetRingDirectory(nullptr, true); },
         {"\\windows\\rings\\Alarm.WMA", "\\windows\\rings\\Chime Ring.wav",
          "\\windows\\rings\\Classic Ring.wav", "\\windows\\rings\\Digital Ring.wav",
          "\\windows\\rings\\x.mp3", "\\windows\\rings\\y.MID", "\\windows\\Tone.wma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry value lasts from one round to the next, so each case sets its own before
        // the editor opens and reads the folder.
        c.prepare();
        const uitest::Listing page = OpenedOn("Phone");
        EXPECT_EQ(page.Named("ring-tone").items, c.tones);
        EXPECT_EQ(page.Named("ring-tone").selected, 0) << "\"mystic \": the fallback";
    }
}

TEST_F(PhonePageTest, WithoutAnyToneTheBoxStoresNoTone) {
    // The ring folder does not exist and this test puts no WMA file in \windows, so both sources
    // of the list are empty.
    SetRingDirectory(L"\\Nowhere\\");
    uitest::Listing page;
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Phone"});
        },
        [&](HWND w) {
            // The list is captured before the first click, so it shows the page as it opened: no
            // items and a selection of -1.
            page = List(w);
            Do(w, {"click", "ring-tone-box"});  // unchecked
        },
        [](HWND w) {
            Do(w, {"click", "ring-tone-box"});
        },  // checked again: the empty entry
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    EXPECT_TRUE(page.Named("ring-tone").items.empty());
    EXPECT_EQ(page.Named("ring-tone").selected, -1);
    // The mode began with "mystic ", so an empty value proves that the save did write. A checked
    // box without a selected entry counts as no tone.
    EXPECT_EQ(ModeValue(3, L"Ring Tone"), L"");
}

TEST_F(PhonePageTest, AFolderOfTwoThousandTonesIsOfferedWholeAndSorted) {
    const fs::path rings = device.Root() / "Windows" / "Rings";
    // The numbers fall as i rises, and the spelling alternates: i = 0 writes "Tone 1999.WAV", i =
    // 1 writes "tone 1998.wav". Neither the order of creation nor a sort that minds letter case
    // would pass the checks below.
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 2 ? "tone %04d.wav" : "Tone %04d.WAV", 1999 - i);
        mxbtest::WriteHostFile(rings / name, "RIFF");
    }
    const uitest::Listing page = OpenedOn("Phone");
    const std::vector<std::string>& tones = page.Named("ring-tone").items;
    // The 2000 files written here and the three standard tones; a limit on the list's length would
    // show up here.
    ASSERT_EQ(tones.size(), 2003u);
    // Neighbours are compared in pairs, which is enough to prove the whole order. ASSERT stops at
    // the first wrong pair instead of reporting up to two thousand of them.
    for (std::size_t i = 1; i < tones.size(); ++i)
        ASSERT_LE(QString::fromStdString(tones[i - 1])
                      .compare(QString::fromStdString(tones[i]), Qt::CaseInsensitive),
                  0)
            << tones[i - 1] << " before " << tones[i];
    EXPECT_EQ(tones.front(), "\\windows\\rings\\Chime Ring.wav");
    EXPECT_EQ(tones.back(), "\\windows\\rings\\Tone 1999.WAV");
}

TEST_F(PhonePageTest, AutoPickUpShowsItsRingsAndStoresWhatTheUserChooses) {
    struct Case {
        const char* name;
        const wchar_t* autoPickUp;
        const wchar_t* rings;
        bool checked;
        int selected;
    };
    // With the box on, the entry is the number of rings less one: 3 selects index 2 and 10 selects
    // index 9, while 0 and 11 select nothing. With the box off the stored number is not shown, so
    // 5 rings still leave index 0.
    const Case cases[] = {
        {"on after 3 rings", L"1", L"3", true, 2},
        {"on after 10", L"1", L"10", true, 9},
        {"2 counts as off; the list keeps its entry", L"2", L"3", false, 0},
        {"off", L"0", L"5", false, 0},
        {"0 rings is outside 1 to 10", L"1", L"0", true, -1},
        {"11 rings is outside 1 to 10", L"1", L"11", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mxbtest::SetModeValue(3, L"AutoPickUp", c.autoPickUp);
        mxbtest::SetModeValue(3, L"NbRingPickUp", c.rings);
        const std::string before = ModeText(3);
        const uitest::Listing page = OpenedOn("Phone");
        EXPECT_EQ(page.Named("auto-pick-up").checked, std::optional<bool>(c.checked));
        EXPECT_EQ(page.Named("rings").selected, c.selected);
        EXPECT_EQ(ModeText(3), before);
    }

    // Only the switch is reset. NbRingPickUp still holds the 11 of the last case above, and the
    // first recorded pair below depends on that.
    mxbtest::SetModeValue(3, L"AutoPickUp", L"0");
    std::vector<std::pair<std::wstring, std::wstring>> stored;
    std::vector<bool> ringsEnabled;
    // Saving and listing share a step, while the file is read in the following one. The page's
    // state and the stored values are thus both taken after the same click.
    auto record = [&](HWND w) {
        Do(w, {"click", "save"});
        ringsEnabled.push_back(List(w).Named("rings").enabled);
    };
    auto read = [&](HWND) {
        stored.emplace_back(ModeValue(3, L"AutoPickUp"), ModeValue(3, L"NbRingPickUp"));
    };
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Phone"});
        },
        [](HWND w) {
            Do(w, {"click", "auto-pick-up"});
        },
        record,
        read,
        [](HWND w) {
            Do(w, {"select", "rings", "7"});
        },
        record,
        read,
        [](HWND w) {
            Do(w, {"click", "auto-pick-up"});
        },
        record,
        read,
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    // Checking the box with nothing selected keeps the old 11, picking "7" replaces it, and
    // unchecking changes only the switch, so the 7 survives for the next time.
    EXPECT_EQ(stored, (std::vector<std::pair<std::wstring, std::wstring>>{
                          {L"1", L"11"}, {L"1", L"7"}, {L"0", L"7"}}));
    // After a click the list follows the box, unlike at opening, where it is enabled even with the
    // box off.
    EXPECT_EQ(ringsEnabled, (std::vector<bool>{true, true, false}));
}

// A code sealed with another device's key, as a mode file copied from another phone has it.
std::wstring SealedOnAnotherDevice(const mxbtest::TempDevice& home, const wchar_t* code) {
    // Declared outside the inner block so that the text outlives the second device, whose lifetime
    // ends with that block.
    std::wstring sealed;
    {
        mxbtest::TempDevice other;
        sealed = SealSimCode(code);
    }
    // Both the environment variable and the selected device are pointed back at the test's own
    // device; without this the rest of the test would not work on the mode files it prepares.
    setenv("MXB_DEVICE", home.Folder().c_str(), 1);
    platform::Device::Select(home.Folder());
    return sealed;
}

TEST_F(PhonePageTest, TheSimCodeShowsMaskedFromEachFormItIsStoredIn) {
    struct Case {
        const char* name;
        std::wstring stored;
        bool checked;
        const char* shown;  // as the screen shows it
        std::wstring code;  // behind the mask
    };
    // The entries are evaluated in order, before the loop starts: the first code is sealed on the
    // test's own device, the third on another one, which is then switched back. A code that cannot
    // be unsealed here still checks the box and enables the field, but shows no text.
    const Case cases[] = {
        {"sealed", SealSimCode(L"4711"), true, "****", L"4711"},
        {"in clear, from a file written before sealing", L"0815", true, "****", L"0815"},
        {"sealed on another device", SealedOnAnotherDevice(device, L"4711"), true, "", L""},
        {"empty", L"", false, "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mxbtest::SetModeValue(3, L"Sim Code", c.stored);
        const std::string before = ModeText(3);
        uitest::Listing page;
        std::wstring behind;
        Edit({
            [](HWND w) {
                Do(w, {"select", "category-selector", "Phone"});
            },
            [&](HWND w) {
                // The listing and the control's real text are read in the same step, before the
                // window closes, so both describe the same moment: four stars outside, 4711 behind
                // them.
                page = List(w);
                auto* editorWindow = ui::PanelWindow::FromHandle(w);
                behind = editorWindow->TextOf(editorWindow->ControlNamed("sim-code"));
                SendMessageW(w, WM_CLOSE, 0, 0);
            },
        });
        EXPECT_EQ(page.Named("sim-code-box").checked, std::optional<bool>(c.checked));
        EXPECT_EQ(page.Named("sim-code").text, c.shown);
        EXPECT_EQ(page.Named("sim-code").enabled, c.checked);
        EXPECT_EQ(behind, c.code);
        // A code in clear stays in clear, and one from another device stays as it is: showing the
        // page neither seals nor clears what is stored.
        EXPECT_EQ(ModeText(3), before);
    }
}

TEST_F(PhonePageTest, ATypedCodeIsStoredSealedAtMostEightLongAndNeverInClear) {
    // The number of the last journal line so far, or 0 for an empty journal, so that the search at
    // the end looks only at what this session adds.
    const std::int64_t since =
        platform::ReadJournal(0).empty() ? 0 : platform::ReadJournal(0).back().seq;
    std::string listed;
    std::vector<std::wstring> titles;
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Phone"});
        },
        [](HWND w) {
            Do(w, {"click", "sim-code-box"});
        },
        [](HWND w) {
            // Nine digits are typed on purpose. The first eight, 97531864, are what the field must
            // hold and what the searches below look for.
            Do(w, {"type", "sim-code", "975318642"});
        },
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            // Going to another mode and back makes the page load the code from the saved file, so
            // the listing shows the stored form and not just the text that was typed.
            Do(w, {"select", "mode-selector", "Loud"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Normal"});
        },
        [&](HWND w) {
            // The raw answer is kept as one text, so the code would be found in any part of it and
            // not only in the field's own entry.
            listed = uitest::Automate(w, "list");
            for (const platform::WindowInfo& info : platform::ListWindows())
                titles.push_back(info.title);
            Do(w, {"click", "quit"});
        },
    });
    const std::wstring stored = ModeValue(3, L"Sim Code");
    EXPECT_EQ(stored.rfind(L"sealed.", 0), 0u);
    EXPECT_EQ(UnsealSimCode(stored), L"97531864") << "the field refused the ninth character";
    const std::string code = "97531864";
    EXPECT_EQ(ModeText(3).find(code), std::string::npos) << "the mode file";
    // The eight stars prove that the field was filled when it was listed. Without this check, the
    // search for the clear code would also succeed on an empty field.
    EXPECT_NE(listed.find("text=\"********\""), std::string::npos) << listed;
    EXPECT_EQ(listed.find(code), std::string::npos) << "automation";
    for (const std::wstring& title : titles)
        EXPECT_EQ(platform::ToUtf8(title).find(code), std::string::npos) << "the window list";
    for (const platform::JournalLine& line : platform::ReadJournal(since))
        EXPECT_EQ(line.arguments.find(code), std::string::npos) << line.operation;
}

TEST_F(PhonePageTest, TheSimBoxStoresNothingWhenCheckedAndAnEmptyCodeWhenUnchecked) {
    mxbtest::SetModeValue(3, L"Sim Code", L"0815");
    std::vector<bool> asked;
    uitest::Listing unchecked;
    // Choosing another mode is the probe: the editor asks to save only if it considers the current
    // mode changed.
    auto askedOnLoud = [&](HWND w) { Do(w, {"select", "mode-selector", "Loud"}); };
    // This runs one step after the mode change, when a prompt would be open. It notes whether
    // there is one and answers it with Save, so that the steps that follow find the editor again.
    auto answer = [&](HWND w) {
        const bool prompt = IsSavePrompt(List(w));
        asked.push_back(prompt);
        if (prompt)
            Do(w, {"click", "Save"});
    };
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Phone"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Soft"});
        },
        // Soft has no code: checking its box only readies the field.
        [](HWND w) {
            Do(w, {"click", "sim-code-box"});
        },
        askedOnLoud,
        answer,
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Normal"});
        },
        [](HWND w) {
            Do(w, {"click", "sim-code-box"});
        },
        [&](HWND w) {
            // The page has to be listed before the mode changes, since afterwards it would show
            // another mode's code.
            unchecked = List(w);
            askedOnLoud(w);
        },
        answer,
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    // The first answer is for Soft, where checking the box is no change; the second is for Normal,
    // where unchecking it drops the code 0815.
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    EXPECT_EQ(unchecked.Named("sim-code").text, "");
    EXPECT_FALSE(unchecked.Named("sim-code").enabled);
    EXPECT_EQ(ModeValue(3, L"Sim Code"), L"") << "the next load shows the box unchecked";
    EXPECT_EQ(ModeValue(5, L"Sim Code"), L"");
}

TEST_F(PhonePageTest, TheSimFieldNeedsBothTheFlagAndItsBox) {
    // A stored code makes the box start checked, so the flag is the only thing that varies between
    // the three recordings.
    mxbtest::SetModeValue(3, L"Sim Code", SealSimCode(L"1234"));
    std::vector<bool> enabled;
    auto record = [&](HWND w) { enabled.push_back(List(w).Named("sim-code").enabled); };
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Phone"});
        },
        record,
        [](HWND w) {
            Do(w, {"click", "enable"});
        },  // off
        record,
        [](HWND w) {
            Do(w, {"click", "enable"});
        },  // on again
        record,
        [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); },
    });
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true}));
}

TEST_F(PhonePageTest, TheAbcButtonShowsAndHidesTheInputPanel) {
    const std::int64_t since =
        platform::ReadJournal(0).empty() ? 0 : platform::ReadJournal(0).back().seq;
    // It starts as true so that the test fails if the last step, which sets it, does not run.
    bool asked = true;
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Phone"});
        },
        [](HWND w) {
            Do(w, {"click", "sim-keyboard"});
        },
        [](HWND w) {
            Do(w, {"click", "sim-keyboard"});
        },
        [](HWND w) {
            Do(w, {"click", "sim-keyboard"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Loud"});
        },
        [&](HWND w) {
            asked = IsSavePrompt(List(w));
            // The two names differ only in their first letter: "Quit" is the prompt's button and
            // "quit" the editor's. Choosing by what is open ends the session either way, so a
            // failure is reported by the check below.
            Do(w, {"click", asked ? "Quit" : "quit"});
        },
    });
    std::vector<std::string> panel;
    for (const platform::JournalLine& line : platform::ReadJournal(since))
        if (line.operation == "SipShowIM")
            panel.push_back(line.arguments);
    // Three clicks give four entries, as the first SIPF_OFF comes from opening the editor.
    EXPECT_EQ(panel, (std::vector<std::string>{"SIPF_OFF", "SIPF_ON", "SIPF_OFF", "SIPF_ON"}))
        << "hidden when the editor opens, then shown and hidden in turn";
    EXPECT_FALSE(asked) << "the button is no change";
}

}  // namespace
