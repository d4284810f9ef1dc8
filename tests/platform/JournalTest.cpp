// The device's journal: numbering, times, the printed form, the spellings of arguments, and
// how far back it reaches.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/base/Text.h"
#include "platform/clock/Clock.h"
#include "platform/process/DebugOutput.h"
#include "platform/storage/Database.h"
#include "platform/storage/Journal.h"
#include "support/ChildTask.h"
#include "support/TempDevice.h"

namespace {

// Times are compared by their first 16 characters, date, hour and minute. The clock starts at
// 18:00:05, so the test has 55 seconds before the minute would change.
TEST(Journal, LinesAreNumberedTimedAndPrinted) {
    mxbtest::TempDevice device;
    ASSERT_TRUE(platform::SetDeviceLocalTime(*platform::ParseLocalTime("2026-12-18T18:00:05")));
    platform::Journal("SetEvent", "BackLightChangeEvent");
    platform::Journal("AudioUpdateFromRegistry", "");
    auto lines = platform::ReadJournal(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].seq, 1);
    EXPECT_EQ(lines[1].seq, 2);
    EXPECT_EQ(lines[0].time.substr(0, 16), "2026-12-18T18:00")
        << "the device's clock, not the host's";
    EXPECT_EQ(lines[0].pid, getpid());
    // The expected head takes the time from the line itself, so the printed form can be checked
    // exactly although the seconds are not known beforehand.
    const std::string head = "1 " + lines[0].time + " " + std::to_string(getpid()) + " ";
    EXPECT_EQ(lines[0].Format(), head + "SetEvent BackLightChangeEvent");
    EXPECT_EQ(lines[1].Format(),
              "2 " + lines[1].time + " " + std::to_string(getpid()) + " AudioUpdateFromRegistry")
        << "no trailing blank without arguments";

    auto since = platform::ReadJournal(1);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(since[0].operation, "AudioUpdateFromRegistry");
    // The second argument caps the count: two lines are there, one comes back.
    EXPECT_EQ(platform::ReadJournal(0, 1).size(), 1u);
}

// The exit code is the child's answer: 0 when the text parsed and the clock was set, 1 when either
// failed.
MXB_CHILD_TASK(SetDeviceClock) {
    auto time = platform::ParseLocalTime(args.at(0));
    return time && platform::SetDeviceLocalTime(*time) ? 0 : 1;
}

TEST(Journal, LinesFollowAClockThatAnotherProcessSetMeanwhile) {
    mxbtest::TempDevice device;
    ASSERT_TRUE(platform::SetDeviceLocalTime(*platform::ParseLocalTime("2026-12-18T18:00:05")));
    platform::WriteBatch batch;
    platform::Journal("SetEvent", "before");
    // Waiting for another process commits what the batch holds; the batch goes on after it.
    device.Device().Db().FlushBatch();
    ASSERT_EQ(mxbtest::WaitChild(mxbtest::StartChild("SetDeviceClock", {"2031-05-01T09:30:00"})),
              0);
    // The clock must be looked up again for this line. A time offset remembered from the first
    // line would still print 2026.
    platform::Journal("SetEvent", "after");
    auto lines = platform::ReadJournal(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].time.substr(0, 16), "2026-12-18T18:00");
    EXPECT_EQ(lines[1].time.substr(0, 16), "2031-05-01T09:30");
}

TEST(Journal, ArgumentSpellings) {
    EXPECT_EQ(platform::JournalHex(0x66666666), "0x66666666");
    // Eight digits is the default width, zeros filled in on the left; the second argument sets
    // another width.
    EXPECT_EQ(platform::JournalHex(0x6666), "0x00006666");
    EXPECT_EQ(platform::JournalHex(0x6666, 4), "0x6666");
    struct Case {
        const wchar_t* text;
        const char* spelled;
    } cases[] = {
        {L"mystic ", "\"mystic \""},
        {L"", "\"\""},
        {L"say \"hi\"", "\"say \\\"hi\\\"\""},
        {L"\\Windows\\a.wav", "\"\\\\Windows\\\\a.wav\""},
        {L"two\r\nlines", "\"two\\r\\nlines\""},
        {L"caf\u00E9", "\"caf\xC3\xA9\""},  // UTF-8 in the journal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::JournalText(c.text), c.spelled);
        // A reader of the journal gets the text back whole, and what follows it.
        std::string line = std::string(c.spelled) + " 0x00000001";
        std::string_view rest;
        EXPECT_EQ(platform::ReadJournalText(line, &rest), platform::ToUtf8(c.text));
        // The blank that separates two arguments is consumed as well, so the rest starts right at
        // the next one.
        EXPECT_EQ(rest, "0x00000001");
    }
    // No complete quoted text: empty, no opening quote, no closing quote, and an escape with
    // nothing behind it.
    for (const char* none : {"", "plain", "\"unclosed", "\"ends in a backslash\\"})
        EXPECT_FALSE(platform::ReadJournalText(none)) << none;
}

TEST(Journal, DebugOutputAndTheNewestLine) {
    mxbtest::TempDevice device;
    EXPECT_EQ(platform::LastJournalSeq(), 0);
    OutputDebugStringW(L"switch\tcause=time\nsummary=\"x\"");
    // A null text adds no line, so the count below stays at one.
    OutputDebugStringW(nullptr);
    auto lines = platform::ReadJournal(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].operation, "OutputDebugStringW");
    // The tab stays as it is, while the line feed and the quotes are escaped.
    EXPECT_EQ(lines[0].arguments, "\"switch\tcause=time\\nsummary=\\\"x\\\"\"");
    EXPECT_EQ(platform::LastJournalSeq(), lines[0].seq);
}

TEST(Journal, KeepsTheNewestLinesAndDropsOlderOnes) {
    mxbtest::TempDevice device;
    {
        // The inner block ends the batch before the lines are counted.
        platform::WriteBatch batch;
        for (std::int64_t i = 0; i < platform::kJournalKeep + 1000; ++i)
            platform::Journal("keybd_event", "0x87");
    }
    auto& st = device.Device().Db().Prepare("SELECT COUNT(*), MIN(seq), MAX(seq) FROM journal");
    ASSERT_TRUE(st.Step());
    // The count may lie anywhere from kJournalKeep up to 999 above it, so trimming need not happen
    // at each write.
    EXPECT_GE(st.Int(0), platform::kJournalKeep);
    EXPECT_LT(st.Int(0), platform::kJournalKeep + 1000) << "older lines go";
    EXPECT_GT(st.Int(1), 1);
    EXPECT_EQ(st.Int(2), platform::kJournalKeep + 1000) << "numbers go on for the device's life";
    // One row was fetched and the query not run to its end; the reset finishes it before the
    // device goes away.
    st.Reset();
}

TEST(Journal, WithoutADeviceNothingHappens) {
    mxbtest::TempDevice device;
    // A plain file stands where a parent folder would have to be, so no device folder can exist
    // below it.
    mxbtest::WriteHostFile(device.Folder().parent_path() / "file", "x");
    platform::Device::Select(device.Folder().parent_path() / "file" / "device");
    platform::Journal("SetEvent", "x");  // must not crash
    EXPECT_TRUE(platform::ReadJournal(0).empty());
}

}  // namespace
