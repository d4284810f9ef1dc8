// "SetMode" run as the real program on a standard test device: what the phone is set to, the
// order in which it got there, and who was told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ApplyTesting.h"
#include "core/RegistryValues.h"
#include "core/SimCode.h"
#include "platform/base/Text.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/events/Events.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/storage/Journal.h"
#include "platform/telephony/Sim.h"
#include "platform/telephony/Telephony.h"
#include "support/DeviceTool.h"
#include "support/JournalLines.h"
#include "support/ProgramFiles.h"
#include "support/WaitFor.h"

using namespace core;

namespace {

using applytest::ServiceStatus;

// Runs the built program against a device of its own for each test. The radio is off at the start,
// so a mode that wants it on makes a real switch, which is what sends the SIM code and registers
// the phone; with the radio on already, neither would happen.
class SetModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mxbtest::PrepareProgramFiles();
        applytest::SetRadio(LINEEQUIPSTATE_MINIMUM);
    }

    // Runs the program and gives the journal lines of its process.
    static std::vector<platform::JournalLine> SetMode(const char* mode) {
        // The mark is taken before the program starts, and Run gives back its exit code and error
        // output, so the journal is read after the program has ended. A bad exit code or error
        // text fails the test, but the lines are still returned.
        std::int64_t since = mxbtest::JournalEnd();
        mxbtest::RunResult run = mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), {"SetMode", mode});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        std::vector<platform::JournalLine> lines;
        // Stays 0 until the first registry write shows which process is the program.
        long program = 0;
        for (const auto& line : platform::ReadJournal(since)) {
            // The program is the process that writes the registry; others only receive.
            if (!program && line.operation == "RegSetValueExW")
                program = line.pid;
            lines.push_back(line);
        }
        // A second pass is needed because the program's first lines, such as the debug text of the
        // switch, come before the write that gives its process away. If nothing wrote to the
        // registry, no process is known and the list comes out empty.
        std::vector<platform::JournalLine> own;
        for (const auto& line : lines)
            if (line.pid == program)
                own.push_back(line);
        return own;
    }

    // GoogleTest makes a new fixture object for each test, so this device exists before SetUp runs
    // and is given up after the test; no test sees the settings of another.
    mxbtest::TempDevice device_;
};

// A journal line in short: the operation and, for a registry write, the value's name.
std::string Step(const platform::JournalLine& line) {
    if (line.operation != "RegSetValueExW")
        return line.operation;
    // The arguments of a write are the key, the value's name and the data, parted by blanks:
    // "HKEY_CURRENT_USER\ControlPanel\AutoPickUp Ring dword:0x00000003" gives "Ring". This holds
    // as long as neither the key nor the name has a blank in it.
    std::size_t name = line.arguments.find(' ') + 1;
    return line.arguments.substr(name, line.arguments.find(' ', name) - name);
}

