// Processes of the device. A device program is a host executable inside D/root (the installed
// program is a link to a built binary). Started programs run detached, with MXB_DEVICE set to
// this device, and get the words of their command-line text as arguments: white space
// separates words, a quoted stretch stays in one word, and every double quote is removed.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/base/Unique.h"

constexpr DWORD CREATE_NEW_CONSOLE = 0x10;

constexpr LONG ERROR_MOD_NOT_FOUND = 126;
constexpr LONG ERROR_BAD_EXE_FORMAT = 193;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

// applicationName: a device path. commandLine: the words, or null for none. Fails with
// ERROR_FILE_NOT_FOUND for a missing program or a path that leaves D/root, and with FALSE and
// the reason when the program cannot be run; nothing is started then. The program runs
// detached (its own session, no terminal input or output) with MXB_DEVICE set to this device,
// argv[0] its host path inside D/root and the words as argv[1..]. Journaled as
//   CreateProcessW \Program Files\X.exe "words as given"
// and recorded in the device states "process.last" (the same text) and "process.last.pid".
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, void* startupInfo,
                    PROCESS_INFORMATION* processInformation);
BOOL CloseHandle(HANDLE handle);
// The device path of the running program (see GetModuleFileNameW); module is null for it.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR moduleName);

namespace platform {

// Whether a start makes a process. A device whose setting "process.start" is "record" (a copy of
// a phone that a dry run works on) starts nothing on the host: the start is checked, journaled
// and noted as ever, with process id 0, so what a program would have started can be read
// afterwards. Run starts the program whatever the device says: a person's own start with the
// device tool.
enum class StartRule { AsTheDeviceSays, Run };

// CreateProcessW, with the rule given.
BOOL StartDeviceProgram(LPCWSTR applicationName, LPWSTR commandLine, StartRule rule,
                        PROCESS_INFORMATION* processInformation);

// A kernel object's handle (a process, a thread, an event...), closed when its scope ends (see
// base/Unique.h).
using UniqueHandle = Unique<HANDLE, CloseHandle>;

std::vector<std::wstring> SplitCommandLine(const std::wstring& text);
// Joins words into a command-line text that SplitCommandLine gives back. Double quotes inside
// words cannot be carried (splitting removes them all) and are left out.
std::wstring JoinCommandLine(const std::vector<std::wstring>& words);

// Records argv[0] so the module path can be found; the program's main calls it first.
void SetProgramPath(const char* argv0);
// The device path of the running executable when it lies inside D/root, else the installed
// location "\Program Files\MXBTools\MXBTools.exe".
std::wstring ModulePath();
// ModulePath() without its last backslash and what follows: the program's folder.
std::wstring AppFolder();

}  // namespace platform
