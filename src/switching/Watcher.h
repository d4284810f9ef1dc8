// The hidden watcher window ("MXBWnd") that keeps calendar change notices and the phone
// monitor alive between runs.
#pragma once

// Runs the watcher in this process; returns when it has been closed, or at once when another
// watcher runs.
void RunWatcherWindow();
