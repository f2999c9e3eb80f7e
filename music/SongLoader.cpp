// XM loader. All sanitising of the file happens here, so that the sequencer
// and mixer can index patterns, instruments, envelopes and samples without
// further checks. Every header is followed by the size it states: what a
// longer one adds is skipped, and a shorter one that still holds the fields
// read is fine.
//
// A strict load (the show's own song) reads the 1.04 layout only. A tolerant
// one (modules from elsewhere) also reads the older 1.02/1.03 layout, whose
// instrument and sample headers come before the patterns and all sample data
// after them; keeps every sample of an instrument up to the 256 a sample map
// can name, skipping the rest's data by the sizes in their headers (with a
// warning); and unpacks ADPCM sample data.
//
// A salvaging load (the tools' default) also plays files as they are found,
// cut short by a broken download or a full disk, or with sizes no tracker
// writes, as far as they go: a pattern cut short keeps its whole rows and
// gets empty ones up to its declared length; patterns past the end are
// empty; a header size that cannot be followed (too small for the count it
// holds, or running past the end where the standard size does not) is taken
// as the standard one, and an instrument header that cuts into its fields
// keeps those it holds, the rest 0. Each repair is a warning line. So is a
// song header no tracker writes: an empty order list, one the header cannot
// hold, a tempo or speed out of range. Repairs that both tolerant loads make
// (samples and instruments the file ends in or before) are told the same
// way. Warnings about instruments that no pattern of the order list plays
// are not told: nobody hears what was repaired.
//
// Refused (the song could not play right):
//   - signature missing; the file ending inside the song header or its order list
//   - channel count 0 or above 32; song length 0 or above 256; more than 256 patterns
//   - an order list longer than the song header holds
//   - a pattern or instrument header too small for its fields (unless salvaging)
//   - a pattern cut short by the end of the file (unless salvaging)
//   - more than 16 samples in an instrument, the older layout, ADPCM data: in a strict load
//   - tempo below 1 BPM, negative speed
// Clamped (the rest still plays):
//   - restart position outside the order list -> 0
//   - more than 128 instruments -> the first 128; instruments past the file's end -> empty
//   - more than 256 samples in an instrument -> the first 256 (tolerant loads)
//   - sample headers past the file's end -> the samples before them (tolerant loads)
//   - a pattern of 0 rows -> 64 empty rows; cells past the packed data -> empty; of a pattern of
//     more than 256 rows only the rows its data reaches are stored (the rest play empty)
//   - notes 98..254 -> no note; instruments above 128 -> none
//   - envelope: at most 12 points, sustain and loop points inside them, x never decreasing, y <= 64
//   - loop bounds past the sample's end -> cut to it
//   - sample data past the file's end -> cut there
//   - a sample header size too small for its fields -> the standard 40 bytes

#include "music/SongLoader.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace music {

const XmInstrument emptyInstrument{};

namespace {

constexpr char xmSignature[] = "Extended Module: ";
constexpr int signatureLength = 17;
constexpr std::int32_t missingPatternRows = 64;
// The versions whose files keep the older layout; any other reads as 1.04.
constexpr std::uint16_t version102 = 0x0102;
constexpr std::uint16_t version103 = 0x0103;

// The fields each header holds before what its size may add. A header whose
// size is smaller than its fields is refused: following it would read the
// next part from inside this one.
constexpr std::uint32_t songHeaderFieldBytes = 20;        // the order table follows, as long as the header
constexpr std::uint32_t patternHeaderFieldBytes = 9;      // length, packing, rows, packed size
constexpr std::uint32_t instrumentHeaderFieldBytes = 29;  // size, name, type, sample count
constexpr std::uint32_t instrumentSampleFieldBytes = 241; // then up to the fadeout, with samples
constexpr std::uint32_t sampleHeaderFieldBytes = 18;      // up to the reserved byte
constexpr std::uint32_t standardSampleHeaderBytes = 40;
constexpr std::uint32_t standardInstrumentHeaderBytes = 263;
constexpr std::uint32_t standardSongHeaderBytes = 276; // the fields and 256 orders

void setReason(LoadError* error, const char* format, ...)
{
    if (!error)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error->reason, sizeof error->reason, format, args);
    va_end(args);
}

std::uint16_t readLe16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t readLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// One open song file. Reads that come up short leave zeros; seeks stay
// inside the file, whatever offset the file asks for.
class SongStream {
public:
    SongStream(const FileCallbacks& callbacks, FileHandle handle) : callbacks_(callbacks), handle_(handle)
    {
        callbacks_.seek(handle_, 0, 2);
        size_ = std::max<std::int64_t>(0, callbacks_.tell(handle_));
        callbacks_.seek(handle_, 0, 0);
    }
    ~SongStream() { callbacks_.close(handle_); }
    SongStream(const SongStream&) = delete;
    SongStream& operator=(const SongStream&) = delete;

    void read(void* destination, std::int64_t count)
    {
        std::int32_t got = 0;
        if (count > 0)
            got = std::max<std::int32_t>(0, callbacks_.read(destination, std::int32_t(count), handle_));
        if (got < count)
            std::memset(static_cast<std::uint8_t*>(destination) + got, 0, std::size_t(count - got));
    }
    std::uint8_t readByte()
    {
        std::uint8_t b = 0;
        read(&b, 1);
        return b;
    }
    void seekTo(std::int64_t position)
    {
        callbacks_.seek(handle_, std::int32_t(std::clamp<std::int64_t>(position, 0, size_)), 0);
    }
    void skip(std::int64_t count) { seekTo(tell() + count); }
    std::int64_t tell() const { return callbacks_.tell(handle_); }
    std::int64_t size() const { return size_; }
    bool atEnd() const { return tell() >= size_; }

private:
    const FileCallbacks& callbacks_;
    FileHandle handle_;
    std::int64_t size_ = 0;
};

