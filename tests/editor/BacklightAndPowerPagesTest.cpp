// The Backlight Battery, Backlight Power and Power pages: the time-out lists from stored seconds
// in and out of their lists, the brightness lists of the phone's model, the tap boxes, and what
// each box and list stores, the battery backlight's time-out kept for when it is turned on
// again.
#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;

// Runs mxbdevice to its end; the tests use it to change the phone's model in the registry.
mxbtest::RunResult Device(const std::vector<std::string>& words) {
    return mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), words);
}

// The mode without the key's line.
void DropKey(int mode, const std::string& key) {
    std::string text = ModeText(mode);
    // The tab, the bracket and the " :" make the match exact: a search for the bare name
    // BatteryTimeout would also find BatteryTimeoutAC or BatteryTimeoutUncheckedBatt.
    const std::size_t at = text.find("\t<" + key + " :");
    // A failed assertion leaves only this function. The test goes on with the key still in the
    // file, though it is marked as failed.
    ASSERT_NE(at, std::string::npos) << key;
    // The count runs from the tab through the line end, so no blank line is left behind.
    text.erase(at, text.find('\n', at) + 1 - at);
    ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(mode), text));
}

// One person's action on the page, then the keys as the saved mode file holds them and the
// time-out list as it shows.
struct Action {
    // Names the action in the trace of a failed check.
    const char* why;
    const char* control;
    const char* entry;  // the entry chosen; null: a tap
    // Keys of Normal with their expected values, read from its file after the save. Keys that
    // matter but should not change are listed too.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> stored;
    // The text of the list given to Perform, which need not be the control acted on: choosing "30"
    // in suspend-ac still expects "1" in suspend-battery.
    const char* listShown;
    bool listEnabled;
};

// Two ways to test the pages: ShownAfterNormal writes Loud's file and looks at what the editor
// shows, while Perform acts on Normal in the editor and looks at what the file then holds. Modes
// are known by number in the files, 3 for Normal and 4 for Loud, and by name in the editor's
// selector.
class BacklightAndPowerPagesTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Taken before a test changes anything, so that ShownAfterNormal can put Loud back as
        // often as it needs.
        loud_ = ModeText(4);
    }

    // Loud's first-run keys set (null: absent), and the editor listed on Loud after Normal
    // was shown. Its Quit must ask nothing: showing is no change.
    uitest::Listing ShownAfterNormal(
        const std::vector<std::pair<std::string, const wchar_t*>>& keys) {
        // Each call begins from the first-run text, or a key set or dropped by one case would
        // carry over into the next. The check is an EXPECT because an ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(platform::WriteDeviceFile(ModeFilePath(4), loud_));
        for (const auto& [key, value] : keys) {
            // The key is widened character by character below, which is right only for plain ASCII
            // names like these.
            if (value)
                mxbtest::SetModeValue(4, std::wstring(key.begin(), key.end()).c_str(), value);
            else
                DropKey(4, key);
        }
        // Filled by the second step through its reference capture, so it is complete only when
        // Edit has returned.
        uitest::Listing shown;
        Edit({
            [](HWND w) {
                Do(w, {"select", "mode-selector", "Loud"});
            },
            [&](HWND w) {
                shown = List(w);
                Do(w, {"click", "quit"});
            },
        });
        return shown;
    }

    // The actions on Normal, each followed by a save. Before an entry is chosen the page is shown
    // again, as a person does by choosing another category and back, which enables a list that its
    // box's tap disabled.
    static void Perform(const char* category, const char* list,
                        const std::vector<Action>& actions) {
        // What one action left behind: the controls on the screen and, in the order of the
        // action's stored list, the values in the file.
        struct After {
            uitest::Listing listing;
            std::vector<std::wstring> values;
        };
        std::vector<After> after;
        std::vector<std::function<void(HWND)>> steps;
        // The steps keep references to the actions and to after. That holds because Edit runs them
        // before Perform returns; steps kept for longer would be left with dangling references.
        for (const Action& a : actions) {
            if (a.entry) {
                steps.push_back([](HWND w) { Do(w, {"select", "category-selector", "Volumes"}); });
                steps.push_back([category](HWND w) {
                    Do(w, {"select", "category-selector", category});
                });
                steps.push_back([&a](HWND w) { Do(w, {"select", a.control, a.entry}); });
            } else {
                // The category is chosen before a tap as well. The first action depends on it to
                // reach the page at all.
                steps.push_back([category](HWND w) {
                    Do(w, {"select", "category-selector", category});
                });
                steps.push_back([&a](HWND w) { Do(w, {"click", a.control}); });
            }
            // Saving after each action makes the file show that action's effect alone; with one
            // save at the end, later actions would hide earlier ones.
            steps.push_back([](HWND w) { Do(w, {"click", "save"}); });
            // Results are only collected here and compared after the editor has quit, so a wrong
            // value does not stop the actions that follow. Listing and file are read in the same
            // step and so belong to the same moment.
            steps.push_back([&a, &after](HWND w) {
                After now{List(w), {}};
                for (const auto& [key, value] : a.stored)
                    now.values.push_back(ModeValue(3, key));
                after.push_back(std::move(now));
            });
        }
        steps.push_back([](HWND w) { Do(w, {"click", "quit"}); });
        Edit(steps);

        // If the editor ended early there are fewer results than actions, and the loop below would
        // read past the end of after.
        ASSERT_EQ(after.size(), actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const Action& a = actions[i];
            SCOPED_TRACE(a.why);
            for (std::size_t k = 0; k < a.stored.size(); ++k)
                EXPECT_EQ(after[i].values[k], a.stored[k].second)
                    << platform::ToUtf8(a.stored[k].first);
            EXPECT_EQ(after[i].listing.Named(list).text, a.listShown);
            EXPECT_EQ(after[i].listing.Named(list).enabled, a.listEnabled);
        }
    }

    // The text of mode 4 as it was when the test began.
    std::string loud_;
};

