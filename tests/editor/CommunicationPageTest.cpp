// The Communication page: the radio, Bluetooth and headset lists, the states they show for
// stored numbers, and what choosing an entry stores.
#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;

// Needs nothing beyond the common setup; the tests work on mode 3, Normal, which the editor opens
// on.
class CommunicationPageTest : public EditorTest {};

// Only two words are translated, so the other entries show that a word the language file lacks
// stays English. "No Change" is the last entry for radio and headset, at 2, but stands at 3 in the
// Bluetooth list.
TEST_F(CommunicationPageTest, ListsTheTranslatedStatesWithNoChangeWhereEachListHasIt) {
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(), "<Language>\r\n\t<No Change : Inchange>\r\n\t<BT Off : BT coupe>\r\n"));
    const uitest::Listing page = OpenedOn("Communication");
    EXPECT_EQ(page.Named("radio").items,
              (std::vector<std::string>{"Radio Off", "Radio On", "Inchange"}));
    EXPECT_EQ(
        page.Named("bluetooth").items,
        (std::vector<std::string>{"BT coupe", "BT Connectable (MS)", "BT Discoverable (MS)",
                                  "Inchange", "BT On (Widcomm)", "Turn on BT/Headset On Call (MS)",
                                  "Turn on BT/Headset On Call (Widcomm)"}));
    EXPECT_EQ(page.Named("headset").items,
              (std::vector<std::string>{"Headset Off", "Headset On", "Inchange"}));
    EXPECT_EQ(page.Named("radio").selected, 1) << "Normal: radio on";
    EXPECT_EQ(page.Named("bluetooth").selected, 0);
    EXPECT_EQ(page.Named("headset").selected, 0);
}

// The stored number is the position in the list. A number outside it, such as radio 3 or Bluetooth
// 7, leaves the list without a choice, and just looking at the page must not replace it.
TEST_F(CommunicationPageTest, ShowsEachStoredStateAndNothingForANumberNoEntryStandsFor) {
    struct Case {
        const char* name;
        const wchar_t* key;
        const wchar_t* stored;  // null: the key is absent
        const char* list;
        int selected;
    };
    const Case cases[] = {
        {"radio off", L"Radio State", L"0", "radio", 0},
        {"radio: no change", L"Radio State", L"2", "radio", 2},
        {"radio 3 has no entry", L"Radio State", L"3", "radio", -1},
        {"Bluetooth 3 is its No Change", L"BT State", L"3", "bluetooth", 3},
        {"Bluetooth on call, Widcomm", L"BT State", L"6", "bluetooth", 6},
        {"Bluetooth 7 has no entry", L"BT State", L"7", "bluetooth", -1},
        {"headset on", L"Headset State", L"1", "headset", 1},
        {"headset absent reads as off", L"Headset State", nullptr, "headset", 0},
        {"headset negative", L"Headset State", L"-1", "headset", -1},
    };
    // The mode's file before any case, from which each case starts again.
    const std::string normal = ModeText(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = normal;
        if (!c.stored) {
            // Cuts the whole line, from its tab through its line end, so the key is truly absent
            // and not merely empty. The file must contain the key at this point.
            const std::size_t at = file.find("\t<Headset State :");
            file.erase(at, file.find('\n', at) + 1 - at);
        }
        // Written for every case, which also undoes the value the case before has set.
        ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), file));
        if (c.stored)
            mxbtest::SetModeValue(3, c.key, c.stored);
        const std::string before = ModeText(3);
        EXPECT_EQ(OpenedOn("Communication").Named(c.list).selected, c.selected);
        EXPECT_EQ(ModeText(3), before) << "nothing stored until the user picks an entry";
    }
}

// Each entry is stored as its position: No Change is 2 for the radio, BT On (Widcomm) is 4 and
// Headset On is 1.
TEST_F(CommunicationPageTest, ChoosingAStateStoresItsPositionAndLeavesWifiAlone) {
    // Set beforehand to a known value, so that a page that wrote the Wi-Fi state along with its
    // own three would be noticed.
    mxbtest::SetModeValue(3, L"Wifi State", L"1");
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Communication"});
        },
        [](HWND w) {
            Do(w, {"select", "radio", "No Change"});
        },
        [](HWND w) {
            Do(w, {"select", "bluetooth", "BT On (Widcomm)"});
        },
        [](HWND w) {
            Do(w, {"select", "headset", "Headset On"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
        [](HWND w) {
            // Quitting with unsaved changes brings up the question whether to save; "Save" is the
            // button there, in the turn after the click on "quit".
            Do(w, {"click", "Save"});
        },
    });
    EXPECT_EQ(ModeValue(3, L"Radio State"), L"2");
    EXPECT_EQ(ModeValue(3, L"BT State"), L"4");
    EXPECT_EQ(ModeValue(3, L"Headset State"), L"1");
    EXPECT_EQ(ModeValue(3, L"Wifi State"), L"1");
}

}  // namespace
