// The first run: folders, the global settings file and the five modes on a real device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/FirstRun.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "support/Golden.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

namespace fs = std::filesystem;
using mxbtest::ReadHostFile;
using mxbtest::TempDevice;
using mxbtest::WriteHostFile;

// Beside the test data: tests/core/golden.
fs::path Golden(const std::string& name) {
    // parent_path drops the last component, so the macro must not end in a separator; with one,
    // only the separator would go and the golden folder would be looked for inside the test data.
    return fs::path(MXB_TESTDATA_DIR).parent_path() / "core" / "golden" / name;
}

// Each test gets its own fixture object and with it its own device, so no files carry over between
// tests. Within one test the device stays the same, also across the cases of a loop.
class FirstRunTest : public ::testing::Test {
  protected:
    fs::path Host(const std::wstring& path) const { return device_.Host(path); }
    fs::path ModeFile(int n) const { return Host(ModeFilePath(n)); }
    fs::path GlobalFile() const { return Host(GlobalSettingsPath()); }

    TempDevice device_;
};

TEST_F(FirstRunTest, AFreshDeviceGetsTheFoldersAndTheFirstRunFilesByteForByte) {
    EnsureFirstRunFiles();
    for (const std::wstring& folder : {IconsFolder(), ModesFolder(), LanguageFolder()})
        EXPECT_TRUE(fs::is_directory(Host(folder))) << fs::path(Host(folder));
    EXPECT_FALSE(fs::exists(Host(LanguageFilePath()))) << "the language file is never written";

    // The golden files are what a standard device's first run writes.
    EXPECT_TRUE(mxbtest::MatchesGolden(ReadHostFile(GlobalFile()), Golden("MXBPhone.txt")));
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(mxbtest::MatchesGolden(ReadHostFile(ModeFile(n)),
                                           Golden("MXBMode" + std::to_string(n) + ".txt")));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(Host(ModesFolder())))
        files += entry.is_regular_file();
    // The five mode files and the global file, which lies in the same folder. The count catches
    // any further file that the comparisons above would not notice.
    EXPECT_EQ(files, 6);
}

// The global file marks the first run as done: while it has content, neither a missing mode nor an
// edited one is touched. This is what lets a user delete a mode for good.
TEST_F(FirstRunTest, ADeletedModeStaysDeletedWhileTheGlobalFileExists) {
    EnsureFirstRunFiles();
    fs::remove(ModeFile(2));
    WriteHostFile(ModeFile(1), "<Mode>\r\n\t<Mode Name : Mine>\r\n<\\Mode>");
    std::string global = ReadHostFile(GlobalFile());
    EnsureFirstRunFiles();
    EXPECT_FALSE(fs::exists(ModeFile(2)));
    EXPECT_EQ(ReadHostFile(ModeFile(1)), "<Mode>\r\n\t<Mode Name : Mine>\r\n<\\Mode>");
    EXPECT_EQ(ReadHostFile(GlobalFile()), global);
}

