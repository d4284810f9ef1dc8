// The mode editor opened in the test's own process on a device with the program's files, and
// driven through automation as a person drives it; the helpers every page's tests share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/windows/Windows.h"
#include "support/TempDevice.h"
#include "support/WindowTesting.h"

namespace editortest {

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Opens the editor and runs the steps, each once the topmost window titled "MXBTools" is up
    // (the editor, or a question it asks) and what the step before it started has run. The last
    // step must end the editor.
    static void Edit(std::vector<std::function<void(HWND)>> steps);
    // The editor opened and listed as it comes up, then closed; with a category, listed once
    // that category's page shows.
    static uitest::Listing Opened();
    static uitest::Listing OpenedOn(const std::string& category);

    // Opens the editor, shows the category's page and makes the requests there one after the
    // other as a person would, each a request's words; then "Save" and "Quit". The window is
    // listed into shown, when given, after the last request.
    static void EditPage(const std::string& category,
                         const std::vector<std::vector<std::string>>& requests,
                         uitest::Listing* shown = nullptr);
    // The same requests, then a change to another mode instead of a save: whether the editor
    // asked to save, that is whether the requests set the change flag. Nothing is saved.
    static bool LeavesAChange(const std::string& category,
                              const std::vector<std::vector<std::string>>& requests);

    // An automation request of the window, which must be granted: its words, as mxbdevice ui
    // takes them after the window's title.
    static std::string Do(HWND window, std::initializer_list<std::string> words);
    static uitest::Listing List(HWND window);
    // The controls of a listing that show.
    static std::vector<std::string> ShownNames(const uitest::Listing& listing);
    // Whether the window is the editor's question "You changed a setting. ...".
    static bool IsSavePrompt(const uitest::Listing& listing);

    mxbtest::TempDevice device;
};

// The mode file as it is on disk ("<missing>" when there is none), and one value of it.
std::string ModeText(int mode);
std::wstring ModeValue(int mode, const wchar_t* key);

}  // namespace editortest
