#include "apply/ModeProgram.h"

#include "platform/process/Process.h"

namespace apply {

void StartModeProgram(const std::wstring& program) {
    if (program.empty())
        return;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, nullptr, &started))
        return;
    // The program runs on its own: its handles are let go at once.
    platform::UniqueHandle process(started.hProcess);
    platform::UniqueHandle thread(started.hThread);
}

}  // namespace apply
