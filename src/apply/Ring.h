// How the phone rings: the ring script, the ring tone and automatic pick-up.
#pragma once

#include <string>

namespace apply {

// code: a ring script of the ring-mode table ("v3w3apw3r"), written as it stands, even empty.
// 0, or -1 when the key opened but did not take the value.
int ApplyRingMode(const std::wstring& code);
// path: the ring tone's file; empty leaves the phone's tone. 0, or -1 as above.
int ApplyRingTone(const std::wstring& path);
// The number of rings is written before the flag, so the phone never picks up on a count it
// was not given. Gives 0.
int ApplyAutoPickUp(int pickUp, int rings);

}  // namespace apply
