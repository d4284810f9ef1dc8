// The window module's entry: what libmxbwindows.so offers the program.
#include "core/WindowModule.h"
#include "ui/Application.h"
#include "ui/Windows.h"

namespace {

// Wraps an opener in a plain function the table can point to. EnsureApplication comes first
// because Qt widgets cannot be made before the application object exists.
template <void (*Open)()>
void WithApplication() {
    ui::EnsureApplication();
    Open();
}

const MxbWindowModule kModule{
    kWindowModuleAbiVersion,
    WithApplication<ui::OpenGraphWindow>,
    WithApplication<ui::OpenMenuWindow>,
    WithApplication<ui::OpenToolsWindow>,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const MxbWindowModule* MxbWindowModuleEntry() {
    return &kModule;
}
