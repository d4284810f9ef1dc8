#include "apply/NotificationsApply.h"

// FIXME: arrives with the apply / automatic-switching work
void ApplyNotifications(const std::wstring&) {}
