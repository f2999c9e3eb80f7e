/*
 * Copies a song's playing state into a PlayerState and back, so one load of a song can continue
 * from where another left off. Each voice's sample pointer is stored as a number: 0 for none, 1
 * for the song's silent sample, then 2 upward through every instrument's owned samples in order.
 * sampleNumber and sampleOfNumber walk that same order, so a number maps back to the matching
 * sample in another load with the same instruments.
 */
#include "music/PlayerState.h"

#include <memory>

namespace music {

namespace {

std::size_t ownedSampleCount(const XmSong& song)
{
    std::size_t count = 0;
    for (const XmInstrument& instrument : song.instruments)
        count += instrument.ownedSamples.size();
    return count;
}

std::int32_t sampleNumber(const XmSong& song, const XmSample* sample)
{
    if (sample == nullptr)
        return 0;
    if (sample == &song.silentSample)
        return 1;
    // Numbering runs on across instruments: if two instruments own 3 and 2 samples, the first's
    // are 2 to 4 and the second's first is 5.
    std::int32_t number = 2;
    for (const XmInstrument& instrument : song.instruments) {
        for (const std::unique_ptr<XmSample>& owned : instrument.ownedSamples) {
            if (owned.get() == sample)
                return number;
            ++number;
        }
    }
    return 0; // not the song's: nothing of it is ever played
}

const XmSample* sampleOfNumber(const XmSong& song, std::int32_t number)
{
    if (number <= 0)
        return nullptr;
    if (number == 1)
        return &song.silentSample;
    std::int32_t first = 2;
    for (const XmInstrument& instrument : song.instruments) {
        const std::int32_t count = std::int32_t(instrument.ownedSamples.size());
        // For number 5 with first 2 and count 3, this test fails and first becomes 5, so the next
        // instrument yields its sample at index 0.
        if (number < first + count)
            return instrument.ownedSamples[std::size_t(number - first)].get();
        first += count;
    }
    return nullptr;
}

} // namespace

void captureState(const XmSong& song, PlayerState& state)
{
    state.play = song.play;
    state.channels = song.channels;
    state.voices = *song.voices;
    for (int v = 0; v < voiceCount; ++v)
        state.voiceSamples[std::size_t(v)] = sampleNumber(song, state.voices[std::size_t(v)].sample);
    state.finetunes.resize(ownedSampleCount(song));
    std::size_t n = 0;
    // Finetunes are stored in the same walk order that restoreState writes them back in.
    for (const XmInstrument& instrument : song.instruments)
        for (const std::unique_ptr<XmSample>& owned : instrument.ownedSamples)
            state.finetunes[n++] = owned->finetune;
}

bool restoreState(const PlayerState& state, XmSong& song)
{
    // This count check also keeps the finetune loop below from reading past the vector.
    if (state.finetunes.size() != ownedSampleCount(song))
        return false;
    song.play = state.play;
    song.channels = state.channels;
    MixVoices& voices = *song.voices;
    voices = state.voices;
    // The pointers just copied from state.voices belong to the load they were captured from; each
    // is replaced by this song's sample with the same number.
    for (int v = 0; v < voiceCount; ++v)
        voices[std::size_t(v)].sample = sampleOfNumber(song, state.voiceSamples[std::size_t(v)]);
    std::size_t n = 0;
    for (XmInstrument& instrument : song.instruments)
        for (std::unique_ptr<XmSample>& owned : instrument.ownedSamples)
            owned->finetune = state.finetunes[n++];
    return true;
}

} // namespace music
