// A stand-in for the window module, for the entry's tests: each window writes its name to the
// file that MXB_TEST_WINDOW_LOG names and returns at once. The Tools window also makes mode 4
// current through the program's own settings code, which it gets from the program binary, as
// the real module does.
#include <cstdlib>
#include <fstream>

#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/WindowModule.h"

namespace {

void Log(const char* window) {
    if (const char* file = std::getenv("MXB_TEST_WINDOW_LOG"))
        std::ofstream(file, std::ios::app) << window << "\n";
}

void Graph() {
    Log("graph");
}
void Menu() {
    Log("menu");
}
void Tools() {
    Log("tools");
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    global.Update(L"DefaultMode", L"4");
    global.Save();
    global.Release();
}

const MxbWindowModule kModule = {kWindowModuleAbiVersion, Graph, Menu, Tools};

}  // namespace

extern "C" const MxbWindowModule* MxbWindowModuleEntry() {
    return &kModule;
}
