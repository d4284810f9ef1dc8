#include "platform/calendar/Calendar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/calendar/CalendarCache.h"
#include "platform/calendar/CalendarReader.h"
#include "platform/clock/Clock.h"
#include "platform/files/HostRead.h"
#include "platform/files/HostReplace.h"
#include "platform/files/ProgramLinks.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceFaults.h"

namespace platform {

namespace fs = std::filesystem;
using calendar::ParsedCalendar;

namespace {

using calendar::EmptyParsedCalendar;
using calendar::FileIdentity;

std::string HostZone() {
    const char* tz = std::getenv("TZ");
    return tz ? tz : "";
}

// A file kept open while something may still read it, closed with its last holder.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() { close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Up to size bytes from offset: fewer at the end of the file; the error of a read that
    // failed (errno's value), else 0.
    int ReadAt(std::uint64_t offset, std::size_t size, std::string& bytes) const {
        bytes.resize(size);
        std::size_t done = 0;
        while (done < size) {
            ssize_t n =
                pread(fd_, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                bytes.resize(done);
                return errno;
            }
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
        return 0;
    }
    // The whole file, however it grew since it was opened.
    int ReadAll(std::string& bytes) const {
        struct stat st;
        std::size_t size = fstat(fd_, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
        int error = ReadAt(0, size + 1, bytes);
        for (std::string more; !error && bytes.size() > size; bytes += more) {
            size = bytes.size();
            error = ReadAt(size, 65536, more);
            if (more.empty())
                break;
        }
        return error;
    }

    int Descriptor() const { return fd_; }

  private:
    int fd_;
};

// A file opened for reading, with what tells its state; a missing file is no error here (its
// identity says so, and there is no file).
struct FileText {
    FileIdentity identity;
    std::string zone;
    std::shared_ptr<const OpenFile> file;
};

Result<FileText> OpenText(const fs::path& path) {
    FileText text;
    text.zone = HostZone();
    struct stat st;
    int fd = OpenRegularFile(path, st);
    if (fd < 0) {
        if (errno == ENOENT)
            return text;
        if (errno == EISDIR || errno == EINVAL)
            return Status::Error(path.string() + " is not a readable file");
        return Status::Error(HostFileError("cannot open " + path.string(), errno));
    }
    text.file = std::make_shared<const OpenFile>(fd);
    text.identity = calendar::IdentityOf(st);
    return text;
}

// The whole of a file; a missing file is no error here (its identity says so).
Result<std::pair<FileText, std::string>> ReadWhole(const fs::path& path) {
    auto text = MXB_TRY(OpenText(path));
    std::string bytes;
    if (text.file)
        if (int error = text.file->ReadAll(bytes))
            return Status::Error(HostFileError("cannot read " + path.string(), error));
    return std::make_pair(std::move(text), std::move(bytes));
}

// The process's parsed copy of the device's calendar file.
struct Cache {
    fs::path file;
    FileIdentity identity;
    std::string zone;
    std::shared_ptr<const ParsedCalendar> store;
    std::size_t parses = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

struct CheckedFile {
    std::string bytes;
    std::shared_ptr<const ParsedCalendar> store;
};

// A calendar file a person names must be there, parse and hold a calendar; the device's own
// file is read more kindly (Calendar::Open).
Result<CheckedFile> ReadCalendarFile(const fs::path& file) {
    auto text = MXB_TRY(ReadWhole(file));
    if (!text.first.identity.exists)
        return Status::Error("no such file: " + file.string());
    auto store = MXB_TRY(calendar::ParseWithModule(text.second));
    if (!store->HadCalendar())
        return Status::Error(file.string() +
                             " is not an iCalendar file (no VCALENDAR, VEVENT or VTIMEZONE)");
    return CheckedFile{std::move(text.second), store};
}

// The device's own text parsed, read in place: at once, or by a cache's calendar when a question
// goes past the cache. A text that cannot be read, like a reader that cannot be loaded, reads an
// empty calendar.
std::shared_ptr<const ParsedCalendar> ParseDeviceText(const OpenFile& file) {
    ++TheCache().parses;
    auto parsed = calendar::ParseFileWithModule(file.Descriptor());
    return parsed ? parsed.value() : EmptyParsedCalendar();
}

// What a cache of this text must have been made from; nullopt without a reader to parse it.
std::optional<calendar::CacheSource> CacheSourceOf(const FileText& text) {
    fs::path reader = HostBinaryFolder() / kCalendarModuleFileName;
    struct stat st;
    if (stat(reader.c_str(), &st) != 0)
        return std::nullopt;
    return calendar::CacheSource{text.identity, text.zone, calendar::IdentityOf(st)};
}

std::uint64_t LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    return FileTimeValue(ft);
}

// Whether a cache still holds the days the runs to come will walk from: one made long ago (the
// calendar stayed the same file for weeks) holds few days ahead or none, and would have every
// later process parse; the process that finds it so parses once and leaves a new one.
bool CoversTheComingWeek(const calendar::CacheFront& front, std::uint64_t localNow) {
    constexpr std::uint64_t kDay = 24ULL * 3600 * 10000000;
    std::uint64_t end = front.firstDay + front.days.size() * kDay;
    return localNow >= front.firstDay && localNow + 7 * kDay <= end;
}

// Leaves the cache of a parse for the processes after this one; gives its bytes.
std::string WriteCache(const fs::path& cacheFile, const calendar::CacheSource& source,
                       const ParsedCalendar& parsed) {
    std::string bytes =
        calendar::EncodeCache(source, calendar::MakeCacheContent(parsed, LocalNow()));
    // Without the cache the next process parses again; nothing else depends on it.
    (void)ReplaceHostCacheFile(cacheFile, bytes);
    return bytes;
}

// The front of the cache file, when it is this source's and still holds the coming week.
std::optional<calendar::CacheFront> ReadCacheFront(const FileText& cache,
                                                   const calendar::CacheSource& source) {
    // Most fronts fit in the first read: the source, the counts, and a few bytes a day.
    std::string beginning;
    if (cache.file->ReadAt(0, 4096, beginning) != 0)
        return std::nullopt;
    const std::size_t size = calendar::CacheFrontSize(beginning);
    if (size > static_cast<std::uint64_t>(cache.identity.size))
        return std::nullopt;  // a front longer than the file is no front
    if (size > beginning.size() && cache.file->ReadAt(0, size, beginning) != 0)
        return std::nullopt;
    std::optional<calendar::CacheFront> front = calendar::DecodeCacheFront(beginning, source);
    if (!front || front->fileSize != static_cast<std::uint64_t>(cache.identity.size) ||
        !CoversTheComingWeek(*front, LocalNow()))
        return std::nullopt;
    return front;
}

// The device's calendar from its file: from the cache the last parse left, when it is this
// file's and still holds the coming week, else parsed, leaving a cache for the processes after
// this one. A calendar from the cache reads the text only when a question goes past the cache.
std::shared_ptr<const ParsedCalendar> ReadDeviceCalendar(const Device& device, FileText text) {
    if (!text.file || text.identity.size == 0)
        return EmptyParsedCalendar();
    fs::path cacheFile = device.CalendarCacheFile();
    std::optional<calendar::CacheSource> source = CacheSourceOf(text);
    if (source) {
        auto cache = OpenText(cacheFile);
        if (cache && cache->file)
            if (auto front = ReadCacheFront(cache.value(), *source)) {
                std::shared_ptr<const OpenFile> cached = cache->file;
                auto read = [cached](std::uint64_t offset, std::size_t size) {
                    std::string bytes;
                    (void)cached->ReadAt(offset, size, bytes);
                    return bytes;
                };
                // A process that parses after all checks the whole cache it read from, and
                // makes it again when any part of it is not whole.
                auto parse = [cached, calendarText = text.file, cacheFile, source = *source] {
                    std::shared_ptr<const ParsedCalendar> parsed = ParseDeviceText(*calendarText);
                    std::string bytes;
                    if (parsed != EmptyParsedCalendar() &&
                        (cached->ReadAll(bytes) != 0 || !calendar::DecodeCache(bytes, source)))
                        WriteCache(cacheFile, source, *parsed);
                    return parsed;
                };
                return calendar::CachedCalendar(std::move(*front), read, parse);
            }
    }
    std::shared_ptr<const ParsedCalendar> store = ParseDeviceText(*text.file);
    if (!source || store == EmptyParsedCalendar())
        return store;
    // The walks of the days the cache holds were just made for it: this process's questions
    // are answered from them, as a later process's would be, rather than walked again.
    auto bytes = std::make_shared<const std::string>(WriteCache(cacheFile, *source, *store));
    std::optional<calendar::CacheFront> front = calendar::DecodeCacheFront(*bytes, *source);
    if (!front)
        return store;
    auto read = [bytes](std::uint64_t offset, std::size_t size) {
        return offset < bytes->size() ? bytes->substr(offset, size) : std::string();
    };
    return calendar::CachedCalendar(std::move(*front), read, [store] { return store; });
}

}  // namespace

Result<Calendar> Calendar::Open() {
    Device* device = Device::Current();
    if (!device)
        return Status::Error(Device::OpenError());
    fs::path file = device->CalendarFile();
    Cache& cache = TheCache();

    auto identityNow = [&file] {
        FileIdentity now;
        struct stat st;
        if (stat(file.c_str(), &st) == 0)
            now = calendar::IdentityOf(st);
        return now;
    };
    std::string zone = HostZone();
    if (cache.store && cache.file == file && cache.zone == zone && cache.identity == identityNow())
        return Calendar(cache.store);

    // A file that cannot be read is an empty calendar, like a missing one.
    auto text = OpenText(file);
    cache.file = file;
    if (!text) {
        cache.identity = identityNow();
        cache.zone = zone;
        cache.store = EmptyParsedCalendar();
    } else {
        cache.identity = text->identity;
        cache.zone = text->zone;
        cache.store = ReadDeviceCalendar(*device, std::move(text.value()));
    }
    return Calendar(cache.store);
}

Result<Calendar> Calendar::Read(const fs::path& file) {
    auto checked = MXB_TRY(ReadCalendarFile(file));
    return Calendar(checked.store);
}

std::size_t Calendar::AppointmentCount() const {
    return store_->AppointmentCount();
}

std::vector<CalendarSkip> Calendar::Skipped() const {
    return store_->Skipped();
}

std::string DescribeSkip(const CalendarSkip& skip) {
    std::string lines =
        skip.firstLine == skip.lastLine
            ? "line " + std::to_string(skip.firstLine)
            : "lines " + std::to_string(skip.firstLine) + "-" + std::to_string(skip.lastLine);
    return lines + ": " + skip.why;
}

Calendar::Walk::Walk(std::unique_ptr<calendar::OccurrenceSource> walk) : walk_(std::move(walk)) {}
Calendar::Walk::Walk(Walk&&) noexcept = default;
Calendar::Walk& Calendar::Walk::operator=(Walk&&) noexcept = default;
Calendar::Walk::~Walk() = default;

bool Calendar::Walk::Next(CalendarOccurrence& occurrence) {
    return walk_->Next(occurrence);
}

Calendar::Walk Calendar::OccurrencesEndingFrom(std::uint64_t endsFrom) const {
    return Walk(store_->OccurrencesEndingFrom(endsFrom));
}

std::vector<CalendarOccurrence> Calendar::AppointmentsStartingFrom(std::uint64_t startsFrom) const {
    return store_->AppointmentsStartingFrom(startsFrom);
}

std::uint64_t StartOfLocalDay(std::uint64_t localFileTime) {
    constexpr std::uint64_t kDay = 86400ULL * 10000000ULL;
    return localFileTime - localFileTime % kDay;
}

Result<CalendarImport> ImportCalendar(const fs::path& file) {
    Device* device = Device::Current();
    if (!device)
        return Status::Error(Device::OpenError());
    auto checked = MXB_TRY(ReadCalendarFile(file));
    // Readers see the old calendar or the new, never a part.
    fs::path target = device->CalendarFile();
    if (int error = ReplaceHostFile(target, checked.bytes))
        return Status::Error(HostFileError("cannot replace " + target.string(), error));
    return CalendarImport{checked.store->AppointmentCount(), checked.store->Skipped()};
}

Status ClearCalendar() {
    Device* device = Device::Current();
    if (!device)
        return Status::Error(Device::OpenError());
    fs::path target = device->CalendarFile();
    if (unlink(target.c_str()) != 0 && errno != ENOENT)
        return Status::Error(HostFileError("cannot remove " + target.string(), errno));
    return {};
}

namespace calendar {

void ForgetOpenCalendar() {
    TheCache().store.reset();
}

std::size_t DeviceCalendarParses() {
    return TheCache().parses;
}

}  // namespace calendar

}  // namespace platform
