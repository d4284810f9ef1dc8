// The Sounds page: the three boxes from "Sound", values it cannot show leaving them as they were,
// the notifications box that waits for the programs box, and "Sound" as the sum of the weights.
#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;

// The boxes as a word: E(vents) P(rograms) N(otifications), "." for unchecked.
std::string Boxes(const uitest::Listing& listing) {
    // A control that reports no checked state counts as unchecked. The letters keep fixed places,
    // so 6 reads "EP." and 3 reads ".PN".
    std::string word;
    word += listing.Named("sound-events").checked.value_or(false) ? 'E' : '.';
    word += listing.Named("sound-programs").checked.value_or(false) ? 'P' : '.';
    word += listing.Named("sound-notifications").checked.value_or(false) ? 'N' : '.';
    return word;
}

class SoundsPageTest : public EditorTest {};

TEST_F(SoundsPageTest, ShowsTheBoxesOfEachValueItCanProduceAndKeepsThemForOthers) {
    // Two modes are needed to see that a value is ignored: Normal sets the boxes, then Loud is
    // shown, and what remains of Normal's boxes tells the difference.
    struct Case {
        const char* why;
        const wchar_t* before;  // Normal's, shown first
        const wchar_t* stored;  // Loud's, shown next; null: absent
        const char* boxes;
        bool notificationsEnabled;
    };
    // Events weigh 4, programs 2 and notifications 1, so 6 gives "EP.". For values that can be
    // shown, Normal's boxes differ from the expected ones, so boxes that simply stayed put would
    // fail. For 5, 1, -1 and 8 the expected boxes are exactly Normal's.
    const Case cases[] = {
        {"0", L"7", L"0", "...", false},
        {"2", L"7", L"2", ".P.", true},
        {"3", L"0", L"3", ".PN", true},
        {"4", L"7", L"4", "E..", false},
        {"6", L"0", L"6", "EP.", true},
        {"7", L"0", L"7", "EPN", true},
        {"5, notifications without programs, keeps what Normal showed", L"7", L"5", "EPN", true},
        {"1 as well", L"4", L"1", "E..", false},
        {"-1", L"3", L"-1", ".PN", true},
        {"8, beyond the three bits", L"6", L"8", "EP.", true},
        {"absent, which reads as 0", L"7", nullptr, "...", false},
        {"no number, read as 0", L"7", L"all", "...", false},
    };
    const std::string loud = ModeText(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Loud's file is restored first because an earlier round may have changed its value or
        // removed the line.
        ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(4), loud));
        mxbtest::SetModeValue(3, L"Sound", c.before);
        if (c.stored) {
            mxbtest::SetModeValue(4, L"Sound", c.stored);
        } else {
            std::string text = loud;
            const std::size_t at = text.find("\t<Sound :");
            // The count runs from the tab up to and including the line break, so the entry
            // disappears without leaving an empty line behind.
            text.erase(at, text.find('\n', at) + 1 - at);
            ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(4), text));
        }
        uitest::Listing shown;
        Edit({
            [](HWND w) {
                // The Sounds page opens on Normal first; choosing Loud before this step would lose
                // the starting boxes that the kept values rely on.
                Do(w, {"select", "category-selector", "Sounds"});
            },
            [](HWND w) {
                Do(w, {"select", "mode-selector", "Loud"});
            },
            [&](HWND w) {
                shown = List(w);
                Do(w, {"click", "quit"});  // asking nothing: showing is no change
            },
        });
        EXPECT_EQ(Boxes(shown), c.boxes);
        EXPECT_EQ(shown.Named("sound-notifications").enabled, c.notificationsEnabled)
            << "only while the programs box is checked, also once the page shows";
        EXPECT_TRUE(shown.Named("sound-events").enabled);
        EXPECT_TRUE(shown.Named("sound-programs").enabled);
    }
}

TEST_F(SoundsPageTest, EachTapStoresTheSumOfTheCheckedBoxesWeights) {
    // The cases form one chain, each starting from the boxes the last one left, so their order
    // matters: 7 falls to 4 as programs (2) takes notifications (1) along, rises to 6 because
    // notifications stay off, then goes to 7, 3, 0 and 4.
    struct Case {
        const char* why;
        const char* box;
        const char* boxes;
        const wchar_t* sound;
        bool notificationsEnabled;
    };
    // From Normal's 7, tap after tap.
    const Case cases[] = {
        {"programs off takes notifications with it, events stay", "sound-programs", "E..", L"4",
         false},
        {"programs on again, notifications can be checked again", "sound-programs", "EP.", L"6",
         true},
        {"notifications", "sound-notifications", "EPN", L"7", true},
        {"events off", "sound-events", ".PN", L"3", true},
        {"programs off without events", "sound-programs", "...", L"0", false},
        {"events alone", "sound-events", "E..", L"4", false},
    };
    std::vector<uitest::Listing> shown;
    std::vector<std::wstring> stored;
    std::vector<std::function<void(HWND)>> steps = {[](HWND w) {
        Do(w, {"select", "category-selector", "Sounds"});
    }};
    for (const Case& c : cases) {
        // The box's name is copied into the step, since the steps run only once Edit is called,
        // after this loop has ended.
        steps.push_back([box = c.box](HWND w) { Do(w, {"click", box}); });
        steps.push_back([](HWND w) { Do(w, {"click", "save"}); });
        // The page and the file are read together after the save, so entry i of both vectors
        // belongs to tap i.
        steps.push_back([&](HWND w) {
            shown.push_back(List(w));
            stored.push_back(ModeValue(3, L"Sound"));
        });
    }
    steps.push_back([](HWND w) { Do(w, {"click", "quit"}); });
    Edit(steps);

    // One listing per tap is required before the loop uses the same index for the cases and the
    // recordings.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Boxes(shown[i]), c.boxes);
        EXPECT_EQ(stored[i], c.sound);
        EXPECT_EQ(shown[i].Named("sound-notifications").enabled, c.notificationsEnabled);
    }
}

}  // namespace