TEST_F(FirstRunTest, AMissingOrEmptyGlobalFileRewritesItAndOnlyTheMissingModes) {
    struct Case {
        const char* rule;
        // Keeps a deleted file apart from an empty one: an optional holding an empty string still
        // counts as set, so that case writes a file of zero bytes.
        std::optional<std::string> global;  // nullopt: deleted
    };
    const Case cases[] = {
        {"a deleted global file", std::nullopt},
        {"an empty global file counts as missing", std::string()},
        {"a global file of NUL bytes is empty", std::string(16, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The cases share one device. This call makes all files for the first case; later ones
        // find them from the case before, and the steps below then bring modes 1 and 4 into the
        // same starting state again.
        EnsureFirstRunFiles();
        WriteHostFile(GlobalFile(), "<Moxabell>\r\n\t<DefaultMode : 5>\r\n<\\Moxabell>");
        // Mode 1 is edited and mode 4 removed, so one run shows both halves of the rule: the edit
        // must survive and the gap must be filled.
        WriteHostFile(ModeFile(1), "<Mode>\r\n\t<Mode Name : Mine>\r\n<\\Mode>");
        fs::remove(ModeFile(4));
        if (c.global)
            WriteHostFile(GlobalFile(), *c.global);
        else
            fs::remove(GlobalFile());
        EnsureFirstRunFiles();
        EXPECT_TRUE(mxbtest::MatchesGolden(ReadHostFile(GlobalFile()), Golden("MXBPhone.txt")));
        EXPECT_EQ(ReadHostFile(ModeFile(1)), "<Mode>\r\n\t<Mode Name : Mine>\r\n<\\Mode>");
        EXPECT_TRUE(mxbtest::MatchesGolden(ReadHostFile(ModeFile(4)), Golden("MXBMode4.txt")));
    }
}

TEST_F(FirstRunTest, TheFirstRunGoesOnWhereFilesCannotBeWritten) {
    // A file in the place of the modes folder: nothing can be made in it, and nothing fails.
    fs::create_directories(Host(IconsFolder()).parent_path());
    WriteHostFile(Host(ModesFolder()), "not a folder");
    // The run must get past the modes folder it cannot make and still make the other folders, as
    // the checks below show.
    EnsureFirstRunFiles();
    EXPECT_TRUE(fs::is_directory(Host(IconsFolder())));
    EXPECT_TRUE(fs::is_directory(Host(LanguageFolder())));
    EXPECT_EQ(ReadHostFile(Host(ModesFolder())), "not a folder");

    // A read-only modes folder: nothing is written, and the next start that can write writes
    // every first-run file.
    fs::remove(Host(ModesFolder()));
    fs::create_directories(Host(ModesFolder()));
    {
        // The inner block ends the read-only state when this object is destroyed, before the next
        // run has to write.
        mxbtest::ReadOnlyFolder readOnly(Host(ModesFolder()));
        EnsureFirstRunFiles();
    }
    // Nothing may be left behind, above all no global file: with one in place the next run would
    // take the first run as done and never write the modes.
    EXPECT_TRUE(fs::is_empty(Host(ModesFolder())));
    EnsureFirstRunFiles();
    EXPECT_TRUE(fs::exists(GlobalFile()));
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(fs::exists(ModeFile(n))) << n;
}

TEST_F(FirstRunTest, FillDefaultsChoosesByThePath) {
    struct Case {
        const char* rule;
        std::wstring path;
        std::wstring textStart;  // "" when the text must stay as it was
    };
    // The names are looked for in the last part of the path only: \MXBMode2\MXBPhone.txt gets the
    // global text by its file name, and \MXBMode2\notes.txt gets nothing.
    const Case cases[] = {
        {"the global file", L"\\Program Files\\MXBTools\\MXBModes\\MXBPhone.txt", L"<Moxabell>\n"},
        {"any path containing MXBPhone", L"\\Backup\\MXBPhone-old.txt", L"<Moxabell>\n"},
        {"MXBPhone is tested before the modes", L"\\MXBMode2\\MXBPhone.txt", L"<Moxabell>\n"},
        {"mode 3 is Normal", L"\\x\\MXBMode3.txt", L"<Mode>\n\t<System Volume : 4>\n"},
        {"mode 5 is Soft", L"\\x\\MXBMode5.txt",
         L"<Mode>\n\t<System Volume : 2>\n\t<Phone Volume : 2>\n\t<Speaker Volume : 3>"},
        {"the substring test makes MXBMode10 the first mode", L"\\x\\MXBMode10.txt",
         L"<Mode>\n\t<System Volume : 1>\n"},
        {"mode 6 has no template", L"\\x\\MXBMode6.txt", L""},
        {"a folder named MXBPhone leaves a mode file its template",
         L"\\Storage Card\\MXBPhone\\MXBModes\\MXBMode3.txt", L"<Mode>\n\t<System Volume : 4>\n"},
        {"a folder named after another mode is not looked at",
         L"\\Storage Card\\MXBMode1 old\\MXBModes\\MXBMode4.txt",
         L"<Mode>\n\t<System Volume : 5>\n"},
        {"a mode's name in a folder only gives another file no template", L"\\MXBMode2\\notes.txt",
         L""},
        {"names are compared in their case", L"\\x\\mxbmode1.txt", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SettingsFile document;
        // FillDefaults receives nothing but the document, so the path it chooses by has to come
        // from this call. The text is set afterwards, so that loading cannot replace it.
        document.Load(c.path);
        document.Text() = L"kept";
        FillDefaults(document);
        // An empty start needs its own branch, because a prefix of length 0 would match any text
        // and prove nothing.
        if (c.textStart.empty())
            EXPECT_EQ(document.Text(), L"kept");
        else
            EXPECT_EQ(document.Text().substr(0, c.textStart.size()), c.textStart);
    }
}

}  // namespace
