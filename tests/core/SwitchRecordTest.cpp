// The switch record, one line that the program writes and mxbdevice reads: what is written
// reads back field by field, a text keeps to its one field, and a line of another kind is none.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/SwitchRecord.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "support/TempDevice.h"

using namespace core::switchrecord;

namespace {

using Fields = std::map<std::string, std::string>;

struct RoundTrip {
    const char* what;
    std::wstring_view cause;
    std::vector<Field> fields;
    Fields read;  // besides ms, at and cause
};

const RoundTrip kRoundTrips[] = {
    {"a person's choice, no more fields", kSetMode, {{kMode, L"2"}}, {{"mode", "2"}}},
    {"a switch time's step",
     kTime,
     {{kMode, L"3"},
      {kCurrent, L"3"},
      {kHold, L"0"},
      {kBack, L""},
      {kApplies, L"1"},
      {kDays, L"12345"},
      {kClock, L"07:30"}},
     {{"mode", "3"},
      {"current", "3"},
      {"hold", "0"},
      {"back", ""},
      {"applies", "1"},
      {"days", "12345"},
      {"time", "07:30"}}},
    {"an appointment's start with its rule and summary",
     kStart,
     {{kMode, L"5"},
      {kRule, L"5:2:Meeting/"},
      {kBusy, L"2"},
      {kCategories, L"Meeting,Work"},
      {kSummary, L"Stand-up = daily"}},
     {{"mode", "5"},
      {"rule", "5:2:Meeting/"},
      {"busy", "2"},
      {"categories", "Meeting,Work"},
      {"summary", "Stand-up = daily"}}},
    // A tab or a line break would start another field or line.
    {"tabs and line breaks become blanks",
     kEnd,
     {{kSummary, L"Lunch\twith\nAnna\r"}},
     {{"summary", "Lunch with Anna "}}},
    // The line is also kept as a settings file's value, which "<" and ">" would end.
    {"angle brackets become parentheses",
     kReleased,
     {{kCategories, L"<Personal>"}},
     {{"categories", "(Personal)"}}},
    {"letters beyond ASCII",
     kMenu,
     {{kSummary, L"R\u00e9union \u20ac"}},
     {{"summary", "R\u00e9union \u20ac"}}},
};

TEST(SwitchRecord, WhatIsWrittenReadsBackFieldByField) {
    mxbtest::TempDevice device;
    const ULONGLONG moment = platform::FileTimeFromMs(1767254400000);  // 2026-01-01 08:00 UTC
    for (const RoundTrip& trip : kRoundTrips) {
        SCOPED_TRACE(trip.what);
        const std::wstring line = RecordText(moment, trip.cause, trip.fields);
        EXPECT_EQ(line.find(L'\n'), std::wstring::npos);
        auto read = ReadRecord(platform::ToUtf8(line));
        ASSERT_TRUE(read.has_value()) << platform::ToUtf8(line);
        Fields expected = trip.read;
        expected["ms"] = "1767254400000";
        expected["at"] = platform::FormatLocalMoment(1767254400000);
        expected["cause"] = platform::ToUtf8(trip.cause);
        EXPECT_EQ(*read, expected);
    }
}

TEST(SwitchRecord, OtherLinesAreNone) {
    for (const char* line :
         {"", "switched\tms=1", "Switch\tms=1", "mode\t2\tQuiet", "ms=1\tswitch"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ReadRecord(line).has_value());
    }
}

}  // namespace
