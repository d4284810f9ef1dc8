// PickPath, run in the test's own process on a device whose files the test makes: what each way
// out gives back with each filter, and the tree read folder by folder as a person opens it.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <optional>

#include "support/InProcess.h"
#include "support/ProgramFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/WindowTesting.h"
#include "ui/ImageList.h"
#include "ui/WindowOpeners.h"

namespace {

namespace fs = std::filesystem;

// Opens the modal path picker inside the test process and works it as a person would. A test hands
// InTurns a list of turns first and then calls ui::PickPath, which runs those turns against the
// picker's window and returns once the picker has ended. So each list of turns finishes with a
// select, a cancel or WM_CLOSE. What a turn saw is kept as a Listing and checked after PickPath
// has returned. The last test opens no picker and checks only the pictures that the tree draws.
class PathPickerTest : public ::testing::Test {
  protected:
    // Built anew with the fixture for each test, so files that one test adds or removes do not
    // show in the next.
    mxbtest::TempDevice device;
    void SetUp() override {
        uitest::EnsureInProcessApplication();
        mxbtest::PrepareProgramFiles();
        // The names mix capitals and small letters so that lower-casing and sorting show, and
        // a.wav.txt holds ".wav" without ending in it.
        for (const char* file : {"My Documents/Ring.WAV", "My Documents/a.wav.txt",
                                 "My Documents/readme.txt", "My Documents/Setup.EXE"})
            mxbtest::WriteHostFile(device.Root() / file, "RIFF");
        // A folder with a dot in its name, which the folder filter is expected to refuse.
        fs::create_directories(device.Root() / "Backup.old");
        fs::create_directories(device.Root() / "Empty");
    }

