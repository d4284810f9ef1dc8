// The program's entry: first-run files, one command from the command line, then the watcher.
#pragma once

#include <string>
#include <vector>

// words: the command line split into words, the program's own path first. Returns when the
// command, and the watcher this process may have become, have ended.
void RunEntry(const std::vector<std::wstring>& words);

// The last step of every run: when the global settings ask for a watcher and none runs on the
// device, this process becomes it, and returns only when it has been closed.
void EnsureWatcher();
