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
// A run reads the cache's front (what it was made from, the counts, and where each day lies)
// and then only the days it walks from: each day's walk is a block of its own (days with the
// same walk share one), with its own checksum in the front, and the header's checksum covers
// the front. So a run costs the same whatever
// the calendar's size, and reads no byte of the calendar's text while its questions stay within
// the cache.
//
// A cache counts only for the very file it was made from (size, modification time, inode,
// device, the host's zone) and the very reader module that made it, and only as far as its
// checksums hold. A block that fails its checksum is no cache for that day; a process that
// parses the text after all checks the whole cache, and makes it again when any of it is not
// whole.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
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

// The beginning of the walk from one day.
struct CachedWalk {
    std::vector<CalendarOccurrence> occurrences;
    bool ended = false;  // the walk gives nothing more
};

struct CacheContent {
    bool hadCalendar = false;
    std::uint64_t appointmentCount = 0;
    std::vector<CalendarSkip> skipped;
    std::uint64_t firstDay = 0;    // local midnight of days[0]
    std::vector<CachedWalk> days;  // one a day from firstDay on
};

// The cache's content for a parsed calendar, around the local day that holds localNow.
CacheContent MakeCacheContent(const ParsedCalendar& parsed, std::uint64_t localNow);

// The part of a cache a run reads first: all but the days' walks, and where each of those lies.
struct CacheFront {
    bool hadCalendar = false;
    std::uint64_t appointmentCount = 0;
    std::vector<CalendarSkip> skipped;
    std::uint64_t firstDay = 0;
    struct Place {
        std::uint64_t offset = 0;  // in the file
        std::uint32_t size = 0;
        std::uint64_t checksum = 0;
    };
    std::vector<Place> blocks;  // in the order of the file
    std::vector<Place> days;    // each day's block, one a day from firstDay on
    std::uint64_t fileSize = 0;
};

// The cache file's bytes, and back: nullopt for bytes that are not a whole cache of this version
// made from that source.
std::string EncodeCache(const CacheSource& source, const CacheContent& content);
std::optional<CacheContent> DecodeCache(std::string_view bytes, const CacheSource& source);
// A cache's front from the file's first bytes (nullopt for a front that is not whole, of this
// version and made from that source), and how many first bytes hold it (0 when the bytes are
// too few to tell).
std::optional<CacheFront> DecodeCacheFront(std::string_view beginning, const CacheSource& source);
std::size_t CacheFrontSize(std::string_view beginning);
// One day's walk from the bytes at its place: nullopt for bytes that are not that day's whole.
std::optional<CachedWalk> DecodeCacheDay(const CacheFront& front, std::size_t day,
                                         std::string_view bytes);
// The bytes are a header (magic, version and a checksum over the front) and a body (the front,
// then the days); SealCache puts the header before a body.
constexpr std::size_t kCacheHeaderSize = 20;
std::string SealCache(std::string_view body);

// A calendar answered from a cache, parsing the text only when a question goes past it. read
// gives the cache file's bytes at an offset (fewer when it could not); parse is called at most
// once, when first needed.
using ReadCachePart = std::function<std::string(std::uint64_t offset, std::size_t size)>;
using ParseLater = std::function<std::shared_ptr<const ParsedCalendar>()>;
std::shared_ptr<const ParsedCalendar> CachedCalendar(CacheFront front, ReadCachePart read,
                                                     ParseLater parse);

// For the cache's tests: forgets the process's parsed copy of the device's calendar, so that the
// next Calendar::Open reads as a new process would; and how often this process has parsed the
// device's calendar text.
void ForgetOpenCalendar();
std::size_t DeviceCalendarParses();

}  // namespace platform::calendar