TEST_F(BacklightAndPowerPagesTest, ShowsEachTimeOutByItsListsRuleOrKeepsTheEntryShownBefore) {
    // What is expected of one time-out: whether its box is checked and which entry its list shows.
    struct List {
        bool checked;
        const char* shown;  // "" for none
    };
    struct Case {
        const char* why;
        // The same number goes to all four keys, so one row shows how differently the four lists
        // treat it.
        const wchar_t* seconds;  // in all four keys; null: absent
        List battery;            // the Backlight Battery page's
        List power;              // the Backlight Power page's
        List suspendBattery;     // the Power page's two
        List suspendExternal;
    };
    // Normal is shown first with entries that no row shows by its own rule, where a list can
    // keep its entry: "3 min" on battery, "2" on external power.
    mxbtest::SetModeValue(3, L"BatteryTimeout", L"180");
    // These two lists do not keep an entry. Normal shows "8 min" and "4" in them, and where a
    // row's number has no entry they must come up empty, not with what Normal left.
    mxbtest::SetModeValue(3, L"BatteryTimeoutAC", L"480");
    mxbtest::SetModeValue(3, L"PowerBatt", L"240");
    mxbtest::SetModeValue(3, L"PowerAC", L"120");
    // With a time-out of 0 each list shows a fixed entry beside its unchecked box. All four differ
    // from what Normal showed, so a list that merely kept its old entry would fail.
    const List off[] = {{false, "1 min"}, {false, "3 min"}, {false, "3"}, {false, "15"}};
    // Any number other than 0 checks the box, negative ones too. The battery list knows 10 and 30
    // as seconds; otherwise the number is divided by 60 and rounded down, so 359 gives 5 and 360
    // gives 6, one more than the battery lists hold. A number without an entry leaves "3 min" and
    // "2" from Normal in battery-timeout and suspend-ac, and empties the other two. The external
    // power list has gaps: 240 is 4 minutes, which it lacks, so it keeps "2".
    const Case cases[] = {
        {"off", L"0", off[0], off[1], off[2], off[3]},
        {"absent, which is off", nullptr, off[0], off[1], off[2], off[3]},
        {"no number, read as 0", L"four", off[0], off[1], off[2], off[3]},
        {"10 seconds", L"10", {true, "10 sec"}, {true, ""}, {true, ""}, {true, "2"}},
        {"30 seconds", L"30", {true, "30 sec"}, {true, ""}, {true, ""}, {true, "2"}},
        {"45 seconds, no entry and no whole minute",
         L"45",
         {true, "3 min"},
         {true, ""},
         {true, ""},
         {true, "2"}},
        {"one minute", L"60", {true, "1 min"}, {true, "1 min"}, {true, "1"}, {true, "1"}},
        {"90 seconds, whole minutes rounded down",
         L"90",
         {true, "1 min"},
         {true, "1 min"},
         {true, "1"},
         {true, "1"}},
        {"four minutes, none on external power",
         L"240",
         {true, "4 min"},
         {true, "4 min"},
         {true, "4"},
         {true, "2"}},
        {"five minutes", L"300", {true, "5 min"}, {true, "5 min"}, {true, "5"}, {true, "5"}},
        {"330 seconds", L"330", {true, "5 min"}, {true, "5 min"}, {true, "5"}, {true, "5"}},
        {"359 seconds, the last of the battery lists",
         L"359",
         {true, "5 min"},
         {true, "5 min"},
         {true, "5"},
         {true, "5"}},
        {"six minutes, beyond the battery lists",
         L"360",
         {true, "3 min"},
         {true, "6 min"},
         {true, ""},
         {true, "2"}},
        {"ten minutes", L"600", {true, "3 min"}, {true, "10 min"}, {true, ""}, {true, "10"}},
        {"659 seconds, the last of the backlight power list",
         L"659",
         {true, "3 min"},
         {true, "10 min"},
         {true, ""},
         {true, "10"}},
        {"660 seconds, beyond it", L"660", {true, "3 min"}, {true, ""}, {true, ""}, {true, "2"}},
        {"half an hour and a little",
         L"1859",
         {true, "3 min"},
         {true, ""},
         {true, ""},
         {true, "30"}},
        {"negative", L"-30", {true, "3 min"}, {true, ""}, {true, ""}, {true, "2"}},
        {"negative minutes", L"-120", {true, "3 min"}, {true, ""}, {true, ""}, {true, "2"}},
        {"2^31, beyond an int",
         L"2147483648",
         {true, "3 min"},
         {true, ""},
         {true, ""},
         {true, "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const uitest::Listing shown = ShownAfterNormal({{"BatteryTimeout", c.seconds},
                                                        {"BatteryTimeoutAC", c.seconds},
                                                        {"PowerBatt", c.seconds},
                                                        {"PowerAC", c.seconds}});
        // One listing answers for the controls of all three pages, whichever page is on the
        // screen, so no category has to be chosen here.
        const std::pair<const char*, List> lists[] = {{"battery-timeout", c.battery},
                                                      {"ac-timeout", c.power},
                                                      {"suspend-battery", c.suspendBattery},
                                                      {"suspend-ac", c.suspendExternal}};
        for (const auto& [name, list] : lists) {
            SCOPED_TRACE(name);
            // Each box is named after its list with "-box" added. The state is optional, and a
            // control without one would not equal false, so an unchecked box is told from a
            // control that is no check box.
            EXPECT_EQ(shown.Named(std::string(name) + "-box").checked,
                      std::optional<bool>(list.checked));
            EXPECT_EQ(shown.Named(name).text, list.shown);
            // An empty text alone could also come from an entry without text; -1 shows that no
            // entry is chosen.
            if (std::string(list.shown).empty()) {
                EXPECT_EQ(shown.Named(name).selected, -1);
            }
        }
    }
    // The entries do not hang on the stored seconds, so they are compared once, with Loud as the
    // first run made it. The gaps in suspend-ac explain the rows above where it keeps "2".
    const uitest::Listing shown = ShownAfterNormal({});
    EXPECT_EQ(shown.Named("battery-timeout").items,
              (std::vector<std::string>{"10 sec", "30 sec", "1 min", "2 min", "3 min", "4 min",
                                        "5 min"}));
    EXPECT_EQ(shown.Named("ac-timeout").items,
              (std::vector<std::string>{"1 min", "2 min", "3 min", "4 min", "5 min", "6 min",
                                        "7 min", "8 min", "9 min", "10 min"}));
    EXPECT_EQ(shown.Named("suspend-battery").items,
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(shown.Named("suspend-ac").items,
              (std::vector<std::string>{"1", "2", "5", "10", "15", "30"}));
}

TEST_F(BacklightAndPowerPagesTest,
       TheBrightnessListsFollowThePhonesModelAndTheTapBoxesTheirNumber) {
    // The name of the model begins after 150 characters and a blank, so a search that stopped at
    // 120 bytes would miss it and give eleven levels instead of six.
    const std::string longModel = std::string(150, 'x') + " Wizard";
    struct Case {
        const char* why;
        std::vector<std::string> model;  // mxbdevice reg words for HKCU\System ModelID
        const wchar_t* brightness;       // both keys; null: absent
        // The number of entries, counted from level 0: 11 means "0" to "10" and 6 means "0" to
        // "5".
        int levels;
        const char* shown;  // "" for none
        // Stored for both tap boxes. Absent, 0 and a text that is no number leave them unchecked;
        // any other number checks them, as 2 and -1 do.
        const wchar_t* tap;
        bool tapped;
    };
    const std::vector<std::string> wiz = {"set", "HKCU\\System", "ModelID", "sz:HTC WIZard 100"};
    // A model with "wiz" in it, in any letter case, has six levels, every other one eleven, also
    // when the model is missing or no text. So 8 shows as "8" on most rows but as nothing on a wiz
    // phone. An absent brightness is level 3 on both kinds, while a number outside the list
    // chooses no entry instead of the nearest one.
    const Case cases[] = {
        {"absent: level 3", {}, nullptr, 11, "3", L"1", true},
        {"level 0", {}, L"0", 11, "0", L"0", false},
        {"level 10", {}, L"10", 11, "10", L"2", true},
        {"11 is beyond the list", {}, L"11", 11, "", nullptr, false},
        {"negative", {}, L"-1", 11, "", L"-1", true},
        {"no number, read as 0", {}, L"dim", 11, "0", L"on", false},
        {"a wiz phone in any letter case has six levels", wiz, L"5", 6, "5", L"1", true},
        {"8 is beyond a wiz phone's list", wiz, L"8", 6, "", L"1", true},
        {"absent on a wiz phone", wiz, nullptr, 6, "3", L"1", true},
        {"a model name longer than 120 bytes is searched whole",
         {"set", "HKCU\\System", "ModelID", "sz:" + longModel},
         L"8",
         6,
         "",
         L"1",
         true},
        {"a model that is no text",
         {"set", "HKCU\\System", "ModelID", "dword:1"},
         L"8",
         11,
         "8",
         L"1",
         true},
        {"no model", {"delete", "HKCU\\System", "ModelID"}, L"8", 11, "8", L"1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case starts from the ordinary model, because the one before may have replaced or
        // deleted it. The model must be in place before the editor opens in ShownAfterNormal.
        ASSERT_EQ(Device({"reg", "set", "HKCU\\System", "ModelID", "sz:MXB Phone 5"}).exitCode, 0);
        if (!c.model.empty()) {
            std::vector<std::string> words = {"reg"};
            words.insert(words.end(), c.model.begin(), c.model.end());
            ASSERT_EQ(Device(words).exitCode, 0);
        }
        const uitest::Listing shown = ShownAfterNormal({{"Brightness", c.brightness},
                                                        {"ACBrightness", c.brightness},
                                                        {"BacklightOnTap", c.tap},
                                                        {"BacklightOnTapAC", c.tap}});
        // The expected entries are the plain numbers in rising order, so an entry's position is
        // also its level.
        std::vector<std::string> levels;
        for (int level = 0; level < c.levels; ++level)
            levels.push_back(std::to_string(level));
        // Both pages get the same numbers and must show the same, which catches a page that reads
        // the other one's key.
        for (const char* prefix : {"battery", "ac"}) {
            SCOPED_TRACE(prefix);
            const uitest::ListedControl& list = shown.Named(std::string(prefix) + "-brightness");
            EXPECT_EQ(list.items, levels);
            EXPECT_EQ(list.text, c.shown);
            if (std::string(c.shown).empty()) {
                EXPECT_EQ(list.selected, -1);
            }
            EXPECT_EQ(shown.Named(std::string(prefix) + "-tap").checked,
                      std::optional<bool>(c.tapped));
        }
    }
}

// The battery page uses two keys: BatteryTimeout is the time-out in force, and
// BatteryTimeoutUncheckedBatt holds a choice made while the box is unchecked. At most one of them
// changes to a chosen time.
TEST_F(BacklightAndPowerPagesTest, TheBatteryListKeepsItsTimeOutApartWhileTheBoxIsUnchecked) {
    // Each action goes on from the state the last one left, so the order matters. Choosing "30
    // sec" with the box unchecked stores 30 in the kept key and leaves 0 in force. Checking the
    // box then puts the first entry's 10 in force, not the 30, which stays until "5 min" is chosen
    // and sets it to 0.
    Perform("Backlight Battery", "battery-timeout",
            {
                {"checked: the list's time-out is the one in use",
                 "battery-timeout",
                 "2 min",
                 {{L"BatteryTimeout", L"120"}, {L"BatteryTimeoutUncheckedBatt", L"0"}},
                 "2 min",
                 true},
                {"the box unchecked: off, the kept time-out untouched",
                 "battery-timeout-box",
                 nullptr,
                 {{L"BatteryTimeout", L"0"}, {L"BatteryTimeoutUncheckedBatt", L"0"}},
                 "2 min",
                 false},
                {"unchecked, the list keeps its time-out for later",
                 "battery-timeout",
                 "30 sec",
                 {{L"BatteryTimeout", L"0"}, {L"BatteryTimeoutUncheckedBatt", L"30"}},
                 "30 sec",
                 true},
                {"checked again: the first entry",
                 "battery-timeout-box",
                 nullptr,
                 {{L"BatteryTimeout", L"10"}, {L"BatteryTimeoutUncheckedBatt", L"30"}},
                 "10 sec",
                 true},
                {"checked, a choice clears the kept one",
                 "battery-timeout",
                 "5 min",
                 {{L"BatteryTimeout", L"300"}, {L"BatteryTimeoutUncheckedBatt", L"0"}},
                 "5 min",
                 true},
                {"the tap box", "battery-tap", nullptr, {{L"BacklightOnTap", L"0"}}, "5 min", true},
                {"the tap box again",
                 "battery-tap",
                 nullptr,
                 {{L"BacklightOnTap", L"1"}},
                 "5 min",
                 true},
                {"a brightness level",
                 "battery-brightness",
                 "9",
                 {{L"Brightness", L"9"}},
                 "5 min",
                 true},
            });
    // The battery page has just written its own tap and brightness keys. The external power ones
    // must still have their first-run values, so a brightness of 9 here leaves 7 there.
    EXPECT_EQ(ModeValue(3, L"BacklightOnTapAC"), L"1") << "the other page's keys stay";
    EXPECT_EQ(ModeValue(3, L"ACBrightness"), L"7");
}

// Unlike the battery page, this one has no second place for a choice: it goes straight into
// BatteryTimeoutAC, even with the box unchecked, and BatteryTimeoutUncheckedAC stays 0.
TEST_F(BacklightAndPowerPagesTest, ThePowerListStoresItsTimeOutWhateverItsBoxSays) {
    // The first row expects "4 min" because unchecking stores 0 but leaves the shown entry alone.
    // Checking always writes the first entry, so the 180 just chosen becomes 60. The tap box row
    // expects the list enabled although the row before it left it disabled: that state does not
    // last into the next action.
    Perform(
        "Backlight Power", "ac-timeout",
        {
            {"the box unchecked",
             "ac-timeout-box",
             nullptr,
             {{L"BatteryTimeoutAC", L"0"}},
             "4 min",
             false},
            {"unchecked, the choice is the time-out itself",
             "ac-timeout",
             "3 min",
             {{L"BatteryTimeoutAC", L"180"}, {L"BatteryTimeoutUncheckedAC", L"0"}},
             "3 min",
             true},
            {"checked: the first entry, one minute",
             "ac-timeout-box",
             nullptr,
             {{L"BatteryTimeoutAC", L"60"}, {L"BatteryTimeoutUncheckedAC", L"0"}},
             "1 min",
             true},
            {"unchecked again",
             "ac-timeout-box",
             nullptr,
             {{L"BatteryTimeoutAC", L"0"}},
             "1 min",
             false},
            {"the tap box", "ac-tap", nullptr, {{L"BacklightOnTapAC", L"0"}}, "1 min", true},
            {"a brightness level", "ac-brightness", "0", {{L"ACBrightness", L"0"}}, "1 min", true},
        });
    // The battery page's time-out is still the first-run four minutes after all the changes to
    // external power.
    EXPECT_EQ(ModeValue(3, L"BatteryTimeout"), L"240") << "the other page's keys stay";

    // Stored while its box was unchecked, the time-out shows the box checked when loaded again.
    mxbtest::SetModeValue(3, L"BatteryTimeoutAC", L"180");
    // The actions above ended with 0 in the key, so 180 was written to the file directly and the
    // editor is opened anew to load it. The box's state is not stored apart: a time-out other than
    // 0 is what makes it checked.
    const uitest::Listing shown = Opened();
    EXPECT_EQ(shown.Named("ac-timeout-box").checked, std::optional<bool>(true));
    EXPECT_EQ(shown.Named("ac-timeout").text, "3 min");
}

// These lists work like the one on the Backlight Power page, with one key each and no kept
// time-out. Their entries are bare minutes, stored as seconds: "4" becomes 240 and "30" becomes
// 1800.
TEST_F(BacklightAndPowerPagesTest, TheSuspendListsStoreTheirTimeOutWhateverTheirBoxesSay) {
    // The last two rows act on external power but still look at the battery list, which must go on
    // showing "1". The first of them also checks that PowerBatt stays at 60, so neither list
    // writes the other's key.
    Perform(
        "Power", "suspend-battery",
        {
            {"a choice", "suspend-battery", "4", {{L"PowerBatt", L"240"}}, "4", true},
            {"the box unchecked: off",
             "suspend-battery-box",
             nullptr,
             {{L"PowerBatt", L"0"}},
             "4",
             false},
            {"unchecked, the choice is the time-out itself",
             "suspend-battery",
             "5",
             {{L"PowerBatt", L"300"}},
             "5",
             true},
            {"checked: the first entry, one minute",
             "suspend-battery-box",
             nullptr,
             {{L"PowerBatt", L"60"}},
             "1",
             true},
            {"external power",
             "suspend-ac",
             "30",
             {{L"PowerAC", L"1800"}, {L"PowerBatt", L"60"}},
             "1",
             true},
            {"external power's box", "suspend-ac-box", nullptr, {{L"PowerAC", L"0"}}, "1", true},
        });
}

}  // namespace
