/*
 * Checks time zone names against the host's zone database and finds the name of the host's own
 * zone. Names taken from the system's files must pass IsZoneName before HostZoneName returns them;
 * otherwise the next source is tried, down to "UTC".
 */
#include "platform/base/HostZones.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

std::filesystem::path ZoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

}  // namespace

bool IsZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.size() > 255)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
              c == '+'))
            return false;
    // Refuses empty parts, as in "Europe//Berlin" or "Europe/"; for the latter, at becomes 7, the
    // text's length, and the part is empty.
    for (std::size_t at = 0; at != std::string_view::npos;) {
        std::size_t slash = name.find('/', at);
        std::string_view part =
            name.substr(at, slash == std::string_view::npos ? slash : slash - at);
        if (part.empty())
            return false;
        at = slash == std::string_view::npos ? slash : slash + 1;
    }
    // A folder such as "Europe" passes the tests above but yields no bytes to read, so it is no
    // zone.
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
    // The name starts 9 characters on, after "zoneinfo/": "/usr/share/zoneinfo/Europe/Berlin"
    // gives "Europe/Berlin".
    if (std::size_t at = text.find("zoneinfo/");
        !ec && at != std::string::npos && IsZoneName(text.substr(at + 9)))
        return text.substr(at + 9);
    std::ifstream timezone("/etc/timezone");
    std::string line;
    if (std::getline(timezone, line) && IsZoneName(line))
        return line;
    return "UTC";
}

}  // namespace platform