    // Picks with the filter while the person does the steps, one request each, then gives the
    // result; listing holds the tree as the last step left it.
    std::wstring Pick(const std::wstring& filter, std::vector<std::string> steps,
                      uitest::Listing* listing = nullptr) {
        std::vector<std::function<void(HWND)>> turns;
        for (const std::string& step : steps) {
            // Each turn keeps its own copy of the step, since it runs later, inside PickPath.
            turns.push_back([step, listing](HWND picker) {
                // The listing is taken before the step, because after a closing step there is no
                // window left to list. Each turn overwrites the one before, so with expand,
                // expand, close the caller gets the tree as both expands left it.
                if (listing)
                    *listing = uitest::ParseListing(uitest::Automate(picker, "list"));
                if (step == "close")
                    SendMessageW(picker, WM_CLOSE, 0, 0);
                else
                    uitest::Automate(picker, step);
            });
        }
        // The turns have to be in place before PickPath is called, as this thread is then busy in
        // the picker until one of them ends it.
        uitest::InTurns(L"MXBTools", turns);
        return ui::PickPath(filter);
    }
};

// A request is lines of text: the kind of request, the name of the control, the action and the
// item's path. Expand("\\Empty") asks the control named "tree" to expand the item \Empty.
std::string Expand(const std::string& path) {
    return "tree\ntree\nexpand\n" + path;
}
// An empty path taps the tree's empty space instead of an item.
std::string Tap(const std::string& path) {
    return "tree\ntree\ntap\n" + path;
}

TEST_F(PathPickerTest, GivesTheChosenPathLowerCasedWhenTheFilterTakesIt) {
    struct Case {
        const char* name;
        const wchar_t* filter;
        std::vector<std::string> steps;
        // Empty where the picker gives no choice back, whether it was refused, cancelled or never
        // made.
        const wchar_t* result;
        bool opened = true;  // the steps come after opening the root and My Documents
    };
    const Case cases[] = {
        {"a sound with the sound filter",
         L".wav",
         {Tap("\\My Documents\\Ring.WAV"), "click\nselect"},
         L"\\my documents\\ring.wav"},
        {"a folder with the sound filter", L".wav", {Tap("\\My Documents"), "click\nselect"}, L""},
        {"the filter is a containment test",
         L".wav",
         {Tap("\\My Documents\\a.wav.txt"), "click\nselect"},
         L"\\my documents\\a.wav.txt"},
        {"a folder with the folder filter",
         L"",
         {Tap("\\My Documents"), "click\nselect"},
         L"\\my documents"},
        {"a folder whose path has a dot", L"", {Tap("\\Backup.old"), "click\nselect"}, L""},
        {"a file with the folder filter",
         L"",
         {Tap("\\My Documents\\readme.txt"), "click\nselect"},
         L""},
        {"empty space is the root", L"", {Expand("\\"), Tap(""), "click\nselect"}, L"\\", false},
        {"a tap on a folder's expand button is a tap on the folder",
         L"",
         {Expand("\\"), Expand("\\Windows"), "click\nselect"},
         L"\\windows",
         false},
        {"a double tap chooses too",
         L".exe",
         {"tree\ntree\ndoubletap\n\\My Documents\\Setup.EXE", "click\nselect"},
         L"\\my documents\\setup.exe"},
        {"the last tap counts",
         L".wav",
         {Tap("\\My Documents\\Ring.WAV"), Tap("\\My Documents"), "click\nselect"},
         L""},
        {"nothing tapped", L"", {"click\nselect"}, L"", false},
        {"cancelled", L".wav", {Tap("\\My Documents\\Ring.WAV"), "click\ncancel"}, L""},
        {"closed: the last tap as it stands",
         L".wav",
         {Tap("\\My Documents\\readme.txt"), "close"},
         L"\\My Documents\\readme.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps;
        // The root goes first, because a folder's items are in the tree only after the folder has
        // been opened.
        if (c.opened)
            steps = {Expand("\\"), Expand("\\My Documents")};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        // Every case opens a new picker on the same device, so no tap or open folder carries over
        // from the case before.
        EXPECT_EQ(Pick(c.filter, steps), c.result);
    }
}

TEST_F(PathPickerTest, ShowsTheRootOnlyAndReadsEachFolderWhenItOpens) {
    uitest::Listing start, opened;
    // The closing third turn takes the listing, so it shows both folders open.
    Pick(L"", {Expand("\\"), Expand("\\My Documents"), "close"}, &opened);
    // With a single turn the listing is the tree as the picker first shows it, before anything is
    // expanded.
    Pick(L"", {"close"}, &start);

    ASSERT_EQ(start.controls.size(), 3u);
    const uitest::ListedControl& tree = start.Named("tree");
    EXPECT_EQ(tree.text, "Tree View");
    EXPECT_EQ(std::vector<double>({tree.x, tree.y, tree.width, tree.height}),
              std::vector<double>({10, 10, 220, 190}));
    EXPECT_EQ(start.Named("select").x, 35);
    EXPECT_EQ(start.Named("cancel").x, 125);
    // Stops the test here if the tree is empty, since the next checks index its first item.
    ASSERT_EQ(tree.treeItems.size(), 1u);
    EXPECT_EQ(tree.treeItems[0].path, "\\");
    EXPECT_TRUE(tree.treeItems[0].button) << "a folder has its button before it is read";
    EXPECT_EQ(tree.treeItems[0].picture, ui::kClosedFolder);

    struct Item {
        const char* path;
        bool button;
        int picture;
    };
    // In the order shown: each open folder is followed at once by its own items, and folders stand
    // among files by name. Compared byte by byte, "Ring.WAV" would come before "a.wav.txt"; with
    // case set aside it follows "readme.txt". Empty still has its button because nobody has opened
    // it yet.
    const Item items[] = {
        {"\\", true, ui::kOpenFolder},
        {"\\Backup.old", true, ui::kClosedFolder},
        {"\\Empty", true, ui::kClosedFolder},
        {"\\My Documents", true, ui::kOpenFolder},
        {"\\My Documents\\a.wav.txt", false, ui::kDocument},
        {"\\My Documents\\My Ringtones", true, ui::kClosedFolder},
        {"\\My Documents\\readme.txt", false, ui::kDocument},
        {"\\My Documents\\Ring.WAV", false, ui::kDocument},
        {"\\My Documents\\Setup.EXE", false, ui::kProgram},
        {"\\Program Files", true, ui::kClosedFolder},
        {"\\Windows", true, ui::kClosedFolder},
    };
    const std::vector<uitest::ListedItem>& listed = opened.Named("tree").treeItems;
    ASSERT_EQ(listed.size(), std::size(items)) << "sorted by name, letter case aside";
    for (std::size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].path);
        EXPECT_EQ(listed[i].path, items[i].path);
        EXPECT_EQ(listed[i].button, items[i].button);
        EXPECT_EQ(listed[i].picture, items[i].picture);
    }
}

