// MXBTools: every start is one short run (or becomes the watcher). It prints nothing but the
// reason a window cannot open and what the device refused (on standard error, with exit code
// 1): it is started by a tap, by a shortcut or by the platform at a registered time.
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
    return RunEntry(words);
}
