// The Volumes page: the three levels as the lists show them, from stored values in and out of
// range, and what choosing a level stores.
#include <cstring>

#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;

class VolumesPageTest : public EditorTest {};

TEST_F(VolumesPageTest, ShowsEachStoredLevelAndNothingForOneOutsideTheList) {
    // A null stored value stands for a key missing from the file, and a selected value of -1 for a
    // list with no level chosen.
    struct Case {
        const char* name;
        const wchar_t* stored;
        int selected;
    };
    const Case cases[] = {
        {"the lowest", L"0", 0},
        {"the highest", L"5", 5},
        {"absent, which reads as 0", nullptr, 0},
        {"9 is outside 0 to 5", L"9", -1},
        {"negative", L"-1", -1},
        {"leading blanks, read as the C library reads numbers", L" 3", 3},
    };
    const char* const keys[] = {"System Volume", "Phone Volume", "Speaker Volume"};
    const char* const lists[] = {"system-volume", "phone-volume", "speaker-volume"};
    // Kept so that each case can start from the same file. Without restoring it, keys removed by
    // the "absent" case would still be missing in the next one.
    const std::string normal = ModeText(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), normal));
        for (const char* key : keys) {
            // Widens the key one character at a time, which is enough because these keys are plain
            // ASCII.
            const std::wstring wide(key, key + std::strlen(key));
            if (c.stored) {
                mxbtest::SetModeValue(3, wide.c_str(), c.stored);
            } else {
                // The key's line goes; the others stay.
                std::string file = ModeText(3);
                // The search starts at the tab and includes the space and colon, so it matches a
                // whole key. The erase runs through the line feed, leaving no blank line; a key
                // that is not there needs no erasing.
                const std::size_t at = file.find("\t<" + std::string(key) + " :");
                if (at != std::string::npos)
                    file.erase(at, file.find('\n', at) + 1 - at);
                ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), file));
            }
        }
        const std::string before = ModeText(3);
        const uitest::Listing editor = Opened();
        for (const char* list : lists) {
            EXPECT_EQ(editor.Named(list).items,
                      (std::vector<std::string>{"00", "01", "02", "03", "04", "05"}));
            // A value outside 0 to 5 selects nothing; it is not moved to the nearest level, so 9
            // does not show as 05.
            EXPECT_EQ(editor.Named(list).selected, c.selected) << list;
        }
        EXPECT_EQ(ModeText(3), before) << "the stored value stays until the user picks a level";
    }
}

TEST_F(VolumesPageTest, ChoosingALevelStoresItsPositionUnderItsOwnKey) {
    // The three lists get different levels, 0, 3 and 5, so a value stored under the wrong key
    // would show. "#3" picks by position and the others by text. The stored number is the
    // position, without the leading zero of the item: "05" gives 5.
    Edit({
        [](HWND w) {
            Do(w, {"select", "system-volume", "00"});
        },
        [](HWND w) {
            Do(w, {"select", "phone-volume", "#3"});
        },
        [](HWND w) {
            Do(w, {"select", "speaker-volume", "05"});
        },
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    EXPECT_EQ(ModeValue(3, L"System Volume"), L"0");
    EXPECT_EQ(ModeValue(3, L"Phone Volume"), L"3");
    EXPECT_EQ(ModeValue(3, L"Speaker Volume"), L"5");
}

}  // namespace
