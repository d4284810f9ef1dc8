/*
 * Sets the zone, clock and calendar file that calendar tests work with, and converts between time
 * texts and file times. HostZone changes TZ and tells an open device of it, both on entry and on
 * the way back. LocalFileTime and LocalText keep the written digits as they are, while Moment and
 * MomentText go through the zone in force, so their results depend on a living HostZone.
 * SetDeviceClock builds on Moment.
 */
#include "support/TestCalendar.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "platform/base/HostZones.h"
#include "platform/clock/Clock.h"
#include "platform/storage/Device.h"
#include "support/TempDevice.h"

namespace mxbtest {

HostZone::HostZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
        old_ = old;
        // Kept apart from the text because an empty TZ is not the same as an unset one.
        hadOld_ = true;
    }
    setenv("TZ", zone, 1);
    tzset();
    FollowedByTheDevice(zone);
}

HostZone::~HostZone() {
    if (hadOld_)
        setenv("TZ", old_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // The host's zone is asked for only after TZ is back and tzset has run.
    FollowedByTheDevice(platform::HostZoneName());
}

// A device that is open already takes the zone as well, so the programs the test starts read
// local times as the test does; one made later takes it from TZ.
void HostZone::FollowedByTheDevice(const std::string& zone) {
    platform::Device* device = platform::Device::Opened();
    if (!device)
        return;
    (void)device->SetSetting("clock.zone", zone);
    device->FollowedZone() = zone;
}

std::string CrLf(std::string_view lines) {
    std::string out;
    // Each newline gets a CR before it whatever precedes it, so the input must have plain "\n"
    // ends.
    for (char c : lines) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string IcsCalendar(std::string_view body) {
    std::string text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//MXB tests//EN\n";
    text += body;
    // A body without a final newline would otherwise run into the END line.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "END:VCALENDAR\n";
    return CrLf(text);
}

void WriteDeviceCalendar(const std::string& text) {
    // Written beside and renamed over, as calendar programs save: a file of its own each time.
    std::filesystem::path file = platform::Device::Current()->CalendarFile();
    std::filesystem::path staging = file;
    staging += ".new";
    WriteHostFile(staging, text);
    std::filesystem::rename(staging, file);
}

std::uint64_t LocalFileTime(const char* text) {
    auto time = platform::ParseLocalTime(text);
    EXPECT_TRUE(time.has_value()) << text;
    FILETIME ft{};
    // Packs the fields without any zone shift; a text that does not parse fails the test and gives
    // 0.
    if (time)
        SystemTimeToFileTime(&*time, &ft);
    return platform::FileTimeValue(ft);
}

std::string LocalText(std::uint64_t fileTime) {
    FILETIME ft = platform::MakeFileTime(fileTime);
    SYSTEMTIME time{};
    FileTimeToSystemTime(&ft, &time);
    return platform::FormatLocalTime(time);
}

void SetDeviceClock(const char* text) {
    ASSERT_TRUE(platform::SetDeviceTime(platform::MsFromFileTime(Moment(text))).ok()) << text;
}

std::uint64_t Moment(std::string_view text) {
    bool utc = !text.empty() && text.back() == 'Z';
    auto time = platform::ParseLocalTime(utc ? text.substr(0, text.size() - 1) : text);
    EXPECT_TRUE(time.has_value()) << text;
    if (!time)
        return 0;
    // Without "Z" the zone's offset is applied: 09:00 in a zone one hour ahead of UTC is the same
    // moment as "08:00Z".
    if (!utc)
        return platform::FileTimeFromMs(platform::MsFromLocalTime(*time));
    FILETIME ft{};
    SystemTimeToFileTime(&*time, &ft);
    return platform::FileTimeValue(ft);
}

std::string MomentText(std::uint64_t moment) {
    return platform::FormatLocalMoment(platform::MsFromFileTime(moment));
}

}  // namespace mxbtest
