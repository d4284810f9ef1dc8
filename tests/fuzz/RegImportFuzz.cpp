// Feeds arbitrary text to the REGEDIT4 import. A text that imports exports again, and that
// export imports to the same registry: nothing is taken in that cannot be given back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/registry/RegistryText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // What earlier inputs imported would make every export slower: a fresh device now and then.
    static int runs = 0;
    platform::Device& device = fuzz::TheDevice(++runs % 500 == 0);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!platform::ImportRegistry(device, text))
        return 0;
    auto exported = platform::ExportRegistry(device);
    if (!exported)
        __builtin_trap();
    if (!platform::ImportRegistry(device, exported.value()))
        __builtin_trap();
    auto again = platform::ExportRegistry(device);
    if (!again || again.value() != exported.value())
        __builtin_trap();
    return 0;
}
