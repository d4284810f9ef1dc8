// The ring modes a mode can choose: the label the Phone page shows (translated) and the ring
// code that "Ring Mode" stores for it, which the phone plays as its ring script. Codes are
// compared without regard to letter case.
#pragma once

namespace editor {

struct RingMode {
    const wchar_t* label;
    const wchar_t* code;
};

inline constexpr RingMode kRingModeTable[] = {
    {L"Display", L"a"},
    {L"Flash", L"af1w60f0"},
    {L"Ring", L"apw3r"},
    {L"Ring Once", L"ap"},
    {L"Increasing Ring", L"c50apw3c150r"},
    {L"Vibrate Then Ring", L"v3w3apw3r"},
    {L"Vibrate", L"av3w3r"},
    {L"Short Vibrate", L"av1w3r"},
    {L"Vibrate Long Then Ring", L"v3w3v3w3apw3r"},
    {L"Vibrate And Ring", L"av0pw3r"},
    {L"Increasing Ring And Vibrate", L"c50apv3w3c150r"},
    {L"Fast Vibrate And Flash", L"af1v1w1f0r"},
    {L"Short Vibrate And Ring", L"av1w2v1w2v1w2p"},
    {L"Continuous Vibration", L"av3w0r"},
    {L"Continuous Ring", L"apw0r"},
};

}  // namespace editor
