// A shortcut's own program: starts MXBTools from its own folder with one word, so an icon can
// open one window of the program directly. Built twice, once per word (MXB_LAUNCHER_WORD).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/process/Process.h"

#ifndef MXB_LAUNCHER_WORD
#error "MXB_LAUNCHER_WORD names the word the launcher passes"
#endif

namespace {

std::wstring OwnPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD got = GetModuleFileNameW(nullptr, buffer.data(), size);
        // A path that fills the buffer may have been cut: ask again with more room.
        if (got + 1 < size || size >= 32768)
            return std::wstring(buffer.data(), std::min(got, size));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

int main(int, char** argv) {
    platform::SetProgramPath(argv[0]);
    std::wstring folder = OwnPath();
    folder.erase(std::min(folder.rfind(L'\\'), folder.size()));
    std::wstring program = folder + L"\\MXBTools.exe";
    std::wstring commandLine = MXB_LAUNCHER_WORD;
    // Whether the program starts is its own business: the launcher never waits and never tells.
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr, &started)) {
        platform::UniqueHandle process(started.hProcess);
        platform::UniqueHandle thread(started.hThread);
    }
    return 0;
}
