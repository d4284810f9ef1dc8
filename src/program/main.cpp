// MXBTools: every start is one short run (or becomes the watcher). It prints nothing but the
// reason a window cannot open and what the device refused (on standard error, with exit code
// 1): it is started by a tap, by a shortcut or by the platform at a registered time.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/process/Process.h"
#include "program/Entry.h"

int main(int argc, char** argv) {
    platform::SetProgramPath(argv[0]);
    std::vector<std::wstring> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(platform::FromUtf8(argv[i]));
    try {
        return RunEntry(words);
    } catch (const std::exception& e) {
        // Started by a tap or at a registered time, the program ends with a reason rather than
        // with a crash report, as the device's tool does.
        std::fprintf(stderr, "MXBTools: %s\n", e.what());
        return 1;
    }
}