// A pattern's packed data, of which the first `valid` bytes are the file's;
// bytes past them read as zero.
class PackedCells {
public:
    PackedCells(const std::vector<std::uint8_t>& bytes, std::size_t valid)
        : bytes_(bytes), valid_(std::min(valid, bytes.size()))
    {
    }
    std::uint8_t readByte()
    {
        if (position_ < valid_)
            return bytes_[position_++];
        overran_ = true;
        return 0;
    }
    // True once a read went past the valid bytes.
    bool overran() const { return overran_; }
    bool exhausted() const { return position_ >= valid_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t valid_ = 0;
    std::size_t position_ = 0;
    bool overran_ = false;
};

PatternCell decodeCell(PackedCells& in)
{
    PatternCell cell;
    const std::uint8_t first = in.readByte();
    if (first & 0x80) {
        if (first & 0x01)
            cell.note = in.readByte();
        if (first & 0x02)
            cell.instrument = in.readByte();
        if (first & 0x04)
            cell.volume = in.readByte();
        if (first & 0x08)
            cell.effect = in.readByte();
        if (first & 0x10)
            cell.parameter = in.readByte();
    } else {
        cell.note = first;
        cell.instrument = in.readByte();
        cell.volume = in.readByte();
        cell.effect = in.readByte();
        cell.parameter = in.readByte();
    }
    if (cell.note == 97)
        cell.note = keyOffNote;
    else if (cell.note > 97 && cell.note != keyOffNote)
        cell.note = 0; // no such note: the sample map and period tables end at 96
    if (cell.instrument > maxInstruments)
        cell.instrument = 0;
    return cell;
}

// Keeps every index the envelope code follows inside the 12 points, and
// the values inside the range the slopes are computed for.
void sanitiseEnvelope(Envelope& points, std::uint8_t& count, std::uint8_t& sustain, std::uint8_t& loopStart,
                      std::uint8_t& loopEnd, std::uint8_t& flags)
{
    if (count < 2) {
        flags = 0;
        return;
    }
    count = std::min<std::uint8_t>(count, envelopePointCount);
    const std::uint8_t last = std::uint8_t(count - 1);
    sustain = std::min(sustain, last);
    loopStart = std::min(loopStart, last);
    loopEnd = std::min(loopEnd, last);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].y = std::min<std::uint16_t>(points[i].y, 64);
        if (i > 0)
            points[i].x = std::max(points[i].x, points[i - 1].x);
    }
}

void readEnvelope(const std::uint8_t* bytes, Envelope& envelope)
{
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        envelope[i].x = readLe16(bytes + 4 * i);
        envelope[i].y = readLe16(bytes + 4 * i + 2);
    }
}

void clampLoop(XmSample& sample)
{
    sample.loopStart = std::min(sample.loopStart, sample.length);
    sample.loopLength = std::min(sample.loopLength, sample.length - sample.loopStart);
    if (sample.loopLength == 0) {
        sample.loopStart = 0;
        sample.loopLength = sample.length;
        sample.loopKind = loopKind::none;
    }
}

// The 0xAD mark and the unpacking of ADPCM sample data: 16 signed steps,
// then one 4-bit step index a value, low nibble first, each step added to a
// running 8-bit value. The values come out whole (no delta decoding after).
constexpr std::uint8_t adpcmMark = 0xAD;
constexpr std::int64_t adpcmTableBytes = 16;

std::int64_t adpcmStoredBytes(std::int64_t frames) { return adpcmTableBytes + (frames + 1) / 2; }

void unpackAdpcm(const std::uint8_t* stored, std::int32_t frames, std::uint8_t* values)
{
    const std::uint8_t* table = stored;
    const std::uint8_t* indices = stored + adpcmTableBytes;
    std::uint8_t running = 0;
    for (std::int32_t i = 0; i < frames; ++i) {
        const std::uint8_t pair = indices[i / 2];
        running = std::uint8_t(running + table[(i % 2 == 0) ? (pair & 0x0F) : (pair >> 4)]);
        values[i] = running;
    }
}

// What a sample header says about the data that follows the headers.
struct SampleStorage {
    bool adpcm = false;           // 8-bit data packed as ADPCM
    std::int64_t storedBytes = 0; // its data's size in the file
};

// Per instrument, what its sample data holds, between the headers and the
// data (which the older layout stores after the patterns).
struct StoredSamples {
    std::vector<SampleStorage> kept;
    std::int64_t skippedBytes = 0; // data of the samples past the ones kept
};

class ModuleReader {
public:
    ModuleReader(SongStream& in, XmSong& song, SampleDataHook hook, LoadError* error, LoadMode mode)
        : in_(in), song_(song), hook_(hook), error_(error), mode_(mode)
    {
    }