TEST_F(SetModeTest, QuietSwitchesTheStandardPhone) {
    auto journal = SetMode("2");
    const HKEY cu = HKEY_CURRENT_USER;
    // The system volume packs 16 bits for each of two channels into one number, so level 2 has
    // 0x6666 in it twice. The phone's own volume further down is a single 0x6666.
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\Volume", L"Volume"), 0x66666666u);
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\Volume", L"Ringer"), 0x66666666u);
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\SoundCategories\\Ring", L"InitVol"), 2u);
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\Phone", L"Vol"), 0x6666u);
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\Phone", L"Ringer"), 0x6666u);
    EXPECT_EQ(ServiceStatus("Phone device 0"), "\"Cellular Phone\", handset volume 0x6666");
    EXPECT_EQ(ServiceStatus("Wave volume"), "0x66666666");
    EXPECT_EQ(ReadText(cu, L"\\ControlPanel\\Sounds\\RingTone0", L"Script"), L"v3w3apw3r");
    EXPECT_EQ(ReadText(cu, L"\\ControlPanel\\Sounds\\RingTone0", L"Sound"), L"mystic ");
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\AutoPickUp", L"Ring"), 3u);
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\AutoPickUp", L"AutoPickUp"), 0u);
    EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\Volume", L"Mute"), 7u);
    struct Backlight {
        const wchar_t* value;
        DWORD expected;
    };
    // The first five values are for battery and the five with AC in their name for external power;
    // the mode sets both alike. Only the first element names its type, which the others in plain
    // braces take over.
    for (const Backlight& b : {Backlight{L"BacklightOnTap", 1},
                               {L"BatteryTimeoutUnchecked", 0},
                               {L"BatteryTimeout", 240},
                               {L"BrightNess", 6},
                               {L"OnOffBatt", 1},
                               {L"ACBacklightOnTap", 1},
                               {L"ACTimeoutUnchecked", 0},
                               {L"ACTimeout", 240},
                               {L"ACBrightNess", 6},
                               {L"OnOffAC", 1}}) {
        SCOPED_TRACE(platform::ToUtf8(b.value));
        EXPECT_EQ(ReadDword(cu, L"\\ControlPanel\\BackLight", b.value), b.expected);
    }
    const wchar_t* timeouts = L"\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, timeouts, L"BattSuspendTimeout"), 120u);
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, timeouts, L"ACSuspendTimeout"), 300u);
    // Each event is signalled once for the whole switch and not once for each value written. A
    // missing signal would leave those who wait for it with the old settings, and a second one
    // would make them load the same settings again.
    EXPECT_EQ(platform::NamedEventSignals(L"BackLightChangeEvent"), 1);
    EXPECT_EQ(platform::NamedEventSignals(L"PowerManager/ReloadActivityTimeouts"), 1);
    EXPECT_EQ(ServiceStatus("Radio"), "FULL (on)");
    EXPECT_EQ(ServiceStatus("Network registration"), "registered, automatic");
    EXPECT_EQ(ServiceStatus("Bluetooth (platform stack)"), "off");

    // Every kind the mode has a section for, which a first-run mode has for each kind with a
    // long enough name but the phone's ring, has the mode's settings now.
    auto kinds = platform::RegistrySubkeys(
        device_.Device(),
        platform::ParseRegistryPath(L"HKCU\\ControlPanel\\Notifications").value());
    ASSERT_TRUE(kinds);
    int set = 0;
    for (const std::wstring& kind : kinds.value()) {
        std::wstring key = L"\\ControlPanel\\Notifications\\" + kind;
        // The name comes from the key's own value, because the subkeys are mostly called by an
        // identifier. It decides two things here: whether the kind is long enough to have a
        // section, and what a failure prints.
        std::wstring name = *ReadText(cu, key.c_str(), L"");
        // A name of five characters is still passed over, and one of six is checked.
        if (kind == L"Phone" || name.size() <= 5)
            continue;
        SCOPED_TRACE(platform::ToUtf8(name));
        EXPECT_EQ(ReadDword(cu, key.c_str(), L"Options"), 0x40000008u);
        EXPECT_EQ(ReadDword(cu, key.c_str(), L"Duration"), 10u);
        ++set;
    }
    // Without this count the loop would also pass if it had skipped every kind.
    EXPECT_EQ(set, 7);

    // The order is part of what is tested. The number of rings comes before the pick-up flag, the
    // events come only after all backlight and suspend values are written, so that whoever wakes
    // reads the new ones, and the SIM gets its code between the radio's switch and the
    // registration. Names appear without their keys: the first "Ringer" belongs to the system
    // volume and the second to the phone.
    std::vector<std::string> steps;
    for (const auto& line : journal)
        steps.push_back(Step(line));
    // The switch's record first, then the mode's settings in their order.
    std::vector<std::string> expected = {"OutputDebugStringW",
                                         "Volume",
                                         "waveOutSetVolume",
                                         "Ringer",
                                         "InitVol",
                                         "Vol",
                                         "Ringer",
                                         "phoneSetVolume",
                                         "Script",
                                         "Sound",
                                         "Ring",
                                         "AutoPickUp",
                                         "Mute",
                                         "AudioUpdateFromRegistry",
                                         "BthSetMode",
                                         "ON",
                                         "BacklightOnTap",
                                         "BatteryTimeoutUnchecked",
                                         "BatteryTimeout",
                                         "BrightNess",
                                         "OnOffBatt",
                                         "ACBacklightOnTap",
                                         "ACTimeoutUnchecked",
                                         "ACTimeout",
                                         "ACBrightNess",
                                         "OnOffAC",
                                         "BattSuspendTimeout",
                                         "ACSuspendTimeout",
                                         "AudioUpdateFromRegistry",
                                         "SetEvent",
                                         "SetEvent",
                                         "lineSetEquipmentState",
                                         "SimUnlockPhone",
                                         "lineRegister"};
    // The notifications come last, with three writes for each of seven kinds, so 21 more steps.
    // The names alone do not show which kind a write went to; the loop over the kinds above covers
    // that.
    for (int kind = 0; kind < 7; ++kind)
        for (const char* value : {"Options", "Duration", "Wave"})
            expected.push_back(value);
    EXPECT_EQ(steps, expected);
}

