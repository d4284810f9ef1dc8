// The bytes of D/calendar.cache: a header (magic, version, a checksum over the front), the front
// (its size first; the source it was made from, the counts, the parts skipped, each block's
// place, size and checksum, and each day's block), then the blocks: a day's walk each, with its
// texts in a table of the block's. Days whose walks are the same (a quiet week) share a block.
// Numbers are little-endian, texts counted (UTF-32 units for the occurrences' texts). Reading
// trusts no count, place or size beyond the bytes that are there.

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/calendar/CalendarCache.h"

namespace platform::calendar {

namespace {

// The eight characters carry no terminating zero, so sizeof is their true length and they are
// written and compared by that size, not as a C string.
constexpr char kMagic[8] = {'M', 'X', 'B', 'C', 'A', 'L', 'C', '\n'};
// DecodeCacheFront takes exactly this version, so a change to the order or width of anything
// written below needs a new number here, or old bytes would be read in the wrong layout.
constexpr std::uint32_t kVersion = 2;

// Magic 8, version 4 and checksum 8 give 20 bytes. The checksum starts right after them, at the
// front's size.
static_assert(sizeof kMagic + 4 + 8 == kCacheHeaderSize);
static_assert(sizeof(wchar_t) == 4, "texts are kept as UTF-32 units");

// Where the front ends, counted from the start of the body: its size, then itself.
constexpr std::size_t kFrontSizeSize = 4;

// The loop takes each byte as unsigned char because a negative char would be sign-extended and
// flip the upper bits of the hash too. The product wraps modulo 2^64, which is part of the hash.
std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

class Writer {
  public:
    void U8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    // The wider numbers go through Number, which fixes the byte order and width, so the bytes do
    // not depend on the machine that writes them.
    void U32(std::uint32_t v) { Number(v, 4); }
    void U64(std::uint64_t v) { Number(v, 8); }
    void Bytes(std::string_view text) {
        U32(static_cast<std::uint32_t>(text.size()));
        bytes_.append(text);
    }
    // A text counted in UTF-32 units, each as a U32.
    void Units(std::wstring_view text) {
        U32(static_cast<std::uint32_t>(text.size()));
        std::size_t at = bytes_.size();
        // The string grows once for the whole text and Put then fills the new bytes in place,
        // instead of one append for each unit.
        bytes_.resize(at + 4 * text.size());
        for (wchar_t c : text) {
            Put(bytes_.data() + at, static_cast<std::uint32_t>(c), 4);
            at += 4;
        }
    }
    // Signed sizes and times go out as their 64-bit two's complement pattern, and Reader::Identity
    // casts them back, so a time before 1970 survives the trip. The fields must stay in the order
    // in which that method reads them.
    void Identity(const FileIdentity& id) {
        U8(id.exists ? 1 : 0);
        U64(static_cast<std::uint64_t>(id.size));
        U64(static_cast<std::uint64_t>(id.modified.tv_sec));
        U64(static_cast<std::uint64_t>(id.modified.tv_nsec));
        U64(id.inode);
        U64(id.device);
    }
    // A reference that can be changed: the encoders move the finished string out through it, and
    // EncodeCache appends the front behind its size.
    std::string& Text() { return bytes_; }

  private:
    // The lowest byte goes first: 0x0102 with size 4 becomes 02 01 00 00. The caller must have
    // size bytes ready at the target, and size may be at most 8.
    static void Put(char* to, std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i)
            to[i] = static_cast<char>(v >> (8 * i));
    }
    void Number(std::uint64_t v, int size) {
        char little[8];
        Put(little, v, size);
        bytes_.append(little, static_cast<std::size_t>(size));
    }