    bool read()
    {
        if (!readParts())
            return false;
        tellHeldWarnings();
        return true;
    }

private:
    bool readParts()
    {
        if (!readHeader())
            return false;
        const int kept = song_.instrumentCount;
        song_.instruments.resize(std::size_t(kept));
        stored_.resize(std::size_t(kept));
        if (declaredInstruments_ > kept)
            warn("the module declares %d instruments; a pattern cell names at most %d: instruments %d to %d are "
                 "skipped",
                 declaredInstruments_, maxInstruments, kept + 1, declaredInstruments_);
        if (olderLayout_) {
            for (int i = 0; i < kept; ++i) {
                warnMissingInstruments(i);
                if (!readInstrument(i))
                    return false;
            }
            // The patterns follow every instrument's headers, the skipped ones' too.
            for (int i = kept; i < declaredInstruments_ && !in_.atEnd(); ++i) {
                XmInstrument skipped;
                StoredSamples skippedData;
                holdWarnings(i, i);
                const bool read = readInstrumentHeaders(i, skipped, skippedData);
                holdWarnings(-1, -1);
                if (!read)
                    return false;
            }
            if (!readPatterns())
                return false;
            for (int i = 0; i < kept; ++i) {
                holdWarnings(i, i);
                readInstrumentData(i);
                holdWarnings(-1, -1);
            }
            return true;
        }
        if (!readPatterns())
            return false;
        for (int i = 0; i < kept; ++i) {
            warnMissingInstruments(i);
            if (!readInstrument(i))
                return false;
            holdWarnings(i, i);
            readInstrumentData(i);
            holdWarnings(-1, -1);
        }
        return true;
    }

    bool readInstrument(int i)
    {
        holdWarnings(i, i);
        const bool read = readInstrumentHeaders(i, song_.instruments[std::size_t(i)], stored_[std::size_t(i)]);
        holdWarnings(-1, -1);
        return read;
    }

    // Warnings about instruments first to last (-1: none) are held until the
    // patterns show whether any of those is played: a repair that nobody hears
    // is not told.
    void holdWarnings(int first, int last)
    {
        heldFirst_ = first;
        heldLast_ = last;
    }
    void tellHeldWarnings();
    void append(const char* line);

    bool tolerant() const { return mode_ != LoadMode::strict; }
    bool salvaging() const { return mode_ == LoadMode::salvage; }
    // Tells once that instruments from index on are not in the file.
    void warnMissingInstruments(int index);
    bool refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool readHeader();
    void salvageHeader(std::uint32_t& headerSize, unsigned& songLength, unsigned& speed, unsigned& bpm);
    bool readPatterns();
    int readPattern(int p, std::vector<std::uint8_t>& packed);
    bool readInstrumentHeaders(int index, XmInstrument& instrument, StoredSamples& stored);
    std::uint32_t instrumentHeaderSize(int index, std::uint32_t size, int samples, std::int64_t start);
    std::uint32_t sampleHeaderSize(int index, std::uint32_t size, int samples, std::int64_t start);
    bool readSampleHeaders(int index, XmInstrument& instrument, StoredSamples& stored, int sampleCount,
                           int declaredSamples, std::uint32_t headerBytes);
    SampleStorage readSampleHeader(XmSample& sample, std::int64_t headerBytes);
    void readInstrumentData(int index);
    void readSampleData(XmSample& sample, const SampleStorage& storage, int instrumentIndex, int sampleIndex);

    SongStream& in_;
    XmSong& song_;
    SampleDataHook hook_;
    LoadError* error_;
    LoadMode mode_;
    std::int64_t patternCount_ = 0;
    int declaredInstruments_ = 0;
    bool olderLayout_ = false;        // 1.02/1.03: instrument and sample headers, patterns, then sample data
    bool oneByteRows_ = false;        // 1.02: a pattern's row count in one byte, less one
    bool instrumentsMissing_ = false; // told already
    struct HeldWarning {
        int first, last; // the instruments it concerns
        std::string line;
    };
    std::vector<HeldWarning> held_;
    int heldFirst_ = -1;
    int heldLast_ = -1;
    std::vector<StoredSamples> stored_;
};

bool ModuleReader::refuse(const char* format, ...)
{
    if (error_) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(error_->reason, sizeof error_->reason, format, args);
        va_end(args);
    }
    return false;
}

void ModuleReader::warn(const char* format, ...)
{
    if (!error_)
        return;
    char line[sizeof error_->warnings];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0)
        return;
    if (heldFirst_ >= 0)
        held_.push_back({heldFirst_, heldLast_, line});
    else
        append(line);
}

// One line per warning while they fit, then once a line saying that more
// were left out (the room for it is kept).
void ModuleReader::append(const char* line)
{
    constexpr char more[] = "(more warnings left out)\n";
    char* text = error_->warnings;
    if (std::strstr(text, more))
        return;
    const std::size_t used = std::strlen(text);
    const std::size_t room = sizeof error_->warnings - sizeof more;
    const std::size_t length = std::strlen(line);
    if (used + length + 1 >= room) {
        std::memcpy(text + used, more, sizeof more);
        return;
    }
    std::memcpy(text + used, line, length);
    std::memcpy(text + used + length, "\n", 2);
}

void ModuleReader::tellHeldWarnings()
{
    if (held_.empty())
        return;
    std::vector<bool> played(std::size_t(maxInstruments) + 1, false);
    for (int i = 0; i < song_.songLength; ++i)
        for (const PatternCell& cell : song_.patterns[song_.orderTable[std::size_t(i)]].cells)
            played[cell.instrument] = true;
    for (const HeldWarning& warning : held_) {
        bool heard = false;
        for (int i = warning.first; i <= std::min(warning.last, maxInstruments - 1); ++i)
            heard = heard || played[std::size_t(i) + 1];
        if (heard)
            append(warning.line.c_str());
    }
}

