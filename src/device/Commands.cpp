#include "device/Commands.h"

#include <cstdio>

namespace mxbdevice {

namespace {

const std::vector<CommandSpec> kCommands = {
    {"init",
     "",
     "creates a device of that profile (refuses an existing one without --force)",
     0,
     0,
     RunInit,
     {{"--dpi", "96|192", "screen density: 240 x 320 at 96, 480 x 640 at 192 (96)"},
      {"--bt", "ms|widcomm|both|none", "the Bluetooth stacks the phone has (ms)"},
      {"--headset-key", nullptr, "with the maker's headset profile key (the standard)"},
      {"--no-headset-key", nullptr, "without the maker's headset profile key"},
      {"--model", "TEXT", "the model name in the registry (MXB Phone 5)"},
      {"--no-power-escapes", nullptr, "a display driver without the power-management escapes"},
      {"--force", nullptr, "replaces a device that exists"}}},
    {"install", "", "renews the program links in \\Program Files\\MXBTools", 0, 0, RunInstall},
    {"journal",
     "",
     "prints the journal, oldest first: SEQ TIME PID OPERATION ARGUMENTS",
     0,
     0,
     RunJournal,
     {{"--since", "SEQ", "only the lines after SEQ"},
      {"--follow", nullptr, "keeps printing new lines until stopped (SIGINT, SIGTERM)"}}},
    {"clock show", "", "prints the device's local time", 0, 0, RunClockShow},
    {"clock set", "YYYY-MM-DDTHH:MM:SS",
     "sets the device's local time to that now; the clock then runs on", 1, 1, RunClockSet},
};

const std::vector<CommandGroup> kGroups = {
    {"clock", "The device clock"},
};

}  // namespace

const std::vector<CommandSpec>& Commands() {
    return kCommands;
}
const std::vector<CommandGroup>& CommandGroups() {
    return kGroups;
}

platform::Device* OpenDevice() {
    platform::Device* device = platform::Device::Current();
    if (!device)
        std::fprintf(stderr, "mxbdevice: cannot open the device at %s: %s\n",
                     platform::Device::ChosenFolder().c_str(),
                     platform::Device::OpenError().c_str());
    return device;
}

}  // namespace mxbdevice
