#pragma once
// A small text notation for writing pattern channels the way a tracker shows
// them, one token per row, separated by blanks. A bar line '|' moves on to the
// next bar (16 rows), so a bar may end early: "C-5 . . G-4 |" leaves the rest
// of the bar empty.
//
//   .          empty row
//   A-4  C#5   a note (octave 0..7) struck with the track's instrument and volume
//   ==         key-off (the instrument's release)
//   v40        volume column: set the volume to 40 (decimal, 0..64)
//   u2 / d2    volume column: fine volume up / down by 2 on this row
//   ~8C0 ~904 ~A01 ~EC3 ~RA2
//              effect and parameter as a tracker writes them (8 panning,
//              9 sample offset, A volume slide, EC note cut, R multi-retrig)
//
// Parts combine without blanks: "A-4v40~EC3", "v20", "~A01", "C-5~8B0".
//
// Drum lines use one character per row instead, each character standing for a
// whole cell from a kit (see StepKit); '.' is an empty row.

#include "SongModule.h"

#include <string>
#include <string_view>
#include <vector>

namespace gensong {

struct TrackVoice {
    int channel;
    std::uint8_t instrument;
    int defaultVolume; // applied to notes written without vNN
};

struct RowToken {
    int row;
    std::string_view token;
};
// Splits a track text into its tokens and the rows they fall on, from
// `firstRow` on. False (with the reason in `error`) when a bar holds more
// than 16 rows of tokens or the text runs past the pattern.
bool splitTrack(std::string_view text, int firstRow, std::vector<RowToken>& tokens, std::string& error);

// Writes the tokens from `firstRow` on; returns false (and names the bad token
// in `error`) for an unreadable token or more tokens than rows.
bool writeTrack(Pattern& pattern, const TrackVoice& voice, std::string_view text, std::string& error, int firstRow = 0);

struct StepHit {
    char symbol;
    Cell cell;
};
using StepKit = std::vector<StepHit>;

// One character per row; blanks and '|' are skipped. Returns false for a
// character missing from the kit or more steps than rows.
bool writeSteps(Pattern& pattern, int channel, const StepKit& kit, std::string_view steps, std::string& error);

// "A-4" → 58 (C-0 = 1); 0 when the text is not a note name.
std::uint8_t noteFromName(std::string_view name);
// The inverse: 58 → "A-4", key-off → "==".
std::string nameOfNote(std::uint8_t note);

} // namespace gensong