TEST_F(PathPickerTest, EmptyFoldersLoseTheirButtonAndAReopenedFolderIsReadAfresh) {
    // Filled by the turns while PickPath runs and read after it, so they live outside the lambdas,
    // which hold them by reference.
    uitest::Listing empty, collapsed, reopened;
    std::vector<std::function<void(HWND)>> turns = {
        [](HWND p) { uitest::Automate(p, Expand("\\")); },
        [](HWND p) { uitest::Automate(p, Expand("\\Empty")); },
        [&](HWND p) {
            // Taken one turn after Empty was expanded, and before anything else is opened.
            empty = uitest::ParseListing(uitest::Automate(p, "list"));
            uitest::Automate(p, Expand("\\My Documents"));
        },
        [&](HWND p) {
            uitest::Automate(p, "tree\ntree\ncollapse\n\\My Documents");
            collapsed = uitest::ParseListing(uitest::Automate(p, "list"));
            // The folder changes while it is collapsed. Only a new reading at the next expand can
            // drop readme.txt and show new.txt; items kept from the first opening would fail both
            // checks below.
            fs::remove(device.Root() / "My Documents" / "readme.txt");
            mxbtest::WriteHostFile(device.Root() / "My Documents" / "new.txt", "new");
            uitest::Automate(p, Expand("\\My Documents"));
            reopened = uitest::ParseListing(uitest::Automate(p, "list"));
            // Ends the picker, so that PickPath below returns.
            SendMessageW(p, WM_CLOSE, 0, 0);
        },
    };
    uitest::InTurns(L"MXBTools", turns);
    ui::PickPath(L"");

    const uitest::ListedItem* emptyFolder = empty.Named("tree").Item("\\Empty");
    ASSERT_TRUE(emptyFolder);
    EXPECT_FALSE(emptyFolder->button);
    const uitest::ListedItem* closed = collapsed.Named("tree").Item("\\My Documents");
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->expanded);
    EXPECT_EQ(closed->picture, ui::kClosedFolder);
    EXPECT_FALSE(collapsed.Named("tree").Item("\\My Documents\\readme.txt"))
        << "a collapsed folder's items are forgotten";
    EXPECT_FALSE(reopened.Named("tree").Item("\\My Documents\\readme.txt"));
    EXPECT_TRUE(reopened.Named("tree").Item("\\My Documents\\new.txt"));
}