    std::string bytes_;
};

// Takes values off the front of a view. Failure sticks: once a read asks for more than is left,
// ok_ stays false and later reads give zeros or empty texts, so a caller may read a run of fields
// and test Ok or AtEnd once afterwards. The viewed bytes must outlive the reader.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    bool Ok() const { return ok_; }
    // False after a failed read even when nothing is left, so one test at the end covers both
    // missing and surplus bytes.
    bool AtEnd() const { return ok_ && rest_.empty(); }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
    std::uint64_t U64() { return Take(8); }
    std::string Bytes() {
        std::uint32_t length = U32();
        // The length is tested before anything is allocated, so a damaged length cannot ask for
        // more memory than the input has bytes.
        if (!Has(length))
            return {};
        std::string text(rest_.substr(0, length));
        rest_.remove_prefix(length);
        return text;
    }
    std::wstring Units() {
        std::uint32_t length = U32();
        // The product is taken in 64 bits. In 32 bits a length of 0x40000001 would wrap to 4 bytes
        // and pass.
        if (!Has(std::uint64_t{length} * 4))
            return {};
        std::wstring text(length, L'\0');
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(U32());
        return text;
    }
    FileIdentity Identity() {
        FileIdentity id;
        id.exists = U8() != 0;
        id.size = static_cast<off_t>(U64());
        id.modified.tv_sec = static_cast<time_t>(U64());
        id.modified.tv_nsec = static_cast<long>(U64());
        id.inode = static_cast<ino_t>(U64());
        id.device = static_cast<dev_t>(U64());
        return id;
    }
    // A count of elements of at least minSize bytes each: no more than the bytes left can hold.
    std::uint32_t Count(std::size_t minSize) {
        std::uint32_t count = U32();
        // A count of 1000 with a minSize of 45 needs 45000 bytes left. With fewer the reader is
        // marked failed and the count becomes 0, so neither a loop nor a reserve runs on it.
        return Has(std::uint64_t{count} * minSize) ? count : 0;
    }

  private:
    // Not a plain query: a shortage turns ok_ off for good, and this is the one place that does
    // so.
    bool Has(std::uint64_t size) {
        if (ok_ && size <= rest_.size())
            return true;
        ok_ = false;
        return false;
    }
    // The reverse of Writer::Put. Each byte is widened through unsigned char before its shift, or
    // a byte of 0x80 and above would spread ones over the higher bytes. Nothing is taken when
    // fewer than size bytes are left.
    std::uint64_t Take(int size) {
        if (!Has(static_cast<std::uint64_t>(size)))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(rest_[i])} << (8 * i);
        rest_.remove_prefix(static_cast<std::size_t>(size));
        return v;
    }

    std::string_view rest_;
    bool ok_ = true;
};

void WriteSource(Writer& out, const CacheSource& source) {
    out.Identity(source.calendar);
    out.Bytes(source.zone);
    out.Identity(source.reader);
}

// The reads stand in separate statements because their order must be that of WriteSource.
CacheSource ReadSource(Reader& in) {
    CacheSource source;
    source.calendar = in.Identity();
    source.zone = in.Bytes();
    source.reader = in.Identity();
    return source;
}

// The sizes the reader checks counts against.
constexpr std::size_t kSkipSize = 8 + 8 + 4;
// The least a text can take: an empty one is just its count.
constexpr std::size_t kTextSize = 4;
// Four times of 8 bytes, the busy status 4, the all-day flag 1 and two text indexes of 4 make 45
// bytes, as EncodeDay writes them. Here the size is exact, not just a minimum.
constexpr std::size_t kOccurrenceSize = 4 * 8 + 4 + 1 + 4 + 4;
constexpr std::size_t kPlaceSize = 8 + 4 + 8;
constexpr std::size_t kDaySize = 4;

