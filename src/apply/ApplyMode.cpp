#include "apply/ApplyMode.h"

// FIXME: arrives with the apply / automatic-switching work
void ApplyMode(const std::wstring&) {}
