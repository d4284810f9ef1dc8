// What happened: the switches the phone made, from the device's own records. Every switch of the
// program leaves its record in the journal (core/SwitchRecord.h: a scheduled run's steps, a
// person's choice), and the lines its process wrote after it tell what it did to the phone
// (device/PhoneEffects.h). The past comes in the form of a preview, so that the same table and
// picture show it, and the two can be drawn side by side.
#pragma once

#include <cstdint>

#include "device/Preview.h"

namespace mxbdevice {

// The switches between from and until (Unix ms) on the selected device. The mode before the
// first is the one the switch before it left, 0 where the journal holds none.
Preview HistoryFromJournal(std::int64_t from, std::int64_t until);

// The past and the coming days as one: the switches that happened, then those to come, for one
// picture of both.
Preview PastAndComing(Preview past, const Preview& coming);

}  // namespace mxbdevice