// Equal walks must give equal bytes, since EncodeCache finds repeated days by comparing them. That
// holds because texts are numbered in the order they first appear, not in the order of the hash
// map. Two occurrences with categories Work and summaries A and B give the table Work, A, B and
// the index pairs (0, 1) and (0, 2).
std::string EncodeDay(const CachedWalk& day) {
    // The texts are the occurrences' own, which outlive the table.
    std::vector<std::wstring_view> texts;
    std::unordered_map<std::wstring_view, std::uint32_t> textIndex;
    auto indexOf = [&](std::wstring_view text) {
        // The index offered is the place the text would take in the table. If the text is known
        // already, emplace leaves its entry alone and the older index is returned.
        auto [at, added] = textIndex.emplace(text, static_cast<std::uint32_t>(texts.size()));
        if (added)
            texts.push_back(text);
        return at->second;
    };
    // The indexes are gathered before anything is written, because the table stands ahead of the
    // occurrences in the block and must be complete by then.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> occurrenceTexts;
    occurrenceTexts.reserve(day.occurrences.size());
    for (const CalendarOccurrence& o : day.occurrences)
        occurrenceTexts.emplace_back(indexOf(o.categories), indexOf(o.summary));

    Writer out;
    out.U8(day.ended ? 1 : 0);
    out.U32(static_cast<std::uint32_t>(texts.size()));
    for (std::wstring_view text : texts)
        out.Units(text);
    out.U32(static_cast<std::uint32_t>(day.occurrences.size()));
    for (std::size_t i = 0; i < day.occurrences.size(); ++i) {
        const CalendarOccurrence& o = day.occurrences[i];
        out.U64(o.start);
        out.U64(o.end);
        out.U64(o.startUtc);
        out.U64(o.endUtc);
        out.U32(static_cast<std::uint32_t>(o.busyStatus));
        out.U8(o.allDay ? 1 : 0);
        out.U32(occurrenceTexts[i].first);
        out.U32(occurrenceTexts[i].second);
    }
    // Text returns a reference, so without the move the whole block would be copied.
    return std::move(out.Text());
}

// The front's bytes after its size.
std::string EncodeFront(const CacheSource& source, const CacheContent& content,
                        const std::vector<CacheFront::Place>& places,
                        const std::vector<std::uint32_t>& dayBlocks, std::uint64_t fileSize) {
    // DecodeCacheFront reads these fields back one by one, so any change of order or width has to
    // be made there as well.
    Writer out;
    WriteSource(out, source);
    out.U8(content.hadCalendar ? 1 : 0);
    out.U64(content.appointmentCount);
    out.U32(static_cast<std::uint32_t>(content.skipped.size()));
    for (const CalendarSkip& skip : content.skipped) {
        out.U64(skip.firstLine);
        out.U64(skip.lastLine);
        out.Bytes(skip.why);
    }
    out.U64(content.firstDay);
    out.U64(fileSize);
    out.U32(static_cast<std::uint32_t>(places.size()));
    for (const CacheFront::Place& place : places) {
        out.U64(place.offset);
        out.U32(place.size);
        out.U64(place.checksum);
    }
    out.U32(static_cast<std::uint32_t>(dayBlocks.size()));
    for (std::uint32_t block : dayBlocks)
        out.U32(block);
    return std::move(out.Text());
}

}  // namespace

std::string EncodeCache(const CacheSource& source, const CacheContent& content) {
    // Two passes over the days, so that a calendar's large cache is made in its one string: the
    // first finds each block's size and checksum (and the days that repeat one), the second
    // writes the blocks after the front, which the first pass let be written.
    std::vector<CacheFront::Place> places;
    std::vector<std::uint32_t> dayBlocks;
    std::vector<std::size_t> firstDayOf;  // of each block
    std::unordered_multimap<std::uint64_t, std::uint32_t> blocksByChecksum;
    for (std::size_t day = 0; day < content.days.size(); ++day) {
        const std::string block = EncodeDay(content.days[day]);
        const std::uint64_t checksum = Checksum(block);
        // An equal checksum only nominates a block. The day counts as a repeat when the size and
        // the bytes agree too, so two different days whose checksums collide still get blocks of
        // their own. The earlier block is encoded again for this, since its bytes were not kept.
        std::optional<std::uint32_t> same;
        for (auto [at, end] = blocksByChecksum.equal_range(checksum); at != end && !same; ++at)
            if (places[at->second].size == block.size() &&
                EncodeDay(content.days[firstDayOf[at->second]]) == block)
                same = at->second;
        if (!same) {
            same = static_cast<std::uint32_t>(places.size());
            // The offset stays 0 until the front's size is known. For days A, B, A this gives two
            // places, firstDayOf 0, 1 and dayBlocks 0, 1, 0.
            places.push_back({0, static_cast<std::uint32_t>(block.size()), checksum});
            firstDayOf.push_back(day);
            blocksByChecksum.emplace(checksum, *same);
        }
        dayBlocks.push_back(*same);
    }
    // The front's size does not hang on the places' values, only on their count.
    const std::size_t frontSize = EncodeFront(source, content, places, dayBlocks, 0).size();
    // With a front of 200 bytes the first block starts at 20 + 4 + 200 = 224. After the loop
    // offset is the size of the whole file, which the front records as well.
    std::uint64_t offset = kCacheHeaderSize + kFrontSizeSize + frontSize;
    for (CacheFront::Place& place : places) {
        place.offset = offset;
        offset += place.size;
    }
    Writer front;
    front.U32(static_cast<std::uint32_t>(frontSize));
    front.Text() += EncodeFront(source, content, places, dayBlocks, offset);

    std::string bytes(kMagic, sizeof kMagic);
    bytes.reserve(offset);
    Writer header;
    header.U32(kVersion);
    // The checksum covers the front's size along with the front, as DecodeCacheFront expects. The
    // blocks are left out, since each has its own checksum in the front.
    header.U64(Checksum(front.Text()));
    bytes += header.Text();
    bytes += front.Text();
    // Blocks go out in the order of places, from which the offsets were added up. Any other order
    // would put them where the front does not say.
    for (std::size_t day : firstDayOf)
        bytes += EncodeDay(content.days[day]);
    return bytes;
}

