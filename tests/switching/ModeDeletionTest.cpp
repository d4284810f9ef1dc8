// Deleting a mode on a device with the program's files: the numbering stays without gaps and
// every reference to a mode number follows its mode.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "support/ProgramFiles.h"
#include "support/TempDevice.h"
#include "switching/CalendarRules.h"
#include "switching/ModeDeletion.h"

using namespace core;
using namespace switching;

namespace {

using namespace mxbtest;

// Checks that numbers stored as text keep naming the same mode once a mode is deleted and the
// later ones move down. The first test feeds a hand-made renumbering to the rule rewriting alone.
// The others delete modes on a temporary device and read back the mode files, the global values
// and the rules. A device has to exist and be filled with the program's files before values are
// set, and the values have to be set before the deletion whose effect is compared.
TEST(RenumberCalendarRules, EntriesFollowTheirModesAndThoseOfAGoneModeGo) {
    // Mode 2 is gone; 3, 4 and 5 became 2, 3 and 4.
    ModeRenumbering renumbering;
    // Both members speak in old numbers: gone lists those without a successor, moved pairs old
    // with new. Modes 1 and 7 are in neither, and the cases expect them back unchanged.
    renumbering.gone = {2};
    renumbering.moved = {{3, 2}, {4, 3}, {5, 4}};
    const auto follow = [&renumbering](int n) { return renumbering.Follow(n); };
    struct Case {
        const wchar_t* value;
        const wchar_t* renumbered;
        const char* why;
    };
    // In the first value 5 becomes 4, the entry for 2 is dropped, 3 becomes 2 and 1 stays. The
    // one-colon form "1:Meeting" is not expanded on the way. "03" is read as 3 and written back as
    // plain 2, so a leading zero is lost only where the number moves.
    const Case cases[] = {
        {L"5:2:X/2:-1:Y/3::Z/1:Meeting/", L"4:2:X/2::Z/1:Meeting/",
         "each entry follows its mode; the gone mode's entry goes"},
        {L"1:0:A/7:1:B/", L"1:0:A/7:1:B/", "modes that did not move keep their entries as written"},
        {L"2:2:Only/", L"", "nothing left"},
        {L"4:2:Room 1: Berlin/5:-1:/rest", L"3:2:Room 1: Berlin/4:-1:/rest",
         "categories with colons and the text after the last \"/\" stay as written"},
        {L"x/03:2:Lead/", L"x/2:2:Lead/",
         "an entry without \":\" stays; a number is read as runs read it"},
        {L"", L"", "an empty value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RenumberCalendarRules(c.value, follow), c.renumbered);
    }
}

// The names of the mode files in number order.
std::vector<std::wstring> Names() {
    std::vector<std::wstring> names;
    // Numbers without a file are passed over, so the result gives the order of the modes that
    // exist, not their numbers.
    for (int n = 1; n <= kModeCount; ++n)
        if (GetFileAttributesW(ModeFilePath(n).c_str()) != INVALID_FILE_ATTRIBUTES)
            names.push_back(FileValue(ModeFilePath(n), L"Mode Name"));
    return names;
}

TEST(ModeDeletion, TheCurrentModeTheModeToGoBackToAndEveryRuleFollowTheirModes) {
    struct Case {
        int deleted;
        const wchar_t* current;
        const wchar_t* switchMode;
        std::vector<std::wstring> names;
        const wchar_t* currentAfter;
        const wchar_t* switchModeAfter;
        const char* why;
    };
    // The files start as Mute, Quiet, Normal, Loud, Soft, numbered 1 to 5. Deleting 2 turns
    // current 3 into 2 and the remembered 5 into 4, both still Normal and Soft. Deleting 3 treats
    // the two values differently: the current mode stays 3, now Loud, but the remembered one
    // becomes -1.
    const Case cases[] = {
        {2,
         L"3",
         L"5",
         {L"Mute", L"Normal", L"Loud", L"Soft"},
         L"2",
         L"4",
         "modes after the deleted one move down with their references"},
        {4,
         L"2",
         L"3",
         {L"Mute", L"Quiet", L"Normal", L"Soft"},
         L"2",
         L"3",
         "modes before it keep their numbers"},
        {3,
         L"3",
         L"3",
         {L"Mute", L"Quiet", L"Loud", L"Soft"},
         L"3",
         L"-1",
         "the deleted current mode: the mode that took its number is current"},
        {5,
         L"5",
         L"-1",
         {L"Mute", L"Quiet", L"Normal", L"Loud"},
         L"4",
         L"-1",
         "the deleted last mode: the mode before it is current"},
        {1,
         L"9",
         L"x",
         {L"Quiet", L"Normal", L"Loud", L"Soft"},
         L"9",
         L"x",
         "numbers that name no mode stay as written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Made anew for each case, because a deletion renames files and rewrites values that the
        // next case counts on.
        TempDevice device;
        PrepareProgramFiles();
        SetGlobalValue(L"DefaultMode", c.current);
        SetGlobalValue(L"SwitchMode", c.switchMode);
        // The category serves as a label for where an entry led before the deletion, so it can be
        // checked by name after the numbers have changed. The entry in mode 4 has an empty label
        // and leads to Normal.
        SetModeValue(1, L"Calendar Rule", L"5:2:X/2:-1:Y/3::Z/1:Meeting/");
        SetModeValue(4, L"Calendar Rule", L"3:-1:/");
        const std::wstring phone = FileValue(GlobalSettingsPath(), L"SwitchRunTime");

        ASSERT_TRUE(DeleteMode(c.deleted));
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(GlobalValue(L"DefaultMode"), c.currentAfter);
        EXPECT_EQ(GlobalValue(L"SwitchMode"), c.switchModeAfter);
        EXPECT_EQ(GlobalValue(L"SwitchRunTime"), phone) << "other values stay";
        // Every rule still leads to the mode it led to, by name, and none to the deleted one.
        const std::map<std::wstring, std::wstring> ledTo = {{L"X", L"Soft"},
                                                            {L"Y", L"Quiet"},
                                                            {L"Z", L"Normal"},
                                                            {L"Meeting", L"Mute"},
                                                            {L"", L"Normal"}};
        for (int n = 1; n <= kModeCount; ++n) {
            for (const CalendarRule& rule :
                 ParseCalendarRules(FileValue(ModeFilePath(n), L"Calendar Rule"))) {
                SCOPED_TRACE(platform::ToUtf8(rule.category));
                // An entry left pointing at a deleted number is caught here: after deleting 2, a
                // stale "2:-1:Y" would name Normal, where Y has to lead to Quiet.
                EXPECT_EQ(FileValue(ModeFilePath(std::stoi(rule.mode)), L"Mode Name"),
                          ledTo.at(rule.category));
            }
        }
    }
}

TEST(ModeDeletion, TheRecordOfWhyTheCurrentModeIsCurrentFollowsItOrGoesWithIt) {
    struct Case {
        int deleted;
        const wchar_t* cause;
        const wchar_t* causeAfter;
        const char* why;
    };
    // The record is one line of fields parted by tabs, and several of them carry mode numbers. In
    // the appointment case, deleting 2 turns mode and current from 4 to 3, back from 5 to 4, and
    // the rule's own 4 to 3, while its busy status 2 is left alone. Deleting 5 changes only back,
    // to -1.
    const Case cases[] = {
        {2, L"switch\tms=1\tat=T\tcause=setmode\tmode=3\tcurrent=3\tapplies=1",
         L"switch\tms=1\tat=T\tcause=setmode\tmode=2\tcurrent=2\tapplies=1",
         "a chosen mode that moved down keeps its record, at its new number"},
        {3, L"switch\tms=1\tat=T\tcause=setmode\tmode=3\tcurrent=3\tapplies=1", L"",
         "the chosen mode is gone: the mode that took its number was never chosen"},
        {4, L"switch\tms=1\tat=T\tcause=menu\tmode=3\tcurrent=3\tapplies=1",
         L"switch\tms=1\tat=T\tcause=menu\tmode=3\tcurrent=3\tapplies=1",
         "a mode before the deleted one keeps its record as written"},
        {2,
         L"switch\tms=1\tat=T\tcause=start\tmode=4\tcurrent=4\thold=1\tback=5\trule=4:2:Gym/"
         L"\tsummary=Gym",
         L"switch\tms=1\tat=T\tcause=start\tmode=3\tcurrent=3\thold=1\tback=4\trule=3:2:Gym/"
         L"\tsummary=Gym",
         "an appointment's step: its target, the mode to go back to and its rule follow"},
        {5, L"switch\tms=1\tat=T\tcause=start\tmode=4\tcurrent=4\thold=1\tback=5\trule=4:2:Gym/",
         L"switch\tms=1\tat=T\tcause=start\tmode=4\tcurrent=4\thold=1\tback=-1\trule=4:2:Gym/",
         "the mode to go back to is gone, as \"SwitchMode\" says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDevice device;
        PrepareProgramFiles();
        SetGlobalValue(L"DefaultMode", L"3");
        SetGlobalValue(L"ModeCause", c.cause);

        ASSERT_TRUE(DeleteMode(c.deleted));
        // Compares the whole text, so the order of the fields, the tabs and the fields without
        // mode numbers have to survive too.
        EXPECT_EQ(GlobalValue(L"ModeCause"), c.causeAfter);
    }
}

TEST(ModeDeletion, ARefusedDeletionChangesNothing) {
    TempDevice device;
    PrepareProgramFiles();
    SetModeValue(1, L"Calendar Rule", L"5:2:X/");
    // Raw bytes of the file rather than one value, so a rewrite that changed only its layout would
    // also fail the comparison below.
    const std::string before = ReadHostFile(device.Host(ModeFilePath(1)));
    EXPECT_FALSE(DeleteMode(6)) << "no such mode";
    EXPECT_EQ(Names().size(), 5u);
    EXPECT_EQ(ReadHostFile(device.Host(ModeFilePath(1))), before);
}

}  // namespace