void ModuleReader::warnMissingInstruments(int index)
{
    if (!tolerant() || instrumentsMissing_ || in_.tell() + instrumentHeaderFieldBytes <= in_.size())
        return;
    instrumentsMissing_ = true;
    const int last = song_.instrumentCount;
    holdWarnings(index, last - 1);
    if (index + 1 == last)
        warn("instrument %d is missing: the file ends before it", last);
    else
        warn("instruments %d to %d are missing: the file ends before them", index + 1, last);
    holdWarnings(-1, -1);
}

bool ModuleReader::readHeader()
{
    XmSong& song = song_;
    in_.seekTo(0);
    char signature[signatureLength];
    in_.read(signature, signatureLength);
    if (std::memcmp(signature, xmSignature, signatureLength) != 0)
        return refuse("not an XM module: the file does not start with \"%s\"", xmSignature);
    song.initialGlobalVolume = 64;
    // Cut before its fields and orders end: no song to salvage.
    if (in_.size() < 60 + std::int64_t(songHeaderFieldBytes))
        return refuse("the file ends inside its header, at byte %lld", static_cast<long long>(in_.size()));

    std::uint8_t b[8];
    in_.seekTo(17);
    in_.read(song.title.data(), 20);
    in_.seekTo(38);
    in_.read(song.trackerName.data(), 20);
    in_.read(b, 2);
    const std::uint16_t version = readLe16(b);
    song.formatVersion = version;
    olderLayout_ = version == version102 || version == version103;
    oneByteRows_ = version == version102;
    in_.read(b, 4);
    std::uint32_t headerSize = readLe32(b);
    in_.read(b, 6);
    // Unsigned in the file: checked as such, and said as the file has them,
    // before they go into the song's signed fields.
    unsigned songLength = readLe16(b);
    const unsigned restartPosition = readLe16(b + 2);
    const unsigned channelCount = readLe16(b + 4);
    in_.read(b, 2);
    patternCount_ = readLe16(b);
    in_.read(b, 8);
    const std::uint16_t instrumentCount = readLe16(b);
    song.flags = readLe16(b + 2);
    unsigned defaultSpeed = readLe16(b + 4);
    unsigned defaultBpm = readLe16(b + 6);
    if (salvaging())
        salvageHeader(headerSize, songLength, defaultSpeed, defaultBpm);
    // The order table is as long as the header leaves room for.
    const std::uint32_t orderRoom =
        headerSize > songHeaderFieldBytes ? std::min<std::uint32_t>(256, headerSize - songHeaderFieldBytes) : 0;
    in_.read(song.orderTable.data(), orderRoom);
    in_.seekTo(60 + std::int64_t(headerSize));

    if (olderLayout_ && !tolerant())
        return refuse("an XM %d.%02x module (instruments before the patterns), a layout a strict load refuses",
                      version >> 8, version & 0xFF);
    if (channelCount == 0 || channelCount > unsigned(maxChannels))
        return refuse("the song has %u channels; the player mixes 1 to %d", channelCount, maxChannels);
    if (songLength == 0 || songLength > 256)
        return refuse("the order list has %u entries; a song plays 1 to 256", songLength);
    if (songLength > orderRoom)
        return refuse("the order list has %u entries but the song header holds %u", songLength, orderRoom);
    if (in_.size() < 60 + std::int64_t(songHeaderFieldBytes) + songLength)
        return refuse("the file ends inside its header, at byte %lld", static_cast<long long>(in_.size()));
    if (patternCount_ > 256)
        return refuse("the file holds %d patterns; an order list can name at most 256", int(patternCount_));
    if (defaultBpm < 1 || defaultBpm > 0x7FFF)
        return refuse("the song's tempo of %u BPM is not playable", defaultBpm);
    if (defaultSpeed > 0x7FFF)
        return refuse("the song's speed of %u ticks per row is not playable", defaultSpeed);
    song.songLength = std::int16_t(songLength);
    song.channelCount = std::int16_t(channelCount);
    song.defaultSpeed = std::int16_t(defaultSpeed);
    song.defaultBpm = std::int16_t(defaultBpm);
    song.restartPosition = restartPosition < songLength ? std::int16_t(restartPosition) : std::int16_t(0);
    declaredInstruments_ = instrumentCount;
    song.instrumentCount = std::int16_t(std::min<int>(instrumentCount, maxInstruments));

    int highest = -1;
    for (int i = 0; i < song.songLength; ++i)
        highest = std::max<int>(highest, song.orderTable[std::size_t(i)]);
    song.referencedPatternCount = highest + 1;
    song.patternSlotCount = std::max<std::int32_t>(song.referencedPatternCount, std::int32_t(patternCount_));
    song.patterns.resize(std::size_t(song.patternSlotCount));
    return true;
}

