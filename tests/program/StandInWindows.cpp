// A stand-in for the windowed image (MXBToolsWindows), for the entry's tests: the program's own
// entry, whose windows write their name to the file that MXB_TEST_WINDOW_LOG names and return
// at once. Each line also says which process opened the window and under which path and
// command line, since the light program hands its run over in place. The Tools window also
// makes mode 4 current through the program's own settings code, as the real one may.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/base/Text.h"
#include "platform/process/Process.h"
#include "program/CommandWindows.h"

using namespace core;

namespace {

void Log(const char* window) {
    const char* file = std::getenv("MXB_TEST_WINDOW_LOG");
    if (!file)
        return;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string words((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (!words.empty() && words.back() == '\0')
        words.pop_back();
    for (char& c : words)
        if (c == '\0')
            c = ' ';
    std::ofstream(file, std::ios::app)
        << window << " pid " << getpid() << " module " << platform::ToUtf8(platform::ModulePath())
        << " words " << words << "\n";
}

}  // namespace

namespace commandwindows {

void EnterWindowedImage() {}

void OpenGraphWindow() {
    Log("graph");
}
void OpenMenuWindow() {
    Log("menu");
}
void OpenToolsWindow() {
    Log("tools");
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    global.Update(L"DefaultMode", L"4");
    // The entry's tests expect a quiet run: a word here fails them with its reason.
    if (!global.Save())
        std::fputs("stand-in tools window: cannot write the global settings file\n", stderr);
    global.Release();
}

}  // namespace commandwindows
