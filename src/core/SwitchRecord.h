// A switch of the current mode told as one line of fields, so that what switched the phone, and
// why, can be followed afterwards: the program writes one to the debugger for every switch a
// person makes and every step of a scheduled run (OutputDebugStringW, which the device
// journals), and keeps the last switch's in the global file as "ModeCause", the record of why
// the current mode is current. mxbdevice reads them (preview, history, status). One line:
//
//   switch  ms=UNIX_MS  at=LOCAL_MOMENT  cause=CAUSE  mode=N  current=N  [FIELD=VALUE ...]
//
// Fields are separated by tabs. A value holds no tab or line break (written as blanks) and no
// "<" or ">" (written as parentheses), so every field stays one field and the line is a value
// a settings file can keep.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace core::switchrecord {

// Causes of a scheduled run's steps: a mode's switch time, an appointment's start or end, a
// calendar's mode released because no running appointment holds it any more.
inline constexpr std::wstring_view kTime = L"time";
inline constexpr std::wstring_view kStart = L"start";
inline constexpr std::wstring_view kEnd = L"end";
inline constexpr std::wstring_view kReleased = L"released";
// Causes of a person's choice: SetMode, the menu, the mode picture, Manage's Apply.
inline constexpr std::wstring_view kSetMode = L"setmode";
inline constexpr std::wstring_view kMenu = L"menu";
inline constexpr std::wstring_view kPicture = L"picture";
inline constexpr std::wstring_view kManage = L"manage";

// The fields' names. mode: of a switch time, the mode it names; of a calendar step, its target;
// of a choice, the mode chosen. current, hold and back: "DefaultMode", whether the calendar
// holds it and "SwitchMode" after the step; applies: whether the step makes current the phone's
// mode. days and time: a switch time's entry as stored and as a time of day. rule: the calendar
// entry that decided, MODE:BUSY:CATEGORY/; busy, categories, summary: the appointment's. ran:
// the Unix ms at which a run made the step's mode current, kept with the cause in the global
// file (ms is when the step fell due).
inline constexpr std::wstring_view kMs = L"ms";
inline constexpr std::wstring_view kAt = L"at";
inline constexpr std::wstring_view kCause = L"cause";
inline constexpr std::wstring_view kMode = L"mode";
inline constexpr std::wstring_view kCurrent = L"current";
inline constexpr std::wstring_view kHold = L"hold";
inline constexpr std::wstring_view kBack = L"back";
inline constexpr std::wstring_view kApplies = L"applies";
inline constexpr std::wstring_view kDays = L"days";
inline constexpr std::wstring_view kClock = L"time";
inline constexpr std::wstring_view kRule = L"rule";
inline constexpr std::wstring_view kBusy = L"busy";
inline constexpr std::wstring_view kCategories = L"categories";
inline constexpr std::wstring_view kSummary = L"summary";
inline constexpr std::wstring_view kRan = L"ran";

struct Field {
    std::wstring_view name;
    std::wstring value;
};

// The line of a switch at the moment (a UTC file time) for the cause, with the fields after
// the cause in their order.
std::wstring RecordText(ULONGLONG moment, std::wstring_view cause,
                        const std::vector<Field>& fields);

// The fields of a line by name (UTF-8), nullopt when the text is no switch line.
std::optional<std::map<std::string, std::string>> ReadRecord(std::string_view text);

}  // namespace core::switchrecord