// Song header fields no tracker writes, as hand-edited or damaged headers
// have them, replaced by what the file can play (the format's defaults of
// speed 6 and 125 BPM, the standard header size), each with a warning.
void ModuleReader::salvageHeader(std::uint32_t& headerSize, unsigned& songLength, unsigned& speed, unsigned& bpm)
{
    if (songLength == 0) {
        warn("the order list has 0 entries: order 0 plays");
        songLength = 1;
    }
    // A size below the fields is no size at all; a smaller one than the
    // order list needs may still be the file's layout, and is followed.
    if (headerSize <= songHeaderFieldBytes) {
        warn("the song header's size of %u bytes cannot hold its fields: the standard %u bytes are read", headerSize,
             standardSongHeaderBytes);
        headerSize = standardSongHeaderBytes;
    }
    const unsigned room = std::min(256u, headerSize - songHeaderFieldBytes);
    if (songLength > room) {
        warn("the order list has %u entries but the song header holds %u: those play", songLength, room);
        songLength = room;
    }
    if (bpm < 1 || bpm > 0x7FFF) {
        warn("the song's tempo of %u BPM is not playable: it plays at 125", bpm);
        bpm = 125;
    }
    if (speed > 0x7FFF) {
        warn("the song's speed of %u ticks per row is not playable: it plays at 6", speed);
        speed = 6;
    }
}

// One pattern header as the file states it.
struct PatternHeader {
    std::uint32_t length = 0; // bytes, the fields and what the size adds
    std::int32_t rows = 0;
    std::uint16_t packedSize = 0;
};

// The pattern's cells from its packed data, of which the file holds inFile
// bytes: exactly channels x rows cells, those past the data empty, the rows
// of a pattern the file cuts kept only when decoded wholly from its bytes.
// A pattern of more rows than any tracker writes stores only those its data
// reaches. The rows kept whole.
std::int32_t decodePattern(XmPattern& pattern, const std::vector<std::uint8_t>& packed, std::int64_t inFile, bool cut,
                           std::size_t channels)
{
    const std::int32_t rows = pattern.rowCount;
    const bool sparse = rows > storedEmptyRows;
    pattern.cells.assign(std::size_t(sparse ? 0 : rows) * channels, PatternCell{});
    PackedCells cells(packed, std::size_t(inFile));
    std::int32_t wholeRows = 0;
    for (std::int32_t row = 0; row < rows && !(sparse && cells.exhausted()); ++row) {
        if (sparse)
            pattern.cells.resize(pattern.cells.size() + channels);
        PatternCell* rowCells = pattern.cells.data() + std::size_t(row) * channels;
        for (std::size_t c = 0; c < channels; ++c)
            rowCells[c] = decodeCell(cells);
        if (cut && cells.overran()) {
            std::fill(rowCells, rowCells + channels, PatternCell{});
            break;
        }
        wholeRows = row + 1;
    }
    return wholeRows;
}

bool ModuleReader::readPatterns()
{
    const std::size_t channels = std::size_t(song_.channelCount);
    std::vector<std::uint8_t> packed;
    std::int64_t firstMissing = patternCount_;
    for (std::int64_t p = 0; p < patternCount_; ++p) {
        const int result = readPattern(int(p), packed);
        if (result < 0)
            return false;
        if (result == 0) {
            // This one and those after it: the empty patterns of the loop below.
            if (p + 1 == patternCount_)
                warn("pattern %d is missing: the file ends before it", int(p));
            else
                warn("patterns %d to %d are missing: the file ends before them", int(p), int(patternCount_ - 1));
            firstMissing = p;
            break;
        }
    }
    for (std::int32_t p = std::int32_t(firstMissing); p < song_.patternSlotCount; ++p) {
        XmPattern& pattern = song_.patterns[std::size_t(p)];
        pattern.rowCount = missingPatternRows;
        pattern.cells.assign(std::size_t(missingPatternRows) * channels, PatternCell{});
    }
    return true;
}

// Reads pattern p: 1 when read, 0 when the file ends in or before its
// header, -1 when refused.
int ModuleReader::readPattern(int p, std::vector<std::uint8_t>& packed)
{
    const std::uint32_t fieldBytes = oneByteRows_ ? patternHeaderFieldBytes - 1 : patternHeaderFieldBytes;
    const std::int64_t start = in_.tell();
    std::uint8_t b[4];
    PatternHeader header;
    in_.read(b, 4);
    header.length = readLe32(b);
    in_.read(b, 1); // packing type: unused
    if (oneByteRows_) {
        header.rows = in_.readByte() + 1;
    } else {
        in_.read(b, 2);
        header.rows = readLe16(b);
    }
    in_.read(b, 2);
    header.packedSize = readLe16(b);
    if (start + fieldBytes > in_.size()) {
        if (!salvaging()) {
            refuse("pattern %d is cut short by the end of the file", p);
            return -1;
        }
        return 0;
    }
    if (header.length < fieldBytes) {
        if (!salvaging()) {
            refuse("pattern %d's header of %u bytes is too small for its fields", p, header.length);
            return -1;
        }
        warn("pattern %d's header of %u bytes is too small for its fields: the standard %u are read", p, header.length,
             fieldBytes);
        header.length = fieldBytes;
    } else if (salvaging() && start + std::int64_t(header.length) > in_.size() &&
               start + fieldBytes + header.packedSize <= in_.size()) {
        warn("pattern %d's header of %u bytes runs past the end of the file: the standard %u are read", p,
             header.length, fieldBytes);
        header.length = fieldBytes;
    }
    const std::int64_t dataStart = start + std::int64_t(header.length);
    const bool dataCut = dataStart + header.packedSize > in_.size();
    if (dataCut && !salvaging()) {
        refuse("pattern %d is cut short by the end of the file", p);
        return -1;
    }
    in_.seekTo(dataStart);
    packed.resize(header.packedSize);
    in_.read(packed.data(), header.packedSize);
    XmPattern& pattern = song_.patterns[std::size_t(p)];
    pattern.rowCount = header.rows == 0 ? missingPatternRows : header.rows;
    const std::int64_t inFile = dataCut ? std::max<std::int64_t>(0, in_.size() - dataStart) : header.packedSize;
    const std::int32_t wholeRows =
        decodePattern(pattern, packed, header.rows == 0 ? 0 : inFile, dataCut, std::size_t(song_.channelCount));
    if (dataCut && header.rows != 0)
        warn("pattern %d is cut short: %d of %d rows kept", p, int(wholeRows), int(header.rows));
    return 1;
}

