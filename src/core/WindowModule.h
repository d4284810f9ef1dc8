// The program's windows live in a module of their own (libmxbwindows.so, beside the program's
// binary), loaded the first time a command needs a window: most runs open none, and loading the
// window toolkit costs more than their whole work.
//
// The module is linked against nothing of the program: it uses the program's own platform,
// core, apply and switching code, which the MXBTools binary exports, so a process has one
// device connection and one copy of every setting.
#pragma once

#include <cstdint>

extern "C" {

// What the module gives the program. Each function returns when its window has ended.
struct MxbWindowModule {
    std::uint32_t abiVersion;  // kWindowModuleAbiVersion
    void (*openGraphWindow)();
    void (*openMenuWindow)();
    void (*openToolsWindow)();
};

// The one function the module exports (kWindowModuleEntryName). The program finds it with
// dlsym and never links against it.
__attribute__((visibility("default"))) const MxbWindowModule* MxbWindowModuleEntry();
using MxbWindowModuleEntryFunction = const MxbWindowModule* (*)();
}

constexpr std::uint32_t kWindowModuleAbiVersion = 1;
constexpr const char* kWindowModuleEntryName = "MxbWindowModuleEntry";
constexpr const char* kWindowModuleFileName = "libmxbwindows.so";

// The command-line windows, reached through the module. A module that is missing, fails to
// load or speaks another version makes each of them return at once.
namespace windowmodule {

void OpenGraphWindow();
void OpenMenuWindow();
void OpenToolsWindow();

}  // namespace windowmodule
