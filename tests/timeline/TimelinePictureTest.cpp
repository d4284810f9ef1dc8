// mxbtimeline's picture of the coming days: the reader of its text, each wrong line named by its
// number, the picture's size and colours where the bands lie, and the program itself run as
// mxbdevice preview runs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ReadOnlyFolder.h"
#include "support/TempDevice.h"
#include "timeline/TimelinePicture.h"

namespace fs = std::filesystem;

namespace {

// Reads a text the test expects to be right. ADD_FAILURE does not stop the test, so an error is
// reported with its line and message and the caller goes on with an empty Timeline. Tests that
// index into the result therefore check its sizes with ASSERT first.
timeline::Timeline Read(const std::string& text) {
    auto read = timeline::ReadTimeline(text);
    if (auto* error = std::get_if<timeline::ReadError>(&read)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message.toStdString();
        return {};
    }
    return std::get<timeline::Timeline>(read);
}

// One text the reader must refuse. The test's name is made from what, so it has to stay unique
// even after its spaces and hyphens have become underscores.
struct WrongInput {
    const char* what;
    std::string text;
    // Counted from 1. It is 0 where no single line is at fault, as when the text has no day line
    // at all.
    int line;
    // Only the beginning of the expected message, as the test compares with startsWith. A row may
    // stop before a long list, as "BUSY 4 is not one of 0 (free)" does.
    const char* message;
};

std::string ManyDays(int days) {
    std::string text;
    for (int day = 0; day < days; ++day)
        text += "day\tD\n";
    return text;
}

const WrongInput kWrongInputs[] = {
    {"blank line", "day\tMon\n\nday\tTue\n", 2, "blank line"},
    {"unknown record", "day\tMon\nbnad\t0\t0\t60\t0\n", 2, "unknown record \"bnad\""},
    {"record without fields", "day\tMon\nswitch\n", 2, "switch needs the fields ROW MINUTE N"},
    {"field missing", "day\tMon\nband\t0\t0\t90\n", 2, "band needs the fields ROW FROM TO N"},
    {"text missing", "day\tMon\nmark\t0\t60\t90\t2\n", 2,
     "mark needs the fields ROW FROM TO BUSY TEXT"},
    {"field too many", "day\tMon\nband\t0\t0\t1440\t0\t\n", 2,
     "band has more fields than ROW FROM TO N"},
    {"letters in a number", "day\tMon\nband\t0\t0\t9x\t0\n", 2, "TO \"9x\" is not a number"},
    {"negative number", "day\tMon\nband\t0\t-5\t90\t0\n", 2, "FROM \"-5\" is not a number"},
    {"carriage return", "day\tMon\r\nband\t0\t0\t60\t0\r\n", 2, "N \"0\r\" is not a number"},
    {"row without day", "day\tMon\nband\t1\t0\t90\t0\n", 2, "row 1 has no day line before it"},
    {"row before its day", "band\t0\t0\t90\t0\nday\tMon\n", 1, "row 0 has no day line before it"},
    {"band backwards", "day\tMon\nband\t0\t90\t60\t0\n", 2, "FROM 90 is not before TO 60"},
    {"band of no length", "day\tMon\nband\t0\t60\t60\t0\n", 2, "FROM 60 is not before TO 60"},
    {"band past midnight", "day\tMon\nband\t0\t0\t1441\t0\n", 2, "TO 1441 is past the day's end"},
    {"band overlap", "day\tMon\nband\t0\t0\t600\t0\nband\t0\t500\t900\t0\n", 3,
     "the band overlaps the band of line 2"},
    {"band of an unnamed mode", "day\tMon\nband\t0\t0\t60\t3\n", 2,
     "mode 3 has no mode line before it"},
    {"band of mode 8", "mode\t7\tX\nday\tMon\nband\t0\t0\t60\t8\n", 3,
     "mode 8 is not one of 1 to 7"},
    {"mode 0 named", "mode\t0\tNone\n", 1, "mode 0 is not one of 1 to 7"},
    {"mode named twice", "mode\t1\tA\nmode\t1\tB\n", 2, "mode 1 is named already on line 1"},
    {"mode without name", "mode\t1\t\n", 1, "mode 1 has no name"},
    {"second title", "title\ta\nday\tMon\ntitle\tb\n", 3,
     "a second title (the first is on line 1)"},
    {"mark backwards", "day\tMon\nmark\t0\t60\t30\t2\tx\n", 2, "FROM 60 is not before TO 30"},
    {"mark past midnight", "day\tMon\nmark\t0\t60\t1500\t2\tx\n", 2,
     "TO 1500 is past the day's end"},
    {"mark of busy 4", "day\tMon\nmark\t0\t60\t90\t4\tx\n", 2, "BUSY 4 is not one of 0 (free)"},
    {"switch at midnight", "mode\t1\tA\nday\tMon\nswitch\t0\t1440\t1\n", 3,
     "MINUTE 1440 is past the day's last, 1439"},
    {"switch into mode 0", "day\tMon\nswitch\t0\t60\t0\n", 2, "mode 0 is not one of 1 to 7"},
    {"now twice", "day\tMon\nnow\t0\t60\nnow\t0\t70\n", 3, "a second now"},
    {"now past midnight", "day\tMon\nnow\t0\t1441\n", 2, "MINUTE 1441 is past the day's end"},
    {"now on no day", "day\tMon\nnow\t1\t60\n", 2, "row 1 has no day line before it"},
    {"text not UTF-8", "day\tMon\xff\n", 1, "the text is not UTF-8"},
    {"a day more than a year", ManyDays(367), 367, "more than 366 days"},
    {"no input", "", 0, "no day line"},
    {"no day", "title\tEmpty\nmode\t1\tA\n", 0, "no day line"},
};

class TimelineWrongInputTest : public ::testing::TestWithParam<WrongInput> {};

// get_if gives null when the text was read as a Timeline. The ASSERT ends the test there, before
// error is dereferenced.
TEST_P(TimelineWrongInputTest, NamesTheLine) {
    auto read = timeline::ReadTimeline(GetParam().text);
    auto* error = std::get_if<timeline::ReadError>(&read);
    ASSERT_NE(error, nullptr) << "read without an error";
    EXPECT_EQ(error->line, GetParam().line);
    EXPECT_TRUE(error->message.startsWith(QString::fromUtf8(GetParam().message)))
        << error->message.toStdString();
}

// GoogleTest takes only ASCII letters, digits and underscores in the name of a parameter and
// refuses duplicates. "text not UTF-8" becomes text_not_UTF_8.
INSTANTIATE_TEST_SUITE_P(Lines, TimelineWrongInputTest, ::testing::ValuesIn(kWrongInputs),
                         [](const auto& instance) {
                             std::string name;
                             // std::isalnum is undefined for a negative char, hence the cast to
                             // unsigned char below.
                             for (char c : std::string(instance.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The two bands of row 1 meet at minute 540, and that is no overlap: a band's end is not part of
// it. The mark from 600 to 600 is read, while a band from 60 to 60 is among the wrong inputs.
TEST(TimelineReaderTest, ReadsEveryRecord) {
    // The last line without its newline; a summary with a tab in it; an appointment of no
    // length; and a year of days, the most.
    timeline::Timeline t = Read(
        "title\tPhone: 2 days\n"
        "mode\t5\tMeeting room — no calls\n"
        "day\tMon 21 Dec\n"
        "day\tTue 22 Dec\n"
        "band\t1\t0\t540\t0\n"
        "band\t1\t540\t1440\t5\n"
        "mark\t1\t600\t600\t3\tFlight\tLH 123\n"
        "switch\t1\t540\t5");
    EXPECT_EQ(t.title, QStringLiteral("Phone: 2 days"));
    ASSERT_EQ(t.modes.size(), 1u);
    EXPECT_EQ(t.modes[0].number, 5);
    EXPECT_EQ(t.modes[0].name, QStringLiteral("Meeting room — no calls"));
    EXPECT_EQ(t.days,
              (std::vector<QString>{QStringLiteral("Mon 21 Dec"), QStringLiteral("Tue 22 Dec")}));
    ASSERT_EQ(t.bands.size(), 2u);
    EXPECT_EQ(t.bands[1].row, 1);
    EXPECT_EQ(t.bands[1].from, 540);
    EXPECT_EQ(t.bands[1].to, 1440);
    EXPECT_EQ(t.bands[1].mode, 5);
    ASSERT_EQ(t.marks.size(), 1u);
    EXPECT_EQ(t.marks[0].from, t.marks[0].to);
    EXPECT_EQ(t.marks[0].busy, timeline::Busy::OutOfOffice);
    // The text is a mark's last field and takes the rest of the line, tabs included. In a band the
    // same extra tab is an error, "band has more fields".
    EXPECT_EQ(t.marks[0].text, QStringLiteral("Flight\tLH 123"));
    ASSERT_EQ(t.switches.size(), 1u);
    EXPECT_EQ(t.switches[0].minute, 540);
    // With the row of 367 days among the wrong inputs, this tests the limit from both sides.
    EXPECT_EQ(Read(ManyDays(timeline::kMostRows)).days.size(), std::size_t(timeline::kMostRows));
}

// Qt lays out and draws text only inside its application: the offscreen one, as mxbtimeline
// makes it, made once for the whole test program and kept until it ends.
void EnsureDrawingApplication() {
    // Every test's SetUp comes here, but Qt allows one application object at a time, so only the
    // first call makes it.
    if (QGuiApplication::instance())
        return;
    // The platform is chosen while QGuiApplication is constructed, so this has to come first. The
    // 1 replaces a value the environment already has, so the tests need no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives. As plain
    // locals they would be gone when this function returns.
    static int argc = 1;
    static char name[] = "mxb_tests_timeline";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// A picture in a folder of its own, removed after the test.
class TimelinePictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureDrawingApplication();
        // mkdtemp writes the folder's real name over the six X's, so it needs a string of its own
        // to write into. Afterwards pattern is the path of the new folder.
        std::string pattern = (fs::temp_directory_path() / "mxbtimeline-XXXXXX").string();
        // A fatal failure in SetUp keeps the test's body from running, so no test writes into a
        // folder that was not made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    // Gives bare names, in whatever order the file system lists them. The tests compare the whole
    // list, so a temporary file left beside the picture fails them too. A test expecting two or
    // more files would have to sort first.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path().filename());
        return files;
    }
    fs::path folder;
};

// Mode 2's band with a gap before it, a band of no known mode, a meeting switched into.
const char kWeek[] =
    "title\tTest week\n"
    "mode\t2\tQuiet\n"
    "mode\t5\tMeeting\n"
    "day\tMon\n"
    "day\tTue\n"
    "day\tWed\n"
    "band\t0\t0\t540\t2\n"
    "band\t0\t540\t600\t5\n"
    "band\t0\t600\t1440\t0\n"
    "band\t1\t480\t1440\t2\n"
    "band\t2\t0\t1440\t5\n"
    "mark\t0\t540\t600\t2\tStand-up\n"
    "switch\t0\t540\t5\n"
    "switch\t1\t480\t2\n";

// The places to look at come from Layout, not from fixed pixels, so the drawing may move as long
// as Layout and DrawTimeline agree.
TEST_F(TimelinePictureTest, BandsInTheirModesColours) {
    const timeline::Timeline week = Read(kWeek);
    const timeline::Layout layout(week);
    EXPECT_FALSE(layout.Compact());
    EXPECT_GE(layout.Width(), 1100);
    EXPECT_LE(layout.Width(), 1300);
    struct Spot {
        int row;
        int minute;
        QColor colour;
    };
    // Row 1 has no band before minute 480, so minute 200 shows the bare track. Minute 1000 of row
    // 0 lies in the band of mode 0 from 600 to 1440, which is painted in a colour of its own and
    // is not a gap.
    const Spot spots[] = {
        {0, 60, timeline::ModeColour(2)},   {0, 450, timeline::ModeColour(2)},
        {0, 1000, timeline::ModeColour(0)}, {1, 200, timeline::TrackColour()},
        {1, 1300, timeline::ModeColour(2)}, {2, 100, timeline::ModeColour(5)},
    };
    // Layout counts in unscaled pixels, so every length taken from it is multiplied by the scale
    // before it is compared with the picture.
    for (int scale : {1, 2}) {
        const QImage picture = timeline::DrawTimeline(week, scale);
        EXPECT_EQ(picture.size(), QSize(layout.Width() * scale, layout.Height() * scale));
        for (const Spot& spot : spots) {
            // The band's top line, above its name, a column inside the minute.
            const QPoint point(layout.MinuteX(spot.minute) * scale + 1,
                               layout.BandRect(spot.row).top() * scale + 1);
            // rgb() compares eight bits a channel and leaves alpha out. Comparing the QColor
            // objects would also compare their alpha and colour model.
            EXPECT_EQ(picture.pixelColor(point).rgb(), spot.colour.rgb())
                << "scale " << scale << ", row " << spot.row << ", minute " << spot.minute;
        }
    }
    // If these two were equal, the spots above could not tell a band of mode 0 from a gap.
    EXPECT_NE(timeline::ModeColour(0).rgb(), timeline::TrackColour().rgb());
}

// Mode 0 and the track are compared along with the seven modes, because they are seen side by side
// in one picture.
TEST_F(TimelinePictureTest, SevenModesInColoursOfTheirOwn) {
    std::vector<QRgb> colours;
    for (int mode = 0; mode <= timeline::kMostModes; ++mode)
        colours.push_back(timeline::ModeColour(mode).rgb());
    colours.push_back(timeline::TrackColour().rgb());
    // std::unique drops only neighbours that are equal, so the colours are sorted first. It
    // returns the old end exactly when it found no duplicate.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end());
}

// The longest timeline the reader takes has to switch to the compact layout, which the three days
// of the test week do not.
TEST_F(TimelinePictureTest, YearStaysOfAViewersSize) {
    const timeline::Layout layout(Read(ManyDays(timeline::kMostRows)));
    EXPECT_TRUE(layout.Compact());
    EXPECT_LT(layout.Height(), 16000);
}

// WritePng returns the reason as text, and an empty text means success. The inner block ends the
// read-only state before the folder is listed and before TearDown has to remove it.
TEST_F(TimelinePictureTest, FailedWriteLeavesNoFile) {
    const QImage picture = timeline::DrawTimeline(Read(kWeek), 1);
    {
        mxbtest::ReadOnlyFolder readOnly(folder);
        EXPECT_FALSE(
            timeline::WritePng(picture, QString::fromStdString((folder / "week.png").string()))
                .isEmpty());
    }
    EXPECT_TRUE(Files().empty());
}

// The program as mxbdevice preview runs it: the description on its standard input.
mxbtest::RunResult RunTimeline(const fs::path& input, const std::vector<std::string>& args) {
    // The word after the script becomes $0, here the program, and the rest become "$@". With the
    // arguments --out x.png the shell runs mxbtimeline --out x.png with the input file as its
    // standard input. exec puts the program in the shell's place, so the exit code is the
    // program's own.
    std::vector<std::string> shellArgs{"-c", "exec \"$0\" \"$@\" < \"$MXB_TIMELINE_INPUT\"",
                                       mxbtest::BuiltProgram("mxbtimeline").string()};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    // The path travels in the environment, so it needs no quoting inside the script and takes no
    // place among the arguments. The child inherits it from this process, which is why it is
    // removed again after the run.
    setenv("MXB_TIMELINE_INPUT", input.c_str(), 1);
    mxbtest::RunResult result = mxbtest::Run("/bin/sh", shellArgs);
    unsetenv("MXB_TIMELINE_INPUT");
    return result;
}

TEST_F(TimelinePictureTest, EveryScriptOfTheCalendarsHasItsGlyphs) {
    // Appointment titles as calendars hold them; a character no installed face has would be
    // drawn as the empty box of glyph 0.
    const std::vector<std::pair<const char*, const char*>> titles = {
        {"Latin", "Réunion d'équipe"},
        {"Greek", "Συνάντηση"},
        {"Cyrillic", "Совещание"},
        {"Hebrew", "פגישה"},
        {"Arabic", "اجتماع"},
        {"Devanagari", "बैठक"},
        {"Thai", "ประชุม"},
        {"Chinese", "周会议"},
        {"Japanese", "会議とミーティング"},
        {"Korean", "주간 회의"},
    };
    for (const auto& [script, title] : titles) {
        SCOPED_TRACE(script);
        // Text the chosen font lacks is laid out with fallback fonts, so one title may come back
        // as several glyph runs, each with a font of its own. Glyph 0 is the missing glyph in each
        // of them, so every run is checked.
        QTextLayout text(QString::fromUtf8(title), timeline::TextFont(11));
        text.beginLayout();
        text.createLine();
        text.endLayout();
        const QList<QGlyphRun> runs = text.glyphRuns();
        // Without a run the loops below would have nothing to check and the test would pass.
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun& run : runs)
            for (quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << "a box in " << run.rawFont().familyName().toStdString();
    }
}

TEST_F(TimelinePictureTest, ProgramDrawsTheSampleWeek) {
    const fs::path sample = mxbtest::TestData("timeline/sample-week.txt");
    const fs::path out = folder / "week.png";
    mxbtest::RunResult run = RunTimeline(sample, {"--out", out.string(), "--scale", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The picture is the only file left, so nothing the program may have written on the way stays
    // behind.
    EXPECT_EQ(Files(), std::vector<fs::path>{"week.png"});
    const QImage picture(QString::fromStdString(out.string()));
    // The expected size is worked out here from the same sample file, so the sample can be changed
    // without touching this test.
    const timeline::Layout layout(Read(mxbtest::ReadHostFile(sample)));
    EXPECT_EQ(picture.size(), QSize(layout.Width() * 2, layout.Height() * 2));
    // PNG stores its resolution in whole dots per metre: 192 / 0.0254 is 7559.06, kept as 7559.
    // That is twice 96 dpi, matching --scale 2.
    EXPECT_EQ(picture.dotsPerMeterX(), 7559);  // 192 dpi
}

TEST_F(TimelinePictureTest, ProgramRefusesAWrongLine) {
    const fs::path input = folder / "wrong.txt";
    mxbtest::WriteHostFile(input, "day\tMon\nmode\t1\tMute\nband\t0\t0\t1500\t1\n");
    const fs::path out = folder / "week.png";
    mxbtest::RunResult run = RunTimeline(input, {"--out", out.string()});
    EXPECT_EQ(run.exitCode, 2);
    // The whole of standard error is compared: a fault in the input gives one line and no usage
    // text, unlike the wrong option below.
    EXPECT_EQ(run.err, "mxbtimeline: line 3: TO 1500 is past the day's end, 1440\n");
    EXPECT_EQ(Files(), std::vector<fs::path>{"wrong.txt"});

    // The input is still the wrong one, but the error is about --scale, so the command line is
    // judged before the input.
    mxbtest::RunResult usage = RunTimeline(input, {"--scale", "3", "--out", out.string()});
    EXPECT_EQ(usage.exitCode, 2);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the message.
    EXPECT_EQ(usage.err.rfind("mxbtimeline: --scale is 1 or 2, not '3'\n", 0), 0u) << usage.err;
    EXPECT_NE(usage.err.find("Usage: mxbtimeline --out FILE.png"), std::string::npos);
}

}  // namespace