// The instrument's fields after its sample count, from a block of
// instrumentSampleFieldBytes - instrumentHeaderFieldBytes bytes that starts
// with the sample header size.
void readInstrumentFields(const std::uint8_t* fields, XmInstrument& instrument)
{
    const std::uint8_t* at = fields + 4;
    std::memcpy(instrument.sampleMap.data(), at, 96);
    readEnvelope(at + 96, instrument.volumeEnvelope);
    readEnvelope(at + 96 + 48, instrument.panningEnvelope);
    const std::uint8_t* b = at + 96 + 96;
    instrument.volumePointCount = b[0];
    instrument.panningPointCount = b[1];
    instrument.volumeSustain = b[2];
    instrument.volumeLoopStart = b[3];
    instrument.volumeLoopEnd = b[4];
    instrument.panningSustain = b[5];
    instrument.panningLoopStart = b[6];
    instrument.panningLoopEnd = b[7];
    instrument.volumeFlags = b[8];
    instrument.panningFlags = b[9];
    instrument.vibratoType = b[10];
    instrument.vibratoSweep = b[11];
    instrument.vibratoDepth = b[12];
    instrument.vibratoRate = b[13];
    instrument.fadeout = std::uint16_t(readLe16(b + 14) * 2);
    sanitiseEnvelope(instrument.volumeEnvelope, instrument.volumePointCount, instrument.volumeSustain,
                     instrument.volumeLoopStart, instrument.volumeLoopEnd, instrument.volumeFlags);
    sanitiseEnvelope(instrument.panningEnvelope, instrument.panningPointCount, instrument.panningSustain,
                     instrument.panningLoopStart, instrument.panningLoopEnd, instrument.panningFlags);
}

// The instrument header's size as it is followed: the stated one, or where
// a salvaging load finds it cannot be (too small to hold the sample count,
// or running past the end of the file where the standard size does not) the
// standard one. A size that cuts into the fields after the count is kept by
// a salvaging load (those fields read as 0); 0 when refused.
std::uint32_t ModuleReader::instrumentHeaderSize(int index, std::uint32_t size, int samples, std::int64_t start)
{
    const std::uint32_t fieldBytes = samples == 0 ? instrumentHeaderFieldBytes : instrumentSampleFieldBytes;
    if (size >= fieldBytes && (!salvaging() || start + std::int64_t(size) <= in_.size() ||
                               start + std::int64_t(standardInstrumentHeaderBytes) > in_.size()))
        return size;
    if (!salvaging()) {
        refuse("instrument %d's header of %u bytes is too small for its fields (%u with %d samples)", index + 1, size,
               fieldBytes, samples);
        return 0;
    }
    if (size >= instrumentHeaderFieldBytes && size < fieldBytes) {
        warn("instrument %d's header of %u bytes holds only part of its fields: the rest are taken as 0", index + 1,
             size);
        return size;
    }
    warn("instrument %d's header of %u bytes cannot be followed: the standard %u are read", index + 1, size,
         standardInstrumentHeaderBytes);
    return standardInstrumentHeaderBytes;
}

// The sample headers' size as it is followed: the stated one, or the
// standard 40 where the stated one cannot hold their fields or (salvaging)
// runs past the end of the file where 40 would not.
std::uint32_t ModuleReader::sampleHeaderSize(int index, std::uint32_t size, int samples, std::int64_t start)
{
    const bool tooSmall = size < sampleHeaderFieldBytes;
    const bool pastEnd = salvaging() && start + std::int64_t(size) * samples > in_.size() &&
                         start + std::int64_t(standardSampleHeaderBytes) * samples <= in_.size();
    if (!tooSmall && !pastEnd)
        return size;
    if (salvaging() || tolerant())
        warn("instrument %d's sample headers of %u bytes cannot be followed: the standard %u are read", index + 1, size,
             standardSampleHeaderBytes);
    return standardSampleHeaderBytes;
}

