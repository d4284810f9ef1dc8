// The files the editor's sound lists offer: a folder's files of one extension, without its
// folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/FileSearch.h"
#include "support/TempDevice.h"

namespace {

TEST(FileSearch, FindsTheFilesOfAnExtensionInNameOrderWithoutFolders) {
    mxbtest::TempDevice device;
    const std::filesystem::path tones = device.Root() / "Tones";
    // A folder whose own name ends in the extension, so matching by name alone would wrongly list
    // it.
    std::filesystem::create_directories(tones / "A folder.wav");
    // The last two are near misses: one extension merely begins with ".wav", the other name has it
    // in the middle. "b.wav" is written before "A.WAV", so creation order differs from name order.
    for (const char* name : {"b.wav", "A.WAV", "c.wma", "d.wave", "e.wav.txt"})
        mxbtest::WriteHostFile(tones / name, "RIFF");
    std::filesystem::create_directories(device.Root() / "Empty");
    struct Case {
        const char* name;
        const wchar_t* folder;
        const wchar_t* extension;
        std::vector<std::wstring> found;
    };
    const Case cases[] = {
        {"letter case aside; the folder that sorts first is left out too",
         L"\\Tones",
         L".wav",
         {L"A.WAV", L"b.wav"}},
        {"another extension", L"\\tones", L".wma", {L"c.wma"}},
        {"a folder without such files", L"\\Empty", L".wav", {}},
        {"a missing folder", L"\\Nowhere", L".wav", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so a wrong order fails as well as a wrong file.
        EXPECT_EQ(editor::FilesMatching(c.folder, c.extension), c.found);
    }
}

}  // namespace
