// Mutexes. A named mutex is the device's: every process that creates the name reaches the same
// mutex, which one process owns at a time. The owner may wait on it again; it lets go when its
// releases have matched its waits, or when it ends, as the phone lets go of a mutex whose
// thread ended. An unnamed mutex belongs to the process. Handles are closed with CloseHandle.
#pragma once

#include "platform/base/Types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// A second create of a name opens the existing mutex and sets ERROR_ALREADY_EXISTS. Gives null
// on failure.
HANDLE CreateMutexW(void* security, BOOL initialOwner, LPCWSTR name);
// Waits until the mutex is this process's (WAIT_OBJECT_0), or the time has passed (WAIT_TIMEOUT).
DWORD WaitForSingleObject(HANDLE mutex, DWORD milliseconds);
// FALSE with ERROR_NOT_OWNER when this process does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
