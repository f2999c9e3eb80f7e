#pragma once
// Reads an XM module through the given FileCallbacks into an XmSong.
//
// The bytes are untrusted. A file is refused (null, with a reason) when it
// cannot be played right (see LoadMode for what a strict load refuses
// besides): no "Extended Module: " signature, no channels or
// more than 32, an empty order list or one longer than 256 or than the song
// header holds, a file that ends inside that header, more than 256 patterns,
// a pattern cut short by the end of the file or a header too small for its
// fields (unless salvaged), more than 16 samples in an instrument, a tempo
// below 1 BPM or a negative speed.
// Everything else that could index out of bounds is clamped so that the rest
// of the file still plays; see SongLoader.cpp. A file that ends among its
// instruments loads with the missing ones empty; sample data is cut where
// the file ends.

#include "music/FileCallbacks.h"
#include "music/XmSong.h"

#include <cstdint>

namespace music {

// Called once per non-empty sample instead of reading its data: fill
// destination (byteCount bytes; 8 or 16 bits per value) from elsewhere.
using SampleDataHook = void (*)(void* destination, std::int32_t byteCount, int bits, int instrumentIndex,
                                int sampleIndex);

// How much of the format a load takes.
enum class LoadMode : std::uint8_t {
    strict,   // the show's own song: the 1.04 layout, at most 16 samples an instrument, delta-coded samples
    tolerant, // modules from elsewhere (dunes play --strict): also the older 1.02/1.03 layout, every
              // sample of an instrument (up to the 256 a sample map can name) and ADPCM-packed samples;
              // a damaged file is refused as a strict load refuses it
    salvage,  // the tools' default: tolerant, and a file that ends early or states sizes no tracker writes
              // plays what it holds (see SongLoader.cpp), each repair told in one warning line (dunes song
              // --strict refuses any module with a warning)
};

struct LoadError {
    char reason[160] = {};    // human-readable; empty when the load succeeded
    char warnings[1024] = {}; // what a tolerant load left out or repaired, one line each; empty when nothing
};

// Opens source through files (all five needed) and reads it. Null when the
// file cannot be opened or is refused; error (optional) then says why. The
// song is owned by the caller and released with freeSong.
XmSong* loadSong(const FileCallbacks& files, const void* source, SampleDataHook hook = nullptr,
                 LoadError* error = nullptr, LoadMode mode = LoadMode::strict);

// Releases the song; false for null. A song that is playing must be stopped
// first (stopPlayback): the player facade does both.
bool freeSong(XmSong* song);

} // namespace music
