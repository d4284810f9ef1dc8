#include "switching/Watcher.h"

// FIXME: arrives with the apply / automatic-switching work
void RunWatcherWindow() {}