TEST_F(PathPickerTest, AFolderThatVanishesKeepsItsButtonAndALargeOneIsReadWhole) {
    // Has to exist before the first turn reads the root, or the tree would have no item for it.
    fs::create_directories(device.Root() / "Gone");
    for (int i = 0; i < 10000; ++i)
        mxbtest::WriteHostFile(device.Root() / "Large" / ("File" + std::to_string(i) + ".txt"), "");
    std::size_t largeItems = 0;
    bool sorted = false;
    const uitest::ListedItem* gone = nullptr;
    // Declared out here because gone is taken from it in a turn and still read after PickPath has
    // returned.
    uitest::Listing vanished;
    std::vector<std::function<void(HWND)>> turns = {
        [](HWND p) { uitest::Automate(p, Expand("\\")); },
        [&](HWND p) {
            EXPECT_EQ(uitest::Automate(p, Expand("\\Large")), "expanded 10000 items\n");
            const uitest::Listing listing = uitest::ParseListing(uitest::Automate(p, "list"));
            std::vector<std::string> names;
            // rfind with position 0 tests for a prefix. The closing backslash in it leaves out the
            // item \Large itself, so only its files are counted.
            for (const uitest::ListedItem& item : listing.Named("tree").treeItems)
                if (item.path.rfind("\\Large\\", 0) == 0)
                    names.push_back(item.path);
            largeItems = names.size();
            // Plain byte order serves here, as the names differ only in their digits: File1.txt
            // comes before File10.txt because '.' sorts before '0', and File10.txt before
            // File2.txt.
            sorted = std::is_sorted(names.begin(), names.end());
            // Collapsing drops the 10000 items again, so the count at the end is of the root and
            // its folders only.
            uitest::Automate(p, "tree\ntree\ncollapse\n\\Large");
            // Gone between the reading of the root and its own.
            fs::remove_all(device.Root() / "Gone");
            uitest::Automate(p, Expand("\\Gone"));
            vanished = uitest::ParseListing(uitest::Automate(p, "list"));
            gone = vanished.Named("tree").Item("\\Gone");
            uitest::Automate(p, Tap("\\Gone"));
        },
        [](HWND p) { uitest::Automate(p, "click\nselect"); },
    };
    uitest::InTurns(L"MXBTools", turns);
    EXPECT_EQ(ui::PickPath(L""), L"\\gone") << "its path is still a choice";
    EXPECT_EQ(largeItems, 10000u);
    EXPECT_TRUE(sorted);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->button) << "a folder that cannot be read keeps its button";
    // The root, then Backup.old, Empty, Gone, Large, My Documents, Program Files and Windows: 1 +
    // 7 with nothing below Gone.
    EXPECT_EQ(vanished.Named("tree").treeItems.size(), 1u + 7u) << "and stays empty";
}

