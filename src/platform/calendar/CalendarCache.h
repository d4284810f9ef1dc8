// What a parse of the device's calendar found, kept in D/calendar.cache for the processes that
// come after: parsing a calendar of real size with libical costs a scheduled run most of its
// time, again in every new process, while the file changes seldom.
//
// The cache holds, for each local day from kCacheDaysBefore days before the day of the parse
// to kCacheDaysAfter days after it, the beginning of the walk that Calendar::OccurrencesEndingFrom
// gives from that day's midnight (the point every question of the program walks from), as the
// parsed calendar itself gave it, and whether the walk ended there; besides, the count of
// appointments and the parts skipped. A walk from one of those days is answered from the cache
// as far as it holds; past that, and for every other question, the file's text is parsed after
// all, and the walk goes on from the same place: the answers are the parse's own.
//
// A cache counts only for the very file it was made from (size, modification time, inode,
// device, the host's zone) and the very reader module that made it, whole (a checksum over all of
// it); anything else is no cache, and the next parse replaces it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar/CalendarEngine.h"

namespace platform::calendar {

// What tells one state of a file from another.
struct FileIdentity {
    bool exists = false;
    off_t size = 0;
    timespec modified{};
    ino_t inode = 0;
    dev_t device = 0;

    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && inode == o.inode && device == o.device;
    }
};
FileIdentity IdentityOf(const struct stat& st);

// What a cache must have been made from to count: the calendar file in the host's zone (the
// store holds local times), and the reader that parsed and walked it.
struct CacheSource {
    FileIdentity calendar;
    std::string zone;
    FileIdentity reader;

    bool operator==(const CacheSource& o) const = default;
};

constexpr int kCacheDaysBefore = 8;
constexpr int kCacheDaysAfter = 60;

// The beginning of the walk from one day, as indices into CacheContent::occurrences.
struct CachedWalk {
    std::vector<std::uint32_t> occurrences;
    bool ended = false;  // the walk gives nothing more
};

struct CacheContent {
    bool hadCalendar = false;
    std::uint64_t appointmentCount = 0;
    std::vector<CalendarSkip> skipped;
    std::vector<CalendarOccurrence> occurrences;  // each different one once
    std::uint64_t firstDay = 0;                   // local midnight of days[0]
    std::vector<CachedWalk> days;                 // one a day from firstDay on
};

// The cache's content for a parsed calendar, around the local day that holds localNow.
CacheContent MakeCacheContent(const ParsedCalendar& parsed, std::uint64_t localNow);

// The cache file's bytes, and back: nullopt for bytes that are not a whole cache of this version
// made from that source.
std::string EncodeCache(const CacheSource& source, const CacheContent& content);
std::optional<CacheContent> DecodeCache(std::string_view bytes, const CacheSource& source);
// The bytes are a header (magic, version and a checksum over the rest) and a body; SealCache puts
// the header before a body.
constexpr std::size_t kCacheHeaderSize = 20;
std::string SealCache(std::string_view body);

// A calendar answered from a cache, parsing the text only when a question goes past it; parse
// is called at most once, when first needed.
using ParseLater = std::shared_ptr<const ParsedCalendar> (*)(const std::string& text);
std::shared_ptr<const ParsedCalendar> CachedCalendar(CacheContent content, std::string text,
                                                     ParseLater parse);

// For the cache's tests: forgets the process's parsed copy of the device's calendar, so that the
// next Calendar::Open reads as a new process would; and how often this process has parsed the
// device's calendar text.
void ForgetOpenCalendar();
std::size_t DeviceCalendarParses();

}  // namespace platform::calendar