std::string SealCache(std::string_view body) {
    std::string bytes(kMagic, sizeof kMagic);
    std::uint64_t frontEnd = kFrontSizeSize;
    // A body too short to hold the front's size is summed as it is. Otherwise a size of 200 sums
    // the first 204 bytes, or the whole body if that is shorter, so a body of any length gets a
    // header.
    if (body.size() >= kFrontSizeSize) {
        Reader size(body.substr(0, kFrontSizeSize));
        frontEnd += size.U32();
    }
    Writer header;
    header.U32(kVersion);
    header.U64(Checksum(body.substr(0, std::min<std::uint64_t>(frontEnd, body.size()))));
    bytes += header.Text();
    bytes += body;
    return bytes;
}

// The result counts from the start of the file and includes the header, and the first 24 bytes are
// enough to get it. It is at least 24 when known, so 0 can stand for too few bytes. The number is
// taken as found: magic and checksum are not looked at here.
std::size_t CacheFrontSize(std::string_view beginning) {
    if (beginning.size() < kCacheHeaderSize + kFrontSizeSize)
        return 0;
    Reader size(beginning.substr(kCacheHeaderSize, kFrontSizeSize));
    return kCacheHeaderSize + kFrontSizeSize + size.U32();
}

std::optional<CacheFront> DecodeCacheFront(std::string_view beginning, const CacheSource& source) {
    const std::size_t frontSize = CacheFrontSize(beginning);
    // The size test comes first, so memcmp has its eight bytes and the substr calls below stay in
    // range.
    if (frontSize == 0 || beginning.size() < frontSize ||
        std::memcmp(beginning.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Reader header(beginning.substr(sizeof kMagic, kCacheHeaderSize - sizeof kMagic));
    std::uint32_t version = header.U32();
    std::uint64_t checksum = header.U64();
    if (version != kVersion ||
        checksum != Checksum(beginning.substr(kCacheHeaderSize, frontSize - kCacheHeaderSize)))
        return std::nullopt;

    // This reader sees the front alone, so no count or text in it can run on into the blocks.
    Reader in(beginning.substr(kCacheHeaderSize + kFrontSizeSize,
                               frontSize - kCacheHeaderSize - kFrontSizeSize));
    // A cache made from another calendar, zone or reader is refused here. Ok is tested as well
    // because a failed read leaves zeros, which might equal the source by chance.
    if (!(ReadSource(in) == source) || !in.Ok())
        return std::nullopt;
    CacheFront front;
    front.hadCalendar = in.U8() != 0;
    front.appointmentCount = in.U64();
    // Count runs once, when the loop starts. It assumes empty reasons, so longer ones can still
    // run out of bytes midway, and the Ok test then ends the loop.
    for (std::uint32_t n = in.Count(kSkipSize); in.Ok() && n > 0; --n) {
        CalendarSkip skip;
        skip.firstLine = in.U64();
        skip.lastLine = in.U64();
        skip.why = in.Bytes();
        front.skipped.push_back(std::move(skip));
    }
    front.firstDay = in.U64();
    front.fileSize = in.U64();
    if (front.fileSize < frontSize)
        return std::nullopt;
    for (std::uint32_t n = in.Count(kPlaceSize); in.Ok() && n > 0; --n) {
        CacheFront::Place place;
        place.offset = in.U64();
        place.size = in.U32();
        place.checksum = in.U64();
        // The offset is held against fileSize before the subtraction, which would otherwise wrap.
        // In a file of 1000 bytes a block at 900 may have 100 bytes but not 101.
        if (place.offset < frontSize || place.offset > front.fileSize ||
            place.size > front.fileSize - place.offset)
            return std::nullopt;
        front.blocks.push_back(place);
    }
    for (std::uint32_t n = in.Count(kDaySize); in.Ok() && n > 0; --n) {
        std::uint32_t block = in.U32();
        if (block >= front.blocks.size())
            return std::nullopt;
        // Each day gets its own copy of its block's place, so DecodeCacheDay needs just the day's
        // number, and days that share a block hold equal places.
        front.days.push_back(front.blocks[block]);
    }
    if (!in.AtEnd())
        return std::nullopt;
    return front;
}

std::optional<CachedWalk> DecodeCacheDay(const CacheFront& front, std::size_t day,
                                         std::string_view bytes) {
    // The bytes must be exactly the block that the front gives for this day. The cheap tests of
    // day and size come before the checksum.
    if (day >= front.days.size() || bytes.size() != front.days[day].size ||
        Checksum(bytes) != front.days[day].checksum)
        return std::nullopt;
    Reader in(bytes);
    CachedWalk walk;
    walk.ended = in.U8() != 0;
    std::vector<std::wstring> texts;
    for (std::uint32_t n = in.Count(kTextSize); in.Ok() && n > 0; --n)
        texts.push_back(in.Units());
    std::uint32_t occurrences = in.Count(kOccurrenceSize);
    // Count has already held this number against the bytes left at 45 each, so the reserve stays
    // in proportion to the block.
    walk.occurrences.reserve(occurrences);
    for (std::uint32_t n = occurrences; in.Ok() && n > 0; --n) {
        CalendarOccurrence o;
        o.start = in.U64();
        o.end = in.U64();
        o.startUtc = in.U64();
        o.endUtc = in.U64();
        // Going through int32 restores the sign: -1 was written as 0xFFFFFFFF and comes back as -1
        // even if LONG is wider than 32 bits.
        o.busyStatus = static_cast<LONG>(static_cast<std::int32_t>(in.U32()));
        o.allDay = in.U8() != 0;
        std::uint32_t categories = in.U32();
        std::uint32_t summary = in.U32();
        if (categories >= texts.size() || summary >= texts.size())
            return std::nullopt;
        // Copied, not moved, since several occurrences may name the same text.
        o.categories = texts[categories];
        o.summary = texts[summary];
        walk.occurrences.push_back(std::move(o));
    }
    if (!in.AtEnd())
        return std::nullopt;
    return walk;
}

std::optional<CacheContent> DecodeCache(std::string_view bytes, const CacheSource& source) {
    std::optional<CacheFront> front = DecodeCacheFront(bytes, source);
    // Here the whole file is at hand, so its length must match the recorded one. DecodeCacheFront
    // alone cannot test that, as it may be given just the beginning.
    if (!front || front->fileSize != bytes.size())
        return std::nullopt;
    CacheContent content;
    content.hadCalendar = front->hadCalendar;
    content.appointmentCount = front->appointmentCount;
    content.skipped = front->skipped;
    content.firstDay = front->firstDay;
    // The blocks follow the front in their order, each where the one before ends, up to the end.
    std::uint64_t next = CacheFrontSize(bytes);
    for (const CacheFront::Place& place : front->blocks) {
        if (place.offset != next)
            return std::nullopt;
        next += place.size;
    }
    if (next != bytes.size())
        return std::nullopt;
    // A block shared by several days is decoded once for each of them, so every day owns its walk.
    // One bad day refuses the whole cache.
    for (std::size_t day = 0; day < front->days.size(); ++day) {
        const CacheFront::Place& place = front->days[day];
        std::optional<CachedWalk> walk =
            DecodeCacheDay(*front, day, bytes.substr(place.offset, place.size));
        if (!walk)
            return std::nullopt;
        content.days.push_back(std::move(*walk));
    }
    return content;
}

}  // namespace platform::calendar
