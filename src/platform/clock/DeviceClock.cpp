// The parts of the clock that read or set the device: its offset from the host clock lives in
// the device's settings. Clock.cpp holds the conversions, which need no device.
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/clock/ClockService.h"
#include "platform/storage/Device.h"

namespace platform {

namespace {

constexpr const char* kZoneSetting = "clock.zone";

std::filesystem::path ZoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

// The process reads local times in the device's zone. It follows the setting whenever that
// changes (a long-lived process, such as the watcher, sees a change at its next look at the
// clock), and leaves TZ alone otherwise, so a process may still choose its own zone for itself.
}  // namespace

void FollowDeviceZone(Device& device) {
    std::string zone = device.Setting(kZoneSetting);
    if (zone.empty() || zone == device.FollowedZone())
        return;
    device.FollowedZone() = zone;
    setenv("TZ", zone.c_str(), 1);
    tzset();
}

std::int64_t DeviceNowMs() {
    Device* device = Device::Current();
    if (!device)
        return HostNowMs();
    FollowDeviceZone(*device);
    return HostNowMs() + device->SettingInt("clock.offset", 0);
}

bool IsZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.size() > 255)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
              c == '+'))
            return false;
    for (std::size_t at = 0; at != std::string_view::npos;) {
        std::size_t slash = name.find('/', at);
        std::string_view part =
            name.substr(at, slash == std::string_view::npos ? slash : slash - at);
        if (part.empty())
            return false;
        at = slash == std::string_view::npos ? slash : slash + 1;
    }
    std::ifstream file(ZoneFolder() / std::string(name), std::ios::binary);
    char magic[4] = {};
    return file.read(magic, 4) && std::string_view(magic, 4) == "TZif";
}

std::string HostZoneName() {
    if (const char* tz = std::getenv("TZ"); tz && *tz)
        return tz[0] == ':' ? tz + 1 : tz;
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", ec);
    std::string text = target.string();
    if (std::size_t at = text.find("zoneinfo/");
        !ec && at != std::string::npos && IsZoneName(text.substr(at + 9)))
        return text.substr(at + 9);
    std::ifstream timezone("/etc/timezone");
    std::string line;
    if (std::getline(timezone, line) && IsZoneName(line))
        return line;
    return "UTC";
}

std::string DeviceZone() {
    Device* device = Device::Current();
    std::string zone = device ? device->Setting(kZoneSetting) : "";
    // A device made before the zone was its own reads the host's.
    return zone.empty() ? HostZoneName() : zone;
}

Status SetDeviceZone(const std::string& name) {
    if (!IsZoneName(name))
        return Status::Error("'" + name +
                             "' is not a time zone (an IANA name such as Europe/Berlin)");
    Device* device = Device::Current();
    if (!device)
        return Status::Error(Device::OpenError());
    if (!device->SetSetting(kZoneSetting, name))
        return Status::Error("cannot write the device's time zone");
    FollowDeviceZone(*device);
    return {};
}

Status SetDeviceLocalTime(const SYSTEMTIME& local) {
    FILETIME valid;
    if (!SystemTimeToFileTime(&local, &valid))
        return Status::Error("not a valid time");
    return SetDeviceTime(MsFromLocalTime(local));
}

Status SetDeviceTime(std::int64_t ms) {
    Device* device = Device::Current();
    if (!device)
        return Status::Error(Device::OpenError());
    std::int64_t offset = ms - HostNowMs();
    if (!device->SetSetting("clock.offset", std::to_string(offset)))
        return Status::Error("cannot write the device clock");
    return {};
}

const ServiceDescriptor kClockService{.opened = FollowDeviceZone};

}  // namespace platform

using namespace platform;

void GetLocalTime(SYSTEMTIME* time) {
    *time = LocalTimeFromMs(DeviceNowMs());
}

void GetSystemTime(SYSTEMTIME* time) {
    *time = UtcTimeFromMs(DeviceNowMs());
}

void Sleep(DWORD milliseconds) {
    // A process sleeps while it waits for another one (a stack coming up, a peer's answer),
    // which may have to write to the device meanwhile: what a write batch holds is committed
    // first.
    if (Device* device = Device::Current())
        device->Db().FlushBatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