// Folders a person or another program may leave on the phone: one of 100,000 files, links that
// lead round in a loop, a folder that cannot be read, a name of 255 bytes that is not UTF-8.
// Each expands to what can be shown (the loop one step at a time, as far as the person opens
// it), and the picker answers the next request after each.
TEST_F(PathPickerTest, HostileFoldersShowWhatTheyCanAndThePickerKeepsAnswering) {
    const fs::path root = device.Root();
    for (int i = 0; i < 100000; ++i)
        mxbtest::WriteHostFile(root / "Many" / ("f" + std::to_string(i)), "");
    fs::create_directories(root / "Loop");
    // A relative link is followed from the folder it stands in, so "again" leads back to Loop and
    // shows the same two entries at each level.
    fs::create_directory_symlink(".", root / "Loop" / "again");
    // This link names itself and therefore never reaches a file or folder.
    fs::create_symlink("round", root / "Loop" / "round");
    fs::create_directories(root / "Locked");
    // Gives the folder something to hold, so that "expanded 0 items" comes from the failed reading
    // and not from an empty folder.
    mxbtest::WriteHostFile(root / "Locked" / "secret.txt", "");
    // 254 letters and one byte make 255; 0xFF can never occur in valid UTF-8.
    const std::string odd = std::string(254, 'o') + "\xff";
    mxbtest::WriteHostFile(root / "Odd" / odd, "");

    struct Case {
        const char* folder;
        const char* expanded;            // the automation's answer
        std::vector<std::string> shown;  // some of the items then listed below the folder
    };
    // The order matters: \Loop must be open before \Loop\again can be expanded, and the checks
    // after the loop pick listings 1 and 3 by their place here.
    const Case cases[] = {
        {"\\Many", "expanded 100000 items\n", {"\\Many\\f0", "\\Many\\f99999"}},
        {"\\Loop", "expanded 2 items\n", {"\\Loop\\again", "\\Loop\\round"}},
        {"\\Loop\\again", "expanded 2 items\n", {"\\Loop\\again\\again"}},
        {"\\Locked", "expanded 0 items\n", {}},
        {"\\Odd",
         "expanded 1 items\n",
         {"\\Odd\\" + std::string(254, 'o') + "\xef\xbf\xbd"}},  // U+FFFD for the stray byte
    };
    std::vector<std::string> answers;
    std::vector<uitest::Listing> listings;
    std::vector<std::function<void(HWND)>> turns = {
        [](HWND p) { uitest::Automate(p, Expand("\\")); },
        [&](HWND p) {
            for (const Case& c : cases) {
                // The folder cannot be read even by the superuser the tests run as.
                std::optional<mxbtest::ReadOnlyFolder> locked;
                // Locked just for its own expand; the reset lifts it before the listing is taken.
                if (std::string(c.folder) == "\\Locked")
                    locked.emplace(root / "Locked", 0);
                answers.push_back(uitest::Automate(p, Expand(c.folder)));
                locked.reset();
                // One answer and one listing are added per case, so the same index fits cases,
                // answers and listings.
                listings.push_back(uitest::ParseListing(uitest::Automate(p, "list")));
            }
            SendMessageW(p, WM_CLOSE, 0, 0);
        },
    };
    uitest::InTurns(L"MXBTools", turns);
    (void)ui::PickPath(L"");

    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(answers[i], c.expanded);
        const uitest::ListedItem* folder = listings[i].Named("tree").Item(c.folder);
        ASSERT_TRUE(folder);
        // A folder that gave no items need not count as expanded; all others must.
        EXPECT_TRUE(folder->expanded || std::string(c.expanded) == "expanded 0 items\n");
        for (const std::string& item : c.shown)
            EXPECT_TRUE(listings[i].Named("tree").Item(item)) << item;
    }
    const uitest::ListedItem* round = listings[1].Named("tree").Item("\\Loop\\round");
    ASSERT_TRUE(round);
    EXPECT_FALSE(round->button) << "a link that leads to itself is no folder to open";
    const uitest::ListedItem* locked = listings[3].Named("tree").Item("\\Locked");
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->button) << "a folder that cannot be read keeps its button";
}

TEST_F(PathPickerTest, TheFolderPicturesAreCutFromTheBuiltInBitmapOnGreen) {
    const QImage bitmap = ui::LoadBitmapResource(ui::kFolderImagesBitmap);
    // Five pictures of 16 x 15 side by side: 5 x 16 = 80.
    ASSERT_EQ(bitmap.size(), QSize(80, 15));
    EXPECT_LE(bitmap.colorCount(), 16) << "16 colours";
    EXPECT_EQ(bitmap.pixel(0, 0), ui::kFolderImagesMask);
    ui::ImageList images(16, 15);
    // The result is the index of the first picture added, 0 in a list that was empty.
    EXPECT_EQ(images.AddMasked(bitmap, ui::kFolderImagesMask), 0);
    ASSERT_EQ(images.Count(), 5);
    for (int i = 0; i < images.Count(); ++i) {
        SCOPED_TRACE(i);
        const QImage picture = images.Picture(i).toImage();
        EXPECT_EQ(picture.size(), QSize(16, 15));
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "the green corner is left out";
        int drawn = 0;
        // Counts the pixels that are not fully transparent, out of 16 x 15 = 240; more than 40
        // must be left once the green is gone.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += qAlpha(picture.pixel(x, y)) != 0;
        EXPECT_GT(drawn, 40) << "a picture, not an empty square";
    }
}

}  // namespace
