// Helpers for tests of the device's calendar: calendar texts, local times as the calendar
// gives them, and the host time zone that local times are read in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mxbtest {

// Sets TZ for the process while it lives (the device's local time is the host's), and puts
// the old one back.
class HostZone {
  public:
    explicit HostZone(const char* zone);
    ~HostZone();
    HostZone(const HostZone&) = delete;
    HostZone& operator=(const HostZone&) = delete;

  private:
    static void FollowedByTheDevice(const std::string& zone);

  private:
    std::string old_;
    bool hadOld_ = false;
};

// Lines separated by "\n" with CR LF line ends, as calendar programs write them.
std::string CrLf(std::string_view lines);
// A VCALENDAR around the given lines (VEVENTs, VTIMEZONEs), with CR LF line ends.
std::string IcsCalendar(std::string_view body);
// Puts text in place of the test device's calendar file (a new file renamed over the old).
void WriteDeviceCalendar(const std::string& text);

// "2025-03-10T09:00:00" as a local file time, and back.
std::uint64_t LocalFileTime(const char* text);
std::string LocalText(std::uint64_t fileTime);
// Sets the device clock to a local time, or with a final "Z" to a UTC time (the way to reach the
// second pass of a local time that the clocks pass twice).
void SetDeviceClock(const char* text);

// A moment (a UTC file time) from a local time, or with a final "Z" from a UTC time; and the
// device's local time of a moment, with its UTC offset where the clocks pass it twice.
std::uint64_t Moment(std::string_view text);
std::string MomentText(std::uint64_t moment);

}  // namespace mxbtest
