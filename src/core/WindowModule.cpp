#include "core/WindowModule.h"

#include <dlfcn.h>

#include <string>

#include "platform/StandardProfile.h"

namespace windowmodule {

namespace {

const MxbWindowModule* Loaded() {
    static const MxbWindowModule* module = []() -> const MxbWindowModule* {
        std::string file = (platform::HostBinaryFolder() / kWindowModuleFileName).string();
        // The module stays loaded for the rest of the process: its windows may have left
        // timers and event sources behind in the platform's loop.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        auto entry =
            reinterpret_cast<MxbWindowModuleEntryFunction>(dlsym(handle, kWindowModuleEntryName));
        const MxbWindowModule* offered = entry ? entry() : nullptr;
        if (!offered || offered->abiVersion != kWindowModuleAbiVersion)
            return nullptr;
        return offered;
    }();
    return module;
}

void Open(void (*MxbWindowModule::*which)()) {
    const MxbWindowModule* module = Loaded();
    if (module && module->*which)
        (module->*which)();
}

}  // namespace

void OpenGraphWindow() {
    Open(&MxbWindowModule::openGraphWindow);
}
void OpenMenuWindow() {
    Open(&MxbWindowModule::openMenuWindow);
}
void OpenToolsWindow() {
    Open(&MxbWindowModule::openToolsWindow);
}

}  // namespace windowmodule