// The instrument header and its sample headers.
bool ModuleReader::readInstrumentHeaders(int index, XmInstrument& instrument, StoredSamples& stored)
{
    instrument.samples.assign(std::size_t(maxSamplesPerInstrument), &song_.silentSample);
    const std::int64_t start = in_.tell();
    // Files that end before all their instruments are common: the ones that
    // are not there stay empty.
    if (start + instrumentHeaderFieldBytes > in_.size())
        return true;
    std::uint8_t b[instrumentSampleFieldBytes];
    in_.read(b, instrumentHeaderFieldBytes);
    std::memcpy(instrument.name.data(), b + 4, instrument.name.size());
    const std::uint16_t declaredSamples = readLe16(b + 27);
    const std::uint32_t headerSize = instrumentHeaderSize(index, readLe32(b), declaredSamples, start);
    if (headerSize == 0)
        return false;
    if (declaredSamples > maxSamplesPerInstrument && !tolerant())
        return refuse("instrument %d declares %d samples; an instrument holds at most %d", index + 1,
                      int(declaredSamples), maxSamplesPerInstrument);
    const int sampleLimit = tolerant() ? maxToolSamplesPerInstrument : maxSamplesPerInstrument;
    int sampleCount = std::min<int>(declaredSamples, sampleLimit);
    if (sampleCount == 0) {
        in_.seekTo(start + std::int64_t(headerSize));
        return true;
    }
    // The fields the header holds; those a short one leaves out read as 0.
    std::uint8_t* fields = b + instrumentHeaderFieldBytes;
    const std::uint32_t fieldCount = instrumentSampleFieldBytes - instrumentHeaderFieldBytes;
    in_.read(fields, fieldCount);
    if (headerSize < instrumentSampleFieldBytes)
        std::memset(fields + (headerSize - instrumentHeaderFieldBytes), 0, instrumentSampleFieldBytes - headerSize);
    readInstrumentFields(fields, instrument);
    const std::int64_t sampleHeadersStart = start + std::int64_t(headerSize);
    const std::uint32_t headerBytes = sampleHeaderSize(index, readLe32(fields), sampleCount, sampleHeadersStart);
    // A tolerant load keeps the samples whose headers the file holds; a
    // strict one reads the others as zeros (empty samples), as it always has.
    const std::int64_t room = in_.size() - sampleHeadersStart;
    const int samplesInFile = int(
        std::clamp<std::int64_t>(room < std::int64_t(sampleHeaderFieldBytes)
                                     ? 0
                                     : (room - std::int64_t(sampleHeaderFieldBytes)) / std::int64_t(headerBytes) + 1,
                                 0, sampleCount));
    if (tolerant() && samplesInFile < sampleCount) {
        warn("instrument %d is cut short: %d of %d samples kept", index + 1, samplesInFile, int(declaredSamples));
        sampleCount = samplesInFile;
    }
    in_.seekTo(sampleHeadersStart);
    return readSampleHeaders(index, instrument, stored, sampleCount, declaredSamples, headerBytes);
}

bool ModuleReader::readSampleHeaders(int index, XmInstrument& instrument, StoredSamples& stored, int sampleCount,
                                     int declaredSamples, std::uint32_t headerBytes)
{
    instrument.sampleCount = sampleCount;
    instrument.samples.resize(std::size_t(std::max(sampleCount, maxSamplesPerInstrument)), &song_.silentSample);
    instrument.ownedSamples.resize(std::size_t(sampleCount));
    stored.kept.resize(std::size_t(sampleCount));
    for (int j = 0; j < sampleCount; ++j) {
        instrument.ownedSamples[std::size_t(j)] = std::make_unique<XmSample>();
        instrument.samples[std::size_t(j)] = instrument.ownedSamples[std::size_t(j)].get();
        stored.kept[std::size_t(j)] = readSampleHeader(*instrument.samples[std::size_t(j)], headerBytes);
        if (stored.kept[std::size_t(j)].adpcm && !tolerant())
            return refuse("instrument %d, sample %d is packed as ADPCM, which a strict load refuses", index + 1, j + 1);
    }
    // The samples past the ones kept: only their data's size matters, to skip it.
    for (int j = sampleCount; j < declaredSamples && !in_.atEnd(); ++j) {
        XmSample skipped;
        stored.skippedBytes += readSampleHeader(skipped, headerBytes).storedBytes;
    }
    const int sampleLimit = tolerant() ? maxToolSamplesPerInstrument : maxSamplesPerInstrument;
    if (declaredSamples > sampleLimit && sampleCount == sampleLimit)
        warn("instrument %d declares %d samples; a sample map names at most %d: samples %d to %d are skipped",
             index + 1, declaredSamples, sampleLimit, sampleLimit + 1, declaredSamples);
    return true;
}

SampleStorage ModuleReader::readSampleHeader(XmSample& sample, std::int64_t headerBytes)
{
    const std::int64_t start = in_.tell();
    std::uint8_t b[sampleHeaderFieldBytes];
    in_.read(b, sampleHeaderFieldBytes);
    if (headerBytes >= sampleHeaderFieldBytes + std::int64_t(sample.name.size()))
        in_.read(sample.name.data(), std::int64_t(sample.name.size()));
    std::uint32_t length = readLe32(b);
    std::uint32_t loopStart = readLe32(b + 4);
    std::uint32_t loopLength = readLe32(b + 8);
    sample.volume = b[12];
    sample.finetune = std::int8_t(b[13]);
    const std::uint8_t type = b[14];
    sample.loopKind = loopKindOfType(type);
    sample.bits = (type & sampleType::sixteenBit) ? 16 : 8;
    // Only 8-bit data is ever packed; on 16-bit data the mark means nothing,
    // and an empty sample stores nothing, packed or not.
    SampleStorage storage;
    storage.adpcm = b[17] == adpcmMark && sample.bits == 8 && length > 0;
    storage.storedBytes = storage.adpcm ? adpcmStoredBytes(length) : std::int64_t(length);
    if (sample.loopKind == loopKind::none) {
        loopStart = 0;
        loopLength = length;
    }
    if (sample.bits == 16) {
        length /= 2;
        loopStart /= 2;
        loopLength /= 2;
    }
    // Lengths above 2^31 cannot be backed by the file; they are cut to it
    // when the data is read.
    constexpr std::uint32_t limit = 0x7FFFFFFF;
    sample.length = std::int32_t(std::min(length, limit));
    sample.loopStart = std::int32_t(std::min(loopStart, limit));
    sample.loopLength = std::int32_t(std::min(loopLength, limit));
    clampLoop(sample); // again once the data shows how much of the sample the file holds
    sample.panning = b[15];
    sample.relativeNote = std::int8_t(b[16]);
    in_.seekTo(start + headerBytes); // past the name and whatever the size adds
    return storage;
}

