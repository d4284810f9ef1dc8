// Feeds arbitrary text to the schedule's parsers, "Switch Time" and "Calendar Rule" values, and
// to the decisions made from them: the next switch time after a given moment (with an
// appointment's boundary coming or none), and the calendar switch that an appointment asks for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "switching/CalendarRules.h"
#include "switching/SwitchSchedule.h"

using namespace switching;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Moments become local days in the device's own zone.
    (void)fuzz::TheDevice();
    fuzz::Input input(data, size);
    // A moment the device's clock can give.
    SYSTEMTIME now{};
    now.wYear = static_cast<WORD>(2000 + input.Byte() % 100);
    now.wMonth = static_cast<WORD>(1 + input.Byte() % 12);
    now.wDay = static_cast<WORD>(1 + input.Byte() % 28);
    now.wHour = static_cast<WORD>(input.Byte() % 24);
    now.wMinute = static_cast<WORD>(input.Byte() % 60);
    now.wSecond = static_cast<WORD>(input.Byte() % 60);
    std::uint8_t flags = input.Byte();
    const bool wide = flags & 1;  // the values as UTF-8, else as Latin-1
    auto text = [&](std::string_view bytes) {
        return wide ? platform::FromUtf8(bytes) : fuzz::Widen(bytes);
    };

    std::vector<ModeSwitchTimes> modes;
    std::vector<ModeCalendarRules> rules;
    for (int mode = 1; mode <= 7 && !input.Empty(); ++mode) {
        SwitchEntryTable table = ParseSwitchTime(L"<Switch Time : " + text(input.Piece()) + L">");
        for (const SwitchEntry& entry : table) {
            ClockTime time;
            if (EntryClockTime(entry, time) &&
                (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59))
                __builtin_trap();
        }
        modes.push_back({mode, std::move(table)});
        rules.push_back({mode, ParseCalendarRules(text(input.Piece()))});
    }
    FILETIME at{};
    SystemTimeToFileTime(&now, &at);
    const ULONGLONG after = platform::FileTimeValue(at);
    // An appointment's boundary within the coming hours, or none.
    const ULONGLONG boundary = flags & 0x80 ? after + input.Byte() * 600ULL * 10000000ULL : 0;
    (void)NextSwitchTimeAt(after, modes, boundary);

    BoundaryAppointment appointment;
    appointment.kind = flags & 2 ? BoundaryKind::End : BoundaryKind::Start;
    appointment.busyStatus = static_cast<LONG>(input.Byte() % 5) - 1;
    appointment.categories = text(input.Piece());
    int current = 1 + (flags >> 2) % 7;
    std::wstring switchMode = text(input.Piece());
    auto decided = DecideCalendarSwitch(appointment, current, switchMode, rules);
    (void)decided;
    return 0;
}
