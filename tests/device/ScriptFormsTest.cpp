// The listings of mxbdevice in the forms for scripts: TSV and JSON read back to the same records,
// each field whole (tabs, line ends, quotes, backslashes and non-Latin text in a device's own
// texts), and those records say what the people's form says.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/schedule/Schedule.h"
#include "support/DeviceTool.h"
#include "support/ScriptForms.h"
#include "support/TestCalendar.h"
#include "support/WaitFor.h"

namespace {

using namespace mxbtest;

// Lines of a text, without their ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

constexpr const char* kTrickyTitle = "Tab\tand \"quote\" \\ Zeitplan \xe4\xbc\x9a\xe8\xae\xae";

class ScriptForms : public ::testing::Test {
  protected:
    ScriptForms() {
        SetDeviceClock("2027-03-01T08:00:00");
        // A summary with a line end, quotes, a comma and non-Latin text; two categories.
        WriteDeviceCalendar(
            IcsCalendar("BEGIN:VEVENT\nUID:a\nSUMMARY:Review \"Q1\"\\, caf\xc3\xa9\\nsecond line\n"
                        "CATEGORIES:Work,Meeting\nDTSTART:20270301T090000\nDTEND:20270301T100000\n"
                        "END:VEVENT\nBEGIN:VEVENT\nUID:b\nSUMMARY:Holiday\nTRANSP:TRANSPARENT\n"
                        "DTSTART;VALUE=DATE:20270302\nDTEND;VALUE=DATE:20270303\nEND:VEVENT"));
        SYSTEMTIME at{};
        at.wYear = 2027;
        at.wMonth = 3;
        at.wDay = 1;
        at.wHour = 9;
        EXPECT_TRUE(CeRunAppAtTime(L"\\Program Files\\MXBTools\\MXBTools.exe", &at));
    }

    TempDevice device_;
};

struct Listing {
    std::vector<std::string> args;
    std::vector<std::string> names;
    // What the records say against the people's form of the same command.
    std::function<void(const std::vector<Record>&, const std::string& people)> agrees;
};

TEST_F(ScriptForms, TsvAndJsonReadBackToWhatThePeoplesFormShows) {
    Background window({"window", kTrickyTitle});
    ASSERT_TRUE(WaitFor([] { return WindowOwner(platform::FromUtf8(kTrickyTitle)) != 0; }))
        << "the window never came up";
    ASSERT_EQ(Tool({"send", kTrickyTitle, "WM_NULL"}).exitCode, 0);

    const std::vector<Listing> listings = {
        {{"journal"},
         {"seq", "time", "pid", "operation", "arguments"},
         [](const std::vector<Record>& records, const std::string& people) {
             std::vector<std::string> lines;
             for (const Record& r : records)
                 lines.push_back(r.at("seq") + " " + r.at("time") + " " + r.at("pid") + " " +
                                 r.at("operation") +
                                 (r.at("arguments").empty() ? "" : " " + r.at("arguments")));
             EXPECT_EQ(lines, Lines(people));
             EXPECT_FALSE(records.empty());
         }},
        {{"schedule"},
         {"time", "program"},
         [](const std::vector<Record>& records, const std::string& people) {
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].at("time"), "2027-03-01T09:00:00");
             EXPECT_EQ(records[0].at("program"), "\\Program Files\\MXBTools\\MXBTools.exe");
             EXPECT_EQ(records[0].at("time") + " " + records[0].at("program") + "\n", people);
         }},
        {{"calendar", "show"},
         {"start", "end", "busy", "all_day", "categories", "summary"},
         [](const std::vector<Record>& records, const std::string& people) {
             ASSERT_EQ(records.size(), 2u);
             EXPECT_EQ(Lines(people).size(), 2u);
             EXPECT_EQ(records[0],
                       (Record{{"start", "2027-03-01T09:00:00"},
                               {"end", "2027-03-01T10:00:00"},
                               {"busy", "busy"},
                               {"all_day", "false"},
                               {"categories", "Work, Meeting"},
                               {"summary", "Review \"Q1\", caf\xc3\xa9\nsecond line"}}));
             EXPECT_EQ(records[1].at("busy"), "free");
             EXPECT_EQ(records[1].at("all_day"), "true");
             EXPECT_EQ(
                 people.rfind(records[0].at("start") + " " + records[0].at("end") + " busy ", 0),
                 0u);
         }},
        {{"windows"},
         {"handle", "pid", "parent", "class", "title", "visible"},
         [&window](const std::vector<Record>& records, const std::string& people) {
             EXPECT_EQ(Lines(people).size(), records.size() + 1) << "a header and a line each";
             int found = 0;
             for (const Record& r : records) {
                 if (r.at("title") != kTrickyTitle)
                     continue;
                 ++found;
                 EXPECT_EQ(r.at("pid"), std::to_string(window.Pid()));
                 EXPECT_EQ(r.at("parent"), "");
                 EXPECT_NE(people.find(r.at("handle")), std::string::npos);
             }
             EXPECT_EQ(found, 1);
         }},
        {{"status"},
         {},
         [](const std::vector<Record>& records, const std::string& people) {
             ASSERT_EQ(records.size(), 1u);
             const Record& status = records[0];
             for (const auto& [name, label] : {std::pair{"device", "Device"},
                                               {"current_mode", "Current mode"},
                                               {"ring_tone", "Ring tone"},
                                               {"watcher", "Watcher"},
                                               {"pending_start", "Pending start"},
                                               {"live_windows", "Live windows"}})
                 EXPECT_EQ(status.at(name), StatusValue(people, label)) << name;
             EXPECT_EQ(status.count("clock"), 1u);
         }},
    };
    for (const Listing& listing : listings) {
        SCOPED_TRACE(listing.args[0]);
        auto with = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = listing.args;
            args.insert(args.end(), extra.begin(), extra.end());
            RunResult run = Tool(args);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            return run.out;
        };
        std::string people = with({});
        ReadRecords tsv = ReadTsv(with({"--format", "tsv"}));
        ReadRecords json = ReadJson(with({"--format=json"}));
        ASSERT_EQ(tsv.error, "");
        ASSERT_EQ(json.error, "");
        if (!listing.names.empty()) {
            EXPECT_EQ(tsv.names, listing.names);
        }
        EXPECT_EQ(tsv.records.size(), json.records.size());
        // The clock runs on between two runs of status, and so does the journal between two
        // runs of journal (each run journals nothing, but the records must match as far as
        // both reach).
        for (std::size_t i = 0; i < tsv.records.size() && i < json.records.size(); ++i) {
            Record a = tsv.records[i], b = json.records[i];
            a.erase("clock");
            b.erase("clock");
            EXPECT_EQ(a, b) << "record " << i;
        }
        listing.agrees(json.records, people);
    }
}

TEST_F(ScriptForms, AnEmptyListingIsAHeaderOrAnEmptyArray) {
    ASSERT_EQ(Tool({"calendar", "clear"}).exitCode, 0);
    struct Case {
        const char* format;
        const char* out;
    };
    for (const Case& c :
         {Case{"tsv", "start\tend\tbusy\tall_day\tcategories\tsummary\n"}, Case{"json", "[]\n"}}) {
        RunResult shown = Tool({"calendar", "show", "--format", c.format});
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_EQ(shown.out, c.out);
    }
}

}  // namespace