void ModuleReader::readInstrumentData(int index)
{
    const XmInstrument& instrument = song_.instruments[std::size_t(index)];
    const StoredSamples& stored = stored_[std::size_t(index)];
    for (int j = 0; j < instrument.sampleCount; ++j) {
        if (instrument.samples[std::size_t(j)]->length != 0)
            readSampleData(*instrument.ownedSamples[std::size_t(j)], stored.kept[std::size_t(j)], index, j);
        else
            in_.skip(stored.kept[std::size_t(j)].storedBytes); // a 16-bit sample of one byte
    }
    in_.skip(stored.skippedBytes);
}

void ModuleReader::readSampleData(XmSample& sample, const SampleStorage& storage, int instrumentIndex, int sampleIndex)
{
    const bool adpcm = storage.adpcm;
    // The next sample's data starts where the header's byte count says, also
    // after a 16-bit sample of an odd count, whose last byte is no value.
    const std::int64_t nextData = in_.tell() + storage.storedBytes;
    const std::int64_t bytesPerValue = sample.bits / 8;
    const std::int64_t available = std::max<std::int64_t>(0, in_.size() - in_.tell());
    const std::int64_t framesInFile =
        adpcm ? std::max<std::int64_t>(0, 2 * (available - adpcmTableBytes)) : available / bytesPerValue;
    if (sample.length > framesInFile) {
        if (tolerant())
            warn("instrument %d, sample %d is cut short: %d of %d frames kept", instrumentIndex + 1, sampleIndex + 1,
                 int(framesInFile), int(sample.length));
        sample.length = std::int32_t(framesInFile);
    }
    clampLoop(sample);
    if (sample.length == 0) {
        in_.seekTo(nextData);
        return;
    }

    const std::int64_t byteCount = std::int64_t(sample.length) * bytesPerValue;
    std::vector<std::uint8_t> raw(std::size_t(2 * std::int64_t(sample.length) + 16), 0);
    if (hook_) {
        hook_(raw.data(), std::int32_t(byteCount), sample.bits, instrumentIndex, sampleIndex);
    } else if (adpcm) {
        const std::int64_t packedBytes = adpcmStoredBytes(sample.length);
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(packedBytes));
        in_.read(packed.data(), packedBytes);
        unpackAdpcm(packed.data(), sample.length, raw.data());
    } else {
        in_.read(raw.data(), byteCount);
    }
    in_.seekTo(nextData);

    sample.data.assign(std::size_t(sample.length) + 8, 0);
    if (sample.bits == 8) {
        for (std::int32_t i = 0; i < sample.length; ++i)
            sample.data[std::size_t(i)] = std::int16_t(std::int8_t(raw[std::size_t(i)]) * 256);
        sample.bits = 16;
    } else {
        for (std::int32_t i = 0; i < sample.length; ++i)
            sample.data[std::size_t(i)] = std::int16_t(readLe16(&raw[2 * std::size_t(i)]));
    }
    if (!hook_ && !adpcm) {
        // Delta decoding in 16 bits; for 8-bit data after the x256 expansion,
        // which gives the same values as decoding the bytes first.
        std::uint16_t running = 0;
        for (std::int32_t i = 0; i < sample.length; ++i) {
            running = std::uint16_t(running + std::uint16_t(sample.data[std::size_t(i)]));
            sample.data[std::size_t(i)] = std::int16_t(running);
        }
    }
    // The mixer's interpolation reads one entry beyond the loop end.
    const std::size_t loopEnd = std::size_t(sample.loopStart) + std::size_t(sample.loopLength);
    if (sample.loopKind == loopKind::forward)
        sample.data[loopEnd] = sample.data[std::size_t(sample.loopStart)];
    else if (sample.loopKind == loopKind::pingPong)
        sample.data[loopEnd] = sample.data[loopEnd - 1];
}

} // namespace

XmSong* loadSong(const FileCallbacks& files, const void* source, SampleDataHook hook, LoadError* error, LoadMode mode)
{
    if (error)
        *error = LoadError{};
    if (!files.complete()) {
        setReason(error, "the file callbacks are incomplete");
        return nullptr;
    }
    FileHandle handle = files.open(source);
    if (!handle) {
        setReason(error, "the song cannot be opened");
        return nullptr;
    }
    auto song = std::make_unique<XmSong>();
    bool ok = false;
    {
        SongStream in(files, handle);
        ok = ModuleReader(in, *song, hook, error, mode).read();
    }
    if (!ok)
        return nullptr;
    return song.release();
}

bool freeSong(XmSong* song)
{
    if (!song)
        return false;
    delete song;
    return true;
}

} // namespace music
