// XM loader. All sanitising of the file happens here, so that the sequencer
// and mixer can index patterns, instruments, envelopes and samples without
// further checks. Every header is followed by the size it states: what a
// longer one adds is skipped, and a shorter one that still holds the fields
// read is fine.
//
// Refused (the song could not play right):
//   - signature missing
//   - channel count 0 or above 32; song length 0 or above 256; more than 256 patterns
//   - an order list longer than the song header holds
//   - a pattern or instrument header too small for its fields
//   - a pattern cut short by the end of the file, or of more than 256 rows
//   - more than 16 samples in an instrument
//   - tempo below 1 BPM, negative speed
// Clamped (the rest still plays):
//   - restart position outside the order list -> 0
//   - more than 128 instruments -> the first 128; instruments past the file's end -> empty
//   - a pattern of 0 rows -> 64 empty rows; cells past the packed data -> empty
//   - notes 98..254 -> no note; instruments above 128 -> none
//   - envelope: at most 12 points, sustain and loop points inside them, x never decreasing, y <= 64
//   - loop bounds past the sample's end -> cut to it
//   - sample data past the file's end -> cut there
//   - a sample header size too small for its fields -> the standard 40 bytes

#include "music/SongLoader.h"

#include "music/FileCallbacks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace music {

XmSample silentSample{};
const XmInstrument emptyInstrument{};

