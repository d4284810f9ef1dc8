// start [--wait] PROGRAM [WORDS...]: a device program started as a tap on its icon starts it.
#include <cstdio>
#include <string>
#include <vector>

#include "device/Commands.h"
#include "device/Launch.h"
#include "platform/base/Text.h"
#include "platform/process/Process.h"

namespace mxbdevice {

// Blocks in WaitForEndOrWatcher until it reports an ending, then prints one line for it; RunFire
// calls this for its started processes one after another.
void ReportWait(long pid, bool untilShown) {
    switch (WaitForEndOrWatcher(pid, untilShown)) {
        case Ending::Ended:
            std::printf("process %ld ended\n", pid);
            break;
        case Ending::BecameWatcher:
            std::printf("process %ld is the watcher now (\"MXBWnd\")\n", pid);
            break;
        case Ending::Shown:
            std::printf("process %ld shows its window\n", pid);
            break;
    }
}

int RunStart(const Invocation& in) {
    // The first word is read unchecked, so the caller must have made sure that a program is named.
    std::wstring program = ProgramPath(in.words[0]);
    std::vector<std::wstring> words;
    for (std::size_t i = 1; i < in.words.size(); ++i)
        words.push_back(platform::FromUtf8(in.words[i]));
    if (!OpenDevice())
        return kExitFailed;
    auto pid = StartProgram(program, words);
    if (!pid)
        return Fail(pid.message());
    std::printf("started %s as process %ld\n", platform::ToUtf8(program).c_str(), pid.value());
    // Without the flush, a piped standard output could hold this line back for as long as the wait
    // below lasts.
    std::fflush(stdout);
    // --shown waits even without --wait, and given both, it decides what the wait looks for.
    if (in.Has("--wait") || in.Has("--shown"))
        ReportWait(pid.value(), in.Has("--shown"));
    return kExitOk;
}

}  // namespace mxbdevice
