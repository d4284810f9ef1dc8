#include "apply/WakeUp.h"

// FIXME: arrives with the apply / automatic-switching work
void WakeUpStep() {}
