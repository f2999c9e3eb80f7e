/*
 * Turns a parsed XM song into lines of text. printableName makes each stored name displayable;
 * describeModule fills head with summary lines (title, tracker, format version, counts, starting
 * speed and tempo) and instruments with one line per empty instrument or per sample, numbered from
 * 1.
 */
#include "tools/dunes/ModuleWords.h"

#include <cstdio>
#include <string_view>

namespace dunes {

std::string printableName(const music::XmName& name)
{
    std::string text;
    for (const char c : name) {
        if (c == 0)
            break;
        // A char at or above 0x80 is negative where char is signed, so it fails the test and shows
        // as '?' like control bytes.
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

namespace {

std::string formatted(const char* format, auto... values)
{
    // Longer text is cut by snprintf at 159 characters.
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string plural(int count, std::string_view one)
{
    return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

} // namespace

ModuleWords describeModule(const music::XmSong& song)
{
    ModuleWords words;
    const std::string title = printableName(song.title);
    const std::string tracker = printableName(song.trackerName);
    words.head.push_back("name: " + (title.empty() ? std::string("(none)") : title));
    words.head.push_back("tracker: " + (tracker.empty() ? std::string("(none)") : tracker));
    int samples = 0;
    for (const music::XmInstrument& instrument : song.instruments)
        samples += instrument.sampleCount;
    // The version's high byte is the major and its low byte the minor, the minor printed in hex:
    // 0x0104 gives "XM 1.04".
    words.head.push_back(formatted("type: XM %d.%02x, %s frequencies", song.formatVersion >> 8,
                                   song.formatVersion & 0xFF, song.linearFrequencies() ? "linear" : "Amiga"));
    words.head.push_back(plural(song.channelCount, "channel") + ", " + plural(song.songLength, "order") + ", " +
                         plural(song.patternSlotCount, "pattern") + ", " + plural(song.instrumentCount, "instrument") +
                         ", " + plural(samples, "sample"));
    words.head.push_back(formatted("speed %d, %d BPM at the start", int(song.defaultSpeed), int(song.defaultBpm)));

    for (std::size_t i = 0; i < song.instruments.size(); ++i) {
        const music::XmInstrument& instrument = song.instruments[i];
        const std::string name = printableName(instrument.name);
        if (instrument.sampleCount == 0) {
            words.instruments.push_back(formatted("%3d  %s", int(i + 1), name.c_str()));
            continue;
        }
        // Bounded by both sampleCount and the samples held, so a count larger than the vector
        // lists only those present.
        for (int j = 0; j < instrument.sampleCount && std::size_t(j) < instrument.samples.size(); ++j) {
            const std::string sample = printableName(instrument.samples[std::size_t(j)]->name);
            words.instruments.push_back(
                j == 0 ? formatted("%3d  %-22s  %2d %s", int(i + 1), name.c_str(), j + 1, sample.c_str())
                       : formatted("%3s  %-22s  %2d %s", "", "", j + 1, sample.c_str()));
        }
    }
    // The %-22s padding leaves trailing spaces when a sample's name is empty.
    for (std::string& line : words.instruments)
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    return words;
}

} // namespace dunes