TEST_F(SetModeTest, APersonSeesTheModeInTheStatus) {
    // The status is asked of a separate program after SetMode has ended, so what it shows can come
    // only from what the switch left on the device.
    SetMode("1");
    mxbtest::RunResult status = mxbtest::Tool({"status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    struct Line {
        const char* label;
        const char* value;
    };
    // Level 1 gives 0x3333 for a channel, where level 2 gives 0x6666. The ring tone is shown in
    // quotes, which keeps its trailing blank visible. The number of rings is shown although
    // automatic pick-up is off, as the two are stored separately.
    const Line lines[] = {
        {"Current mode", "1 \"Mute\""},
        {"System volume", "level 1 (0x33333333)"},
        {"Speaker volume", "level 1 (0x00003333)"},
        {"Ring script", "\"av3w3r\""},
        {"Ring tone", "\"mystic \""},
        {"Auto pick-up", "off, after 3 rings"},
        {"Sound mask", "0"},
        {"Headset", "off"},
        {"Backlight on battery", "light on, brightness 5, time-out 240 s, on at a tap yes"},
        {"Suspend time-out", "battery 120 s, external power 300 s"},
        {"Radio", "MINIMUM (off)"},
        {"Bluetooth (platform stack)", "off"},
    };
    for (const Line& line : lines)
        EXPECT_EQ(mxbtest::StatusValue(status.out, line.label), line.value);
}

// What reached the SIM, and what the program said of its code, in one run's journal lines.
std::vector<std::string> SimCodeLines(const std::vector<platform::JournalLine>& lines) {
    // Journaled debug text begins with a quote, so the switch's record is known by a quote, the
    // word "switch" and a tab at its very start. Lines of the SIM keep their arguments, which tell
    // how the attempt ended.
    std::vector<std::string> said;
    for (const auto& line : lines)
        if (line.operation == "SimUnlockPhone" ||
            (line.operation == "OutputDebugStringW" &&
             line.arguments.rfind("\"switch\t", 0) != 0))  // the switch's own record aside
            said.push_back(line.operation + " " + line.arguments);
    return said;
}

// A code the SIM refused costs one attempt, not one a switch: it is kept back until the mode
// holds another code, and a person sees why the phone stays locked.
TEST_F(SetModeTest, ACodeTheSimRefusedIsNotSentAgainUntilTheModeHoldsAnother) {
    // The SIM wants 2468 while mode 2 holds 1357, so the first code sent is bound to be wrong.
    ASSERT_TRUE(platform::InsertSim(L"2468"));
    mxbtest::SetModeValue(2, L"Sim Code", SealSimCode(L"1357"));
    const std::string refused =
        "OutputDebugStringW \"SIM code refused by the SIM: it is not sent again until the mode "
        "holds another code\"";
    const std::string keptBack =
        "OutputDebugStringW \"SIM code not sent: the SIM refused it before; it is sent again once "
        "the mode holds another code\"";
    // Mute turns the radio off and Quiet on again: each switch to Quiet gives the SIM its code.
    std::vector<std::string> said;
    // Only the lines of the switch to Quiet are collected. The first round gives two, the SIM's
    // answer and the notice of the refusal, and the next two rounds give one each, so four in all.
    // Sent every time, the wrong code would have used up all three attempts and blocked the SIM.
    for (int i = 0; i < 3; ++i) {
        SetMode("1");
        for (const std::string& line : SimCodeLines(SetMode("2")))
            said.push_back(line);
    }
    EXPECT_EQ(said, (std::vector<std::string>{"SimUnlockPhone **** wrong, 2 attempts left", refused,
                                              keptBack, keptBack}));
    mxbtest::RunResult status = mxbtest::Tool({"status"});
    // Two of three attempts are left after three switches, which shows from the SIM's side that
    // the code went out once.
    EXPECT_EQ(mxbtest::StatusValue(status.out, "SIM"), "locked, 2 attempts left");
    EXPECT_EQ(mxbtest::StatusValue(status.out, "SIM code"),
              "refused by the SIM, not sent again until changed: mode 2 \"Quiet\"");
    EXPECT_EQ(status.out.find("1357"), std::string::npos) << status.out;

    struct Case {
        const char* rule;
        int mode;
        const wchar_t* code;
        std::vector<std::string> said;
    };
    // The rows run on one device and in this order: the refusal from above still stands for the
    // first two, and the last one unlocks the SIM. The second row leaves 1357 in mode 3, on which
    // the final status depends.
    const Case cases[] = {
        {"the same code sealed anew is the code the SIM refused", 2, L"1357", {keptBack}},
        {"another mode that holds the refused code keeps it back too", 3, L"1357", {keptBack}},
        {"another code is sent", 2, L"2468", {"SimUnlockPhone **** unlocked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The code is sealed again for every row, and in the second it goes into a different mode.
        // A refusal remembered by mode number would let that one through and cost another attempt.
        mxbtest::SetModeValue(c.mode, L"Sim Code", SealSimCode(c.code));
        // Mute turns the radio off again; if it stayed on, the next mode would have no reason to
        // send a code, and the row would show nothing.
        SetMode("1");
        // The temporary string lives until the end of the whole expression, so its pointer stays
        // valid while the program runs.
        EXPECT_EQ(SimCodeLines(SetMode(std::to_string(c.mode).c_str())), c.said);
    }
    status = mxbtest::Tool({"status"});
    EXPECT_EQ(mxbtest::StatusValue(status.out, "SIM"), "unlocked");
    // The SIM is open now, yet the refusal is still reported for mode 3, because that mode still
    // holds the refused code. Mode 2 is no longer named, since its code was changed.
    EXPECT_EQ(mxbtest::StatusValue(status.out, "SIM code"),
              "refused by the SIM, not sent again until changed: mode 3 \"Normal\"");
}

TEST_F(SetModeTest, TheTodayItemHearsOfEverySetModeAndALookAlikeTrayOfNone) {
    // The titles probe the match: "MXBTODAY" and "mxbToday" differ in case and have other words
    // around them but must be found, while "MXBTray x" must not pass for the tray.
    mxbtest::Background today({"window", "Some MXBTODAY item"});
    mxbtest::Background lookAlike({"window", "MXBTray x"});
    mxbtest::Background screen({"window", "Today screen"});
    // The nested window names this one as its parent, so the parent has to exist before the nested
    // one is started.
    ASSERT_TRUE(mxbtest::WaitFor([] { return mxbtest::WindowOwner(L"Today screen") != 0; }));
    mxbtest::Background nested({"window", "mxbToday in a frame", "--parent", "Today screen"});
    // All windows have to be there before the first switch. One that opened later would miss a
    // refresh, and its count would be 1 instead of 2.
    ASSERT_TRUE(mxbtest::WaitFor([] {
        return mxbtest::WindowOwner(L"Some MXBTODAY item") && mxbtest::WindowOwner(L"MXBTray x") &&
               mxbtest::WindowOwner(L"mxbToday in a frame");
    }));
    std::int64_t since = mxbtest::JournalEnd();
    SetMode("2");
    SetMode("4");
    std::map<std::string, int> refreshes;
    std::int64_t firstReceived = 0;
    std::int64_t firstWrite = 0;
    for (const auto& line : platform::ReadJournal(since)) {
        if (line.operation == "MessageReceived" &&
            line.arguments.find(" 0x628 0 0") != std::string::npos) {
            // Cuts off what stands before the quoted title, so the same window has the same key in
            // both runs and its refreshes add up.
            ++refreshes[line.arguments.substr(line.arguments.find('"'))];
            // Keeps the first number and lets later ones pass. 0 means that none was seen yet.
            firstReceived = firstReceived ? firstReceived : line.seq;
        }
        // The earliest write of both runs, so it belongs to the switch to mode 2, as does the
        // first message. The numbers can be compared across processes because all of them write to
        // one journal.
        if (line.operation == "RegSetValueExW" && !firstWrite)
            firstWrite = line.seq;
    }
    EXPECT_EQ(refreshes, (std::map<std::string, int>{{"\"Some MXBTODAY item\" 0x628 0 0", 2},
                                                     {"\"mxbToday in a frame\" 0x628 0 0", 2}}))
        << "only the exact title \"MXBTray\" is the tray";
    // If no message had come, its number would still be 0 and this check would hold; the map
    // compared above rules that out.
    EXPECT_LT(firstReceived, firstWrite) << "the refresh comes before the mode is applied";
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"4");
}

// A global settings file that another program saved with a stray NUL, or in UTF-16: SetMode
// changes the mode it records and nothing else of the file.
TEST_F(SetModeTest, KeepsEveryByteOfAGlobalFileWithANulOrInUtf16) {
    const std::filesystem::path file = device_.Host(GlobalSettingsPath());
    const std::string plain = mxbtest::ReadHostFile(file);
    // The run on the untouched file shows what a switch to mode 4 changes. Its result is the
    // pattern for the other two forms.
    SetMode("4");
    const std::string plainAfter = mxbtest::ReadHostFile(file);
    // If the switch had changed nothing, comparing the other forms with it would prove nothing, so
    // the test stops here.
    ASSERT_NE(plain, plainAfter);
    auto nulAfterLine4 = [](std::string bytes) {
        std::size_t at = 0;
        for (int line = 0; line < 4; ++line)
            at = bytes.find('\n', at) + 1;
        return bytes.insert(at, 1, '\0');
    };
    // Writes the byte order mark FF FE and then each byte followed by a zero, which is UTF-16 with
    // the low byte first. This is right only for plain ASCII text.
    auto utf16 = [](const std::string& bytes) {
        std::string out = "\xFF\xFE";
        for (char c : bytes) {
            out += c;
            out += '\0';
        }
        return out;
    };
    // Each run records the moment of the user's choice and of its switch by the running clock, so
    // what a run wrote is expected with that run's own moments; every other byte is the first
    // run's.
    auto momentLine = [](const std::string& text, const char* key) {
        // Gives the key and its value without the closing bracket, so that the replacement leaves
        // the bracket in place. A key that is not there gives an empty text.
        const std::size_t at = text.find(std::string(key) + " : ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('>', at) - at);
    };
    // Undoes both forms, as it drops the byte order mark and every NUL. The moments can then be
    // looked up in the written file with an ordinary search.
    auto plainText = [](std::string bytes) {
        if (bytes.starts_with("\xFF\xFE"))
            bytes.erase(0, 2);
        std::erase(bytes, '\0');
        return bytes;
    };
    const std::pair<const char*, std::function<std::string(const std::string&)>> forms[] = {
        {"a NUL after line 4", nulAfterLine4}, {"UTF-16", utf16}};
    // Named members, not a structured binding: Clang 14 lets no lambda capture a binding.
    for (const auto& entry : forms) {
        const char* rule = entry.first;
        const std::function<std::string(const std::string&)>& form = entry.second;
        SCOPED_TRACE(rule);
        // Works on the plain text first and brings it into the tested form last. The moments are
        // replaced where the text can still be searched, and the NUL is placed by counting lines,
        // so a moment of another length does not shift it to a wrong line.
        auto expected = [&, &inForm = form](const std::string& written) {
            std::string text = plainAfter;
            for (const char* key : {"ModeChosenTime", "ModeCause"}) {
                const std::string line = momentLine(text, key);
                if (!line.empty())
                    text.replace(text.find(line), line.size(), momentLine(plainText(written), key));
            }
            return inForm(text);
        };
        // Each form starts from the file as it was before any switch, so nothing the previous form
        // left behind can take part.
        mxbtest::WriteHostFile(file, form(plain));
        SetMode("4");
        const std::string first = mxbtest::ReadHostFile(file);
        EXPECT_EQ(first, expected(first));
        // The second run reads a file the program itself has written. A form that survived one
        // save but was misread afterwards, or a mark or NUL added each time, would show only now.
        SetMode("4");
        const std::string second = mxbtest::ReadHostFile(file);
        EXPECT_EQ(second, expected(second)) << "after a second save";
    }
}

// Links in the program's folder that lead out of the device are not followed: a mode file that
// is a link to a host file is no mode file, and a modes folder that is a link to a host folder
// gets nothing written into it.
TEST_F(SetModeTest, LinksOutOfTheDeviceAreNotFollowed) {
    // Lies beside the device's folder and not in it, so it stands for the rest of the host.
    const std::filesystem::path outside = device_.Folder().parent_path() / "host";
    std::filesystem::create_directories(outside / "folder");
    const std::filesystem::path mode4 = device_.Host(ModeFilePath(4));
    // The real mode file is moved and linked back under its old name. Its content is therefore a
    // good mode, and only the place it lies in can be the reason that it is not applied.
    std::filesystem::rename(mode4, outside / "MXBMode4.txt");
    std::filesystem::create_symlink(outside / "MXBMode4.txt", mode4);
    std::vector<std::string> steps;
    // The program still has to end with exit code 0, which the helper checks. As the helper
    // returns only the lines of a process that wrote to the registry, an empty list is the
    // expected outcome.
    for (const auto& line : SetMode("4"))
        steps.push_back(line.operation);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "RegSetValueExW"), 0)
        << "the host's file was applied";

    const std::filesystem::path modes = device_.Host(ModesFolder());
    // Removing a folder does not follow links, so the link to mode 4 goes while the file it leads
    // to stays on the host.
    std::filesystem::remove_all(modes);
    std::filesystem::create_directory_symlink(outside / "folder", modes);
    // Started directly and not through the helper, because the exit code is of no interest here:
    // all that counts is that the linked folder stays empty.
    mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), {"SetMode", "2"});
    EXPECT_TRUE(std::filesystem::is_empty(outside / "folder"));
}

}  // namespace
