/*
 * Runs the mode editor inside the test process and operates it through text requests, the way a
 * user would. A test hands over a list of steps; they are queued first, then the editor is opened,
 * and each step gets the window in a turn of its own. Opening returns only when the editor has
 * closed, so the last step has to close it, and results can then be read from variables the steps
 * filled or from the mode files. The helpers for a whole page build such step lists, while the
 * readers at the end look only at what is stored on the device.
 */
#include "EditorTesting.h"

#include "core/ModeFiles.h"
#include "editor/ModeEditor.h"
#include "platform/files/Files.h"
#include "support/InProcess.h"
#include "support/ProgramFiles.h"

using namespace core;

namespace editortest {

// Fixtures with a SetUp of their own call this one first, since they change files that are
// prepared here.
void EditorTest::SetUp() {
    uitest::EnsureInProcessApplication();
    mxbtest::PrepareProgramFiles();
}

// The steps must be queued before the editor opens, because that call does not return until it is
// closed. For the same reason steps may hold references to the caller's local variables.
void EditorTest::Edit(std::vector<std::function<void(HWND)>> steps) {
    uitest::InTurns(L"MXBTools", std::move(steps));
    editor::OpenModeEditor();
}

uitest::Listing EditorTest::Opened() {
    uitest::Listing listing;
    Edit({[&](HWND w) {
        listing = List(w);
        SendMessageW(w, WM_CLOSE, 0, 0);
    }});
    return listing;
}

// Choosing the page and listing it are separate turns, so the listing sees the page after the
// editor has switched to it. Closing by WM_CLOSE saves nothing.
uitest::Listing EditorTest::OpenedOn(const std::string& category) {
    uitest::Listing listing;
    Edit({
        [&](HWND w) {
            Do(w, {"select", "category-selector", category});
        },
        [&](HWND w) {
            listing = List(w);
            SendMessageW(w, WM_CLOSE, 0, 0);
        },
    });
    return listing;
}

namespace {

// The steps that show the category's page and make the requests on it.
std::vector<std::function<void(HWND)>> PageSteps(
    const std::string& category, const std::vector<std::vector<std::string>>& requests) {
    // These steps run after this function has returned, so they capture the category and the words
    // by value.
    std::vector<std::function<void(HWND)>> steps;
    steps.push_back(
        [category](HWND w) { uitest::Automate(w, "select\ncategory-selector\n" + category); });
    for (const std::vector<std::string>& words : requests) {
        steps.push_back([words](HWND w) {
            std::string request;
            // One word per line without a line end after the last: {"click", "save"} becomes
            // "click\nsave".
            for (const std::string& word : words)
                request += (request.empty() ? "" : "\n") + word;
            uitest::Automate(w, request);
        });
    }
    return steps;
}

}  // namespace

void EditorTest::EditPage(const std::string& category,
                          const std::vector<std::vector<std::string>>& requests,
                          uitest::Listing* shown) {
    std::vector<std::function<void(HWND)>> steps = PageSteps(category, requests);
    // The listing is optional and is taken just before saving, when all requests have been carried
    // out.
    steps.push_back([shown](HWND w) {
        if (shown)
            *shown = List(w);
        Do(w, {"click", "save"});
    });
    steps.push_back([](HWND w) { Do(w, {"click", "quit"}); });
    Edit(std::move(steps));
}

// Finds out whether the requests count as a change by going to another mode, which makes the
// editor ask about saving only if something changed.
bool EditorTest::LeavesAChange(const std::string& category,
                               const std::vector<std::vector<std::string>>& requests) {
    std::vector<std::function<void(HWND)>> steps = PageSteps(category, requests);
    steps.push_back([](HWND w) {
        // The mode chosen must differ from the one shown, or nothing would be left and no question
        // asked: from the first entry it goes to the second, from any other to the first.
        const int shown = List(w).Named("mode-selector").selected;
        Do(w, {"select", "mode-selector", shown == 0 ? "#1" : "#0"});
    });
    bool asked = false;
    // Declined, so nothing is saved; the editor then shows the other mode until it is closed.
    steps.push_back([&asked](HWND w) {
        asked = IsSavePrompt(List(w));
        if (asked)
            Do(w, {"click", "Quit"});
    });
    steps.push_back([](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); });
    Edit(std::move(steps));
    return asked;
}

std::string EditorTest::Do(HWND window, std::initializer_list<std::string> words) {
    std::string request;
    for (const std::string& word : words)
        request += (request.empty() ? "" : "\n") + word;
    return uitest::Automate(window, request);
}

uitest::Listing EditorTest::List(HWND window) {
    return uitest::ParseListing(uitest::Automate(window, "list"));
}

std::vector<std::string> EditorTest::ShownNames(const uitest::Listing& listing) {
    std::vector<std::string> names;
    for (const uitest::ListedControl& control : listing.controls)
        if (control.visible)
            names.push_back(control.name);
    return names;
}

// The text alone is not enough; it must belong to the control named "message".
bool EditorTest::IsSavePrompt(const uitest::Listing& listing) {
    const uitest::ListedControl* message =
        listing.Find("You changed a setting. Would you like to save ?");
    return message && message->name == "message";
}

std::string ModeText(int mode) {
    return platform::ReadDeviceFile(ModeFilePath(mode)).value_or("<missing>");
}

// Reads the file and not the open editor, so a change shows here only once it is saved.
std::wstring ModeValue(int mode, const wchar_t* key) {
    return mxbtest::FileValue(ModeFilePath(mode), key);
}

}  // namespace editortest
