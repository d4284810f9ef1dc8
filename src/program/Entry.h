// The program's entry: first-run files, one command from the command line, then the watcher.
#pragma once

#include <string>
#include <vector>

// words: the command line split into words, the program's own path first. Returns when the
// command, and the watcher this process may have become, have ended: the process's exit code,
// 0, or 1 when the device refused a read or a write (each reason on standard error).
int RunEntry(const std::vector<std::wstring>& words);

// The last step of every run: when the global settings ask for a watcher and none runs on the
// device, this process becomes it, and returns only when it has been closed.
void EnsureWatcher();