namespace {

constexpr char xmSignature[] = "Extended Module: ";
constexpr int signatureLength = 17;
constexpr std::int32_t missingPatternRows = 64;

// The fields each header holds before what its size may add. A header whose
// size is smaller than its fields is refused: following it would read the
// next part from inside this one.
constexpr std::uint32_t songHeaderFieldBytes = 20;         // the order table follows, as long as the header
constexpr std::uint32_t patternHeaderFieldBytes = 9;       // length, packing, rows, packed size
constexpr std::uint32_t instrumentHeaderFieldBytes = 29;   // size, name, type, sample count
constexpr std::uint32_t instrumentSampleFieldBytes = 241;  // then up to the fadeout, with samples
constexpr std::uint32_t sampleHeaderFieldBytes = 18;       // up to the reserved byte
constexpr std::uint32_t standardSampleHeaderBytes = 40;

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
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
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

struct SongHeader {
    std::int64_t patternCount = 0;
};

bool parseHeader(SongStream& in, XmSong& song, SongHeader& header, LoadError* error)
{
    in.seekTo(0);
    char signature[signatureLength];
    in.read(signature, signatureLength);
    if (std::memcmp(signature, xmSignature, signatureLength) != 0) {
        setReason(error, "not an XM module: the file does not start with \"%s\"", xmSignature);
        return false;
    }
    song.initialGlobalVolume = 64;

    in.seekTo(60);
    std::uint8_t b[8];
    in.read(b, 4);
    const std::uint32_t headerSize = readLe32(b);
    in.read(b, 6);
    song.songLength = std::int16_t(readLe16(b));
    song.restartPosition = std::int16_t(readLe16(b + 2));
    song.channelCount = std::int16_t(readLe16(b + 4));
    in.read(b, 2);
    header.patternCount = readLe16(b);
    in.read(b, 8);
    const std::uint16_t instrumentCount = readLe16(b);
    song.flags = readLe16(b + 2);
    song.defaultSpeed = std::int16_t(readLe16(b + 4));
    song.defaultBpm = std::int16_t(readLe16(b + 6));
    // The order table is as long as the header leaves room for.
    const std::uint32_t orderRoom =
        headerSize > songHeaderFieldBytes ? std::min<std::uint32_t>(256, headerSize - songHeaderFieldBytes) : 0;
    in.read(song.orderTable.data(), orderRoom);
    in.seekTo(60 + std::int64_t(headerSize));

    if (song.channelCount <= 0 || song.channelCount > maxChannels) {
        setReason(error, "the song has %d channels; the player mixes 1 to %d", song.channelCount, maxChannels);
        return false;
    }
    if (song.songLength <= 0 || song.songLength > 256) {
        setReason(error, "the order list has %d entries; a song plays 1 to 256", song.songLength);
        return false;
    }
    if (std::uint32_t(song.songLength) > orderRoom) {
        setReason(error, "the order list has %d entries but the song header holds %u", song.songLength, orderRoom);
        return false;
    }
    if (header.patternCount > 256) {
        setReason(error, "the file holds %d patterns; an order list can name at most 256",
                  int(header.patternCount));
        return false;
    }
    if (song.defaultBpm < 1) {
        setReason(error, "the song's tempo of %d BPM is not playable", song.defaultBpm);
        return false;
    }
    if (song.defaultSpeed < 0) {
        setReason(error, "the song's speed of %d ticks per row is not playable", song.defaultSpeed);
        return false;
    }
    if (song.restartPosition < 0 || song.restartPosition >= song.songLength)
        song.restartPosition = 0;
    song.instrumentCount = std::int16_t(std::min<int>(instrumentCount, maxInstruments));

    int highest = -1;
    for (int i = 0; i < song.songLength; ++i)
        highest = std::max<int>(highest, song.orderTable[std::size_t(i)]);
    song.referencedPatternCount = highest + 1;
    song.patternSlotCount = std::max<std::int32_t>(song.referencedPatternCount, std::int32_t(header.patternCount));
    song.patterns.resize(std::size_t(song.patternSlotCount));
    return true;
}

// A pattern's packed data; bytes past its end read as zero.
class PackedCells {
public:
    explicit PackedCells(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint8_t readByte() { return position_ < bytes_.size() ? bytes_[position_++] : 0; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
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

bool parsePatterns(SongStream& in, XmSong& song, const SongHeader& header, LoadError* error)
{
    const std::size_t channels = std::size_t(song.channelCount);
    std::vector<std::uint8_t> packed;
    for (std::int64_t p = 0; p < header.patternCount; ++p) {
        const std::int64_t start = in.tell();
        std::uint8_t b[4];
        in.read(b, 4);
        const std::uint32_t headerLength = readLe32(b);
        in.read(b, 1); // packing type: unused
        in.read(b, 2);
        const std::int32_t rows = readLe16(b);
        in.read(b, 2);
        const std::uint16_t packedSize = readLe16(b);
        const std::int64_t dataStart = start + std::int64_t(headerLength);
        if (start + patternHeaderFieldBytes > in.size() ||
            (headerLength >= patternHeaderFieldBytes && dataStart + packedSize > in.size())) {
            setReason(error, "pattern %d is cut short by the end of the file", int(p));
            return false;
        }
        if (headerLength < patternHeaderFieldBytes) {
            setReason(error, "pattern %d's header of %u bytes is too small for its fields", int(p), headerLength);
            return false;
        }
        if (rows > maxPatternRows) {
            setReason(error, "pattern %d has %d rows; a pattern holds at most %d", int(p), rows, maxPatternRows);
            return false;
        }
        in.seekTo(dataStart);
        packed.resize(packedSize);
        in.read(packed.data(), packedSize);
        XmPattern& pattern = song.patterns[std::size_t(p)];
        pattern.rowCount = rows == 0 ? missingPatternRows : rows;
        pattern.cells.assign(std::size_t(pattern.rowCount) * channels, PatternCell{});
        if (packedSize == 0 || rows == 0)
            continue;
        // Decoding fills exactly channels x rows cells from the packed data;
        // cells past its end stay empty.
        PackedCells cells(packed);
        for (std::size_t i = 0; i < std::size_t(rows) * channels; ++i)
            pattern.cells[i] = decodeCell(cells);
    }
    for (std::int32_t p = std::int32_t(header.patternCount); p < song.patternSlotCount; ++p) {
        XmPattern& pattern = song.patterns[std::size_t(p)];
        pattern.rowCount = missingPatternRows;
        pattern.cells.assign(std::size_t(missingPatternRows) * channels, PatternCell{});
    }
    return true;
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

struct SampleHeader {
    std::uint32_t lengthBytes = 0;
    std::uint32_t loopStartBytes = 0;
    std::uint32_t loopLengthBytes = 0;
};

void readSampleHeader(SongStream& in, XmSample& sample, std::int64_t headerBytes)
{
    const std::int64_t start = in.tell();
    std::uint8_t b[sampleHeaderFieldBytes];
    in.read(b, sampleHeaderFieldBytes);
    std::uint32_t length = readLe32(b);
    std::uint32_t loopStart = readLe32(b + 4);
    std::uint32_t loopLength = readLe32(b + 8);
    sample.volume = b[12];
    sample.finetune = std::int8_t(b[13]);
    sample.loopKind = loopKind::none;
    sample.bits = 8;
    const std::uint8_t type = b[14];
    if (type & 0x01)
        sample.loopKind = loopKind::forward;
    if (type & 0x02)
        sample.loopKind = loopKind::pingPong;
    if (type & 0x10)
        sample.bits = 16;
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
    in.seekTo(start + headerBytes); // past the reserved byte, the name and whatever the size adds
}

void readSampleData(SongStream& in, XmSample& sample, SampleDataHook hook, int instrumentIndex, int sampleIndex)
{
    const std::int64_t bytesPerValue = sample.bits / 8;
    const std::int64_t available = std::max<std::int64_t>(0, in.size() - in.tell());
    if (std::int64_t(sample.length) * bytesPerValue > available)
        sample.length = std::int32_t(available / bytesPerValue);
    clampLoop(sample);
    if (sample.length == 0)
        return;

    const std::int64_t byteCount = std::int64_t(sample.length) * bytesPerValue;
    std::vector<std::uint8_t> raw(std::size_t(2 * std::int64_t(sample.length) + 16), 0);
    if (hook) {
        hook(raw.data(), std::int32_t(byteCount), sample.bits, instrumentIndex, sampleIndex);
        in.skip(byteCount);
    } else {
        in.read(raw.data(), byteCount);
    }

    sample.data.assign(std::size_t(sample.length) + 8, 0);
    if (sample.bits == 8) {
        for (std::int32_t i = 0; i < sample.length; ++i)
            sample.data[std::size_t(i)] = std::int16_t(std::int8_t(raw[std::size_t(i)]) * 256);
        sample.bits = 16;
    } else {
        for (std::int32_t i = 0; i < sample.length; ++i)
            sample.data[std::size_t(i)] = std::int16_t(readLe16(&raw[2 * std::size_t(i)]));
    }
    if (!hook) {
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

bool parseInstrument(SongStream& in, XmSong& song, int index, SampleDataHook hook, LoadError* error)
{
    XmInstrument& instrument = song.instruments[std::size_t(index)];
    instrument.samples.fill(&silentSample);
    const std::int64_t start = in.tell();
    // Files that end before all their instruments are common: the ones that
    // are not there stay empty.
    if (start + instrumentHeaderFieldBytes > in.size())
        return true;
    std::uint8_t b[96];
    in.read(b, 4);
    const std::uint32_t headerSize = readLe32(b);
    in.skip(23); // name and type
    in.read(b, 2);
    const std::uint16_t sampleCount = readLe16(b);
    const std::uint32_t fieldBytes = sampleCount == 0 ? instrumentHeaderFieldBytes : instrumentSampleFieldBytes;
    if (headerSize < fieldBytes) {
        setReason(error, "instrument %d's header of %u bytes is too small for its fields (%u with %d samples)",
                  index + 1, headerSize, fieldBytes, int(sampleCount));
        return false;
    }
    if (sampleCount > maxSamplesPerInstrument) {
        setReason(error, "instrument %d declares %d samples; an instrument holds at most %d", index + 1,
                  int(sampleCount), maxSamplesPerInstrument);
        return false;
    }
    instrument.sampleCount = sampleCount;
    if (sampleCount == 0) {
        in.seekTo(start + std::int64_t(headerSize));
        return true;
    }

    in.read(b, 4);
    // A size that cannot hold the fields is no size at all: the format's own 40 bytes.
    std::uint32_t sampleHeaderSize = readLe32(b);
    if (sampleHeaderSize < sampleHeaderFieldBytes)
        sampleHeaderSize = standardSampleHeaderBytes;
    in.read(instrument.sampleMap.data(), 96);
    std::uint8_t envelopes[48];
    in.read(envelopes, 48);
    readEnvelope(envelopes, instrument.volumeEnvelope);
    in.read(envelopes, 48);
    readEnvelope(envelopes, instrument.panningEnvelope);
    in.read(b, 16);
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
    in.seekTo(start + std::int64_t(headerSize));

    for (int j = 0; j < sampleCount; ++j) {
        instrument.ownedSamples[std::size_t(j)] = std::make_unique<XmSample>();
        instrument.samples[std::size_t(j)] = instrument.ownedSamples[std::size_t(j)].get();
        readSampleHeader(in, *instrument.samples[std::size_t(j)], sampleHeaderSize);
    }
    for (int j = 0; j < sampleCount; ++j) {
        if (instrument.samples[std::size_t(j)]->length != 0)
            readSampleData(in, *instrument.samples[std::size_t(j)], hook, index, j);
    }
    return true;
}

} // namespace

XmSong* loadSong(const void* source, SampleDataHook hook, LoadError* error)
{
    if (error)
        error->reason[0] = '\0';
    const FileCallbacks& callbacks = fileCallbacks();
    if (!callbacks.complete()) {
        setReason(error, "no file callbacks are installed");
        return nullptr;
    }
    FileHandle handle = callbacks.open(source);
    if (!handle) {
        setReason(error, "the song cannot be opened");
        return nullptr;
    }
    auto song = std::make_unique<XmSong>();
    bool ok = false;
    {
        SongStream in(callbacks, handle);
        SongHeader header;
        ok = parseHeader(in, *song, header, error) && parsePatterns(in, *song, header, error);
        if (ok) {
            song->instruments.resize(std::size_t(song->instrumentCount));
            for (int i = 0; ok && i < song->instrumentCount; ++i)
                ok = parseInstrument(in, *song, i, hook, error);
        }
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
