#include "Composition.h"

#include "Instruments.h"
#include "TrackText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace gensong {
namespace {

// The form, one pattern per order, 4 bars each:
//   0  intro: the pads swell out of silence                  Am Am F F
//   1  build to the light-bulb stabs                          Dm Dm E E
//   2, 3  the drop: the beat enters, a hook                   Am F C G | Am F G E
//   4, 5  groove: the tune, a lighter kit                     Am Em F G | Am Em F E
//   6, 7  theme: the tune answered by a second line           Am F C G | Dm F G E
//   8  breakdown: kick and bass out, claps and pads           F G Am Am
//   9  rebuild: hats return, a roll                           F G E E
//   10, 11  the title, the climax: half time, open hats,      F G Em Am | Dm G C E
//           crashes, the counter-melody; the arpeggio stops
//   12, 13  four to the floor                                 Dm F C E | Dm F G E
//   14, 15  greetings, calmer                                 Fmaj7 Em7 Dm7 Am | Fmaj7 G Dm7 E
//   16  the last chord                                        Am
//
// --- Harmony ----------------------------------------------------------------
//
// A pad note sounds a whole triad (see makeChordPad): `pad` names the note
// and `padInstrument` its quality. Seventh chords are a triad over the bass:
// Fmaj7 is A minor over F, Em7 G major over E, Dm7 F major over D. The bass
// plays `bass`, the arpeggio walks the four `tones`.
struct Chord {
    std::string_view pad;
    std::uint8_t padInstrument;
    std::string_view bass;
    std::array<std::string_view, 4> tones;
};

constexpr std::uint8_t minor = padMinorInstrument;
constexpr std::uint8_t major = padMajorInstrument;

constexpr Chord Am{"A-4", minor, "A-1", {"A-4", "C-5", "E-5", "A-5"}};
constexpr Chord F{"F-4", major, "F-1", {"A-4", "C-5", "F-5", "A-5"}};
constexpr Chord C{"C-5", major, "C-2", {"G-4", "C-5", "E-5", "G-5"}};
constexpr Chord G{"G-4", major, "G-1", {"G-4", "B-4", "D-5", "G-5"}};
constexpr Chord Em{"E-4", minor, "E-2", {"G-4", "B-4", "E-5", "G-5"}};
constexpr Chord Dm{"D-5", minor, "D-2", {"A-4", "D-5", "F-5", "A-5"}};
constexpr Chord E{"E-4", major, "E-2", {"G#4", "B-4", "E-5", "G#5"}};
constexpr Chord Fmaj7{"A-4", minor, "F-1", {"A-4", "C-5", "E-5", "F-5"}};
constexpr Chord Em7{"G-4", major, "E-2", {"G-4", "B-4", "D-5", "E-5"}};
constexpr Chord Dm7{"F-4", major, "D-2", {"A-4", "C-5", "D-5", "F-5"}};
constexpr Chord AmLow{"A-3", minor, "A-1", {"A-4", "C-5", "E-5", "A-5"}};

using Bars = std::array<Chord, 4>; // one chord per 16-row bar

constexpr Bars introBars = {Am, Am, F, F};
constexpr Bars buildBars = {Dm, Dm, E, E};
constexpr Bars dropBars = {Am, F, C, G};
constexpr Bars dropAnswerBars = {Am, F, G, E};
constexpr Bars grooveBars = {Am, Em, F, G};
constexpr Bars grooveAnswerBars = {Am, Em, F, E};
constexpr Bars themeBars = {Am, F, C, G};
constexpr Bars themeAnswerBars = {Dm, F, G, E};
constexpr Bars breakdownBars = {F, G, Am, Am};
constexpr Bars rebuildBars = {F, G, E, E};
constexpr Bars titleFirst = {F, G, Em, Am};
constexpr Bars titleSecond = {Dm, G, C, E};
constexpr Bars lensFirst = {Dm, F, C, E};
constexpr Bars lensSecond = {Dm, F, G, E};
constexpr Bars calmFirst = {Fmaj7, Em7, Dm7, Am};
constexpr Bars calmSecond = {Fmaj7, G, Dm7, E};
constexpr Bars finalChord = {Am, Am, Am, Am};

// Which pad channel sounds and what: carried from pattern to pattern, since
// the chord of one pattern's last bar may hold into the next.
struct PadState {
    int channel = padAlternateChannel;
    std::string_view note;
    std::uint8_t instrument = 0;
};

// --- Drum kits: one character, one cell ----------------------------------------

constexpr std::uint8_t middleC = 49; // C-4: drums sound at their sampled pitch there

Cell hit(std::uint8_t instrument, int volume, std::uint8_t effect = 0, std::uint8_t parameter = 0,
         std::uint8_t note = middleC)
{
    return Cell{note, instrument, std::uint8_t(0x10 + volume), effect, parameter};
}
Cell effectOnly(std::uint8_t effect, std::uint8_t parameter) { return Cell{0, 0, 0, effect, parameter}; }

constexpr std::uint8_t effectSampleOffset = 0x09;
constexpr std::uint8_t effectExtended = 0x0E;
constexpr std::uint8_t effectMultiRetrig = 0x1B;

const StepKit kickKit = {
    {'X', hit(kickInstrument, 64)}, // accent: the pictures react to these
    {'x', hit(kickInstrument, 48)},
    {'o', hit(kickInstrument, 26)}, // ghost
};

const StepKit snareKit = {
    {'S', hit(snareInstrument, 64)},
    {'s', hit(snareInstrument, 54)},
    {'g', hit(snareInstrument, 24, effectSampleOffset, 0x03)}, // ghost: starts past the crack
    // Rolls: R strikes and retriggers on tick 3 two volume steps louder; the
    // continuations retrigger every 3, 2 or 1 ticks, each time two steps up.
    {'R', hit(snareInstrument, 14, effectMultiRetrig, 0xA3)},
    {'r', effectOnly(effectMultiRetrig, 0xA3)},
    {'f', effectOnly(effectMultiRetrig, 0xA2)},
    {'F', effectOnly(effectMultiRetrig, 0xA1)},
    {'-', effectOnly(effectExtended, 0xC2)}, // a roll's last step: stops short so the downbeat lands in the clear
};

// The cymbal sample is the crash four semitones up and, seven up, the open hat.
constexpr std::uint8_t crashNote = middleC + 4;
constexpr std::uint8_t openHatNote = middleC + 7;

const StepKit hatKit = {
    {'h', hit(hatInstrument, 60)},                       // closed, soft
    {'H', hit(hatInstrument, 58)},                       // closed, accented
    {'o', hit(cymbalInstrument, 34, 0, 0, openHatNote)}, // open: rings until the next hat chokes it
    {'O', hit(cymbalInstrument, 54, 0, 0, openHatNote)},
    {'-', effectOnly(effectExtended, 0xC1)}, // the pedal closes whatever rings
};

const StepKit crashKit = {
    {'c', hit(cymbalInstrument, 46, 0, 0, crashNote)},
    {'C', hit(cymbalInstrument, 52, 0, 0, crashNote)},
    {'-', effectOnly(effectExtended, 0xC1)}, // choke
};

// --- Writing a pattern -------------------------------------------------------

// The mix: each part's volumes as the score writes them, scaled here (percent).
constexpr int leadLevel = 182;
constexpr int padLevel = 126;
constexpr int arpLevel = 135;

int scaled(int volume, int percent) { return std::min(64, volume * percent / 100); }

class Score {
public:
    static constexpr int accentVolume = 52;

    Score(std::string& error, PadState& padState) : error(error), padState(padState) { padAt.fill(padState.channel); }

    bool ok() const { return error.empty(); }
    Pattern take() { return pattern; }

    void kick(std::string_view steps) { writeDrumSteps(kickChannel, kickKit, steps); }
    void snare(std::string_view steps) { writeDrumSteps(snareChannel, snareKit, steps); }
    void hats(std::string_view steps) { writeDrumSteps(hatChannel, hatKit, steps); }
    void crash(std::string_view steps) { writeDrumSteps(crashChannel, crashKit, steps); }

    void lead(int volume, std::string_view text)
    {
        track({leadChannel, leadInstrument, scaled(volume, leadLevel)}, text);
    }
    // The second line, on the lead's instrument, right of centre (the lead sits left).
    void counter(int volume, std::string_view text)
    {
        std::vector<RowToken> tokens;
        std::string message;
        if (ok() && !splitTrack(text, 0, tokens, message))
            error = "counter, " + message;
        for (const RowToken& token : tokens) {
            std::string t(token.token);
            if (noteFromName(t.substr(0, 3)) != 0 && t.find('~') == std::string::npos)
                t += "~8B0";
            track({counterChannel, leadInstrument, scaled(volume, leadLevel)}, t, token.row);
        }
    }
    void arpTrack(int volume, std::string_view text) { track({arpChannel, pluckInstrument, volume}, text); }

    // Bass from a rhythm in chord degrees: R = the bar's root, O = its octave,
    // '!' = accent; other tokens pass through unchanged.
    void bass(const Bars& bars, int volume, std::string_view rhythm)
    {
        std::vector<RowToken> tokens;
        std::string message;
        if (ok() && !splitTrack(rhythm, 0, tokens, message))
            error = "bass, " + message;
        for (const RowToken& token : tokens) {
            std::string t(token.token);
            if (t[0] == 'R' || t[0] == 'O') {
                const Chord& chord = bars[std::size_t(token.row / 16)];
                const std::uint8_t root = noteFromName(chord.bass);
                std::string rest = t.substr(1);
                if (!rest.empty() && rest[0] == '!')
                    rest = "v" + std::to_string(accentVolume) + rest.substr(1);
                t = nameOfNote(std::uint8_t(t[0] == 'O' ? root + 12 : root)) + rest;
            }
            track({bassChannel, bassInstrument, volume}, t, token.row);
        }
    }

    // Each bar's chord on the pads. A chord that changes starts on the pad
    // pair that is silent and the sounding one is released on the same row,
    // so the old chord fades under the new one; a chord that stays is held
    // (a new volume goes to the volume column). Each pair sounds its chord
    // left and, a row later (the loop's chorus then beats differently on
    // each side), right.
    void pads(const Bars& bars, int volume)
    {
        for (std::size_t bar = 0; bar < bars.size(); ++bar)
            padChord(int(bar) * 16, bars[bar], volume);
    }
    void padChord(int row, const Chord& chord, int volume, int rightDelay = 1)
    {
        volume = scaled(volume, padLevel);
        const std::string v = "v" + std::to_string(volume);
        if (chord.pad == padState.note && chord.padInstrument == padState.instrument) {
            if (row == 0) {
                track({padState.channel, 0, volume}, v, row);
                track({rightOf(padState.channel), 0, volume}, v, row);
            }
            return;
        }
        const int released = padState.channel;
        const int struck = released == padChannel ? padAlternateChannel : padChannel;
        if (!padState.note.empty()) {
            track({released, 0, 0}, "==", row);
            track({rightOf(released), 0, 0}, "==", row + rightDelay);
        }
        track({struck, chord.padInstrument, volume}, std::string(chord.pad) + v, row);
        track({rightOf(struck), chord.padInstrument, volume}, std::string(chord.pad) + v + "~8C0", row + rightDelay);
        padState = {struck, chord.pad, chord.padInstrument};
        for (int r = row; r < rowsPerPattern; ++r)
            padAt[std::size_t(r)] = struck;
    }
    // The chord again on the other pad pair, on top of the one sounding.
    void padDouble(int row, const Chord& chord, int volume)
    {
        volume = scaled(volume, padLevel);
        const int other = padState.channel == padChannel ? padAlternateChannel : padChannel;
        const std::string v = "v" + std::to_string(volume);
        track({other, chord.padInstrument, volume}, std::string(chord.pad) + v, row);
        track({rightOf(other), chord.padInstrument, volume}, std::string(chord.pad) + v + "~8C0", row);
    }
    // Volume column on every other row of the sounding pad pair (the fading
    // one is left alone), moving from one volume to another (about one step
    // per two rows reads as a smooth swell).
    void padSwell(int fromRow, int toRow, int fromVolume, int toVolume)
    {
        for (int row = fromRow; row <= toRow; row += 2) {
            const int v = scaled(fromVolume + (toVolume - fromVolume) * (row - fromRow) / (toRow - fromRow), padLevel);
            const int channel = padAt[std::size_t(row)];
            pattern.at(row, channel).volume = std::uint8_t(0x10 + v);
            if (pattern.at(row, rightOf(channel)).note == 0)
                pattern.at(row, rightOf(channel)).volume = std::uint8_t(0x10 + v);
        }
    }
    // Fine volume down on every row of a channel (a pad's pair with it): a fade.
    void fade(int channel, int fromRow, int toRow, int stepPerRow = 1)
    {
        if (channel == padChannel || channel == padAlternateChannel)
            fade(rightOf(channel), fromRow, toRow, stepPerRow);
        for (int row = fromRow; row <= toRow; ++row)
            pattern.at(row, channel).volume = std::uint8_t(0x80 + stepPerRow);
    }

    // The pluck walks the bar's chord tones in `order` (digits 0..3, one per
    // step of `stepRows` rows; '.' rests and lets the last note ring out).
    // Its volume has a shape: the beat's first step strongest, the off-beat
    // sixteenths softest, on a line from `fromVolume` to `toVolume`; the notes
    // lean a little left and right in turn.
    void arpeggio(const Bars& bars, std::string_view order, int fromRow, int toRow, int stepRows, int fromVolume,
                  int toVolume)
    {
        int step = 0, struck = 0;
        for (int row = fromRow; row <= toRow; row += stepRows, ++step) {
            const Chord& chord = bars[std::size_t(row / 16)];
            const char digit = order[std::size_t(step) % order.size()];
            if (digit == '.')
                continue;
            const int line = toRow == fromRow
                                 ? fromVolume
                                 : fromVolume + (toVolume - fromVolume) * (row - fromRow) / (toRow - fromRow);
            const int accent = row % 4 == 0 ? 8 : row % 2 == 0 ? 0 : -6;
            const int volume = std::max(4, scaled(line + accent, arpLevel));
            const std::string token = std::string(chord.tones[std::size_t(digit - '0')]) + "v" +
                                      std::to_string(volume) + (struck++ % 2 == 0 ? "~850" : "~8B0");
            track({arpChannel, pluckInstrument, volume}, token, row);
        }
    }

private:
    static int rightOf(int padChannelLeft)
    {
        return padChannelLeft == padChannel ? int(padRightChannel) : int(padAlternateRightChannel);
    }
    void track(const TrackVoice& voice, std::string_view text, int firstRow = 0)
    {
        std::string message;
        if (ok() && !writeTrack(pattern, voice, text, message, firstRow))
            error = "channel " + std::to_string(voice.channel) + ", " + message;
    }
    void writeDrumSteps(int channel, const StepKit& kit, std::string_view steps)
    {
        std::string message;
        if (ok() && !writeSteps(pattern, channel, kit, steps, message))
            error = "channel " + std::to_string(channel) + ", " + message;
    }

    Pattern pattern = blankPattern();
    std::string& error;
    PadState& padState;
    std::array<int, rowsPerPattern> padAt{}; // the pad channel sounding on each row
};

// Arpeggio orders (chord-tone indices, one digit per step, '.' a rest).
constexpr std::string_view rising = "0123";
constexpr std::string_view upDownRests = "0123.1230.21.3.2";
constexpr std::string_view leapingRests = "02.1.302.13.0.31";
constexpr std::string_view gallop = "0.120.231.230.31";       // an eighth and two sixteenths a beat
constexpr std::string_view pedalTop = "3.313.323.313.32";     // the top tone against the rest
constexpr std::string_view fallingFours = "3210.210321.3.10"; // the answer
constexpr std::string_view sparse = "0...2...1...3...";

// The groove's bass: rolling sixteenths, accents on the groove's cue rows
// (data/SongCues.h), where the pictures react.
constexpr std::string_view grooveBass = "R! . O R . . R! . O . R O . . O . |"
                                        "R! . O R . . R  . O . R O . . O . |"
                                        "R! . O R . . R! . O . R O . . O . |"
                                        "R! . O R . . R  . O . R O . . O! .";
constexpr std::string_view grooveKick = "X.....X.........|X.........o.....|X.....X.........|X.............X.";
constexpr std::string_view grooveSnare = "....s.......s...|....s.......s...|....s.......s...|....s.......s.S.";
constexpr std::string_view grooveSnareRoll = "....s.......s...|....s.......s...|....s.......s...|....s...RrffF-S.";

// The theme's bass pumps in eighths between root and octave.
constexpr std::string_view themeBassCall = "R! . O . R . R! . O . R . O . R . |"
                                           "R! . O . R . O . R . O . R . O . |"
                                           "R! . O . R . R! . O . R . O . R . |"
                                           "R! . O . R . O . R . O . R . O! .";
constexpr std::string_view themeBassAnswer = "R! . O . R . R! . O . R . O . R . |"
                                             "R! . O . R . O . R . O . R . O . |"
                                             "R! . O . R . R! . O . R . O . R . |"
                                             "R! . O . R O R . O . R O R . O! .";

// --- The sections ------------------------------------------------------------

// Order 0: the intro swells out of silence with the picture (8 s fade-in).
Pattern introSwell(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(introBars, 8);
    s.padSwell(0, 62, 8, 34);
    s.arpeggio(introBars, sparse, 16, 47, 2, 8, 16);
    s.arpeggio(introBars, rising, 48, 62, 2, 16, 22);
    s.bass(introBars, 20, ". | . | Rv16 | Rv24");
    s.hats("................|................|................|..h...h...h.h.hh");
    return s.take();
}

// Order 1: the build, and the light bulb: stabs on its cue rows. After
// the first stab the chord drops to a murmur so that the beat of order 2
// drops into room.
Pattern introBuild(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(buildBars, 30);
    s.padSwell(32, 46, 30, 34);
    s.padSwell(48, 62, 12, 12);
    s.arpeggio(buildBars, upDownRests, 0, 47, 1, 12, 30);
    s.arpTrack(24, "| | | B-4 . . . . . . . . . . . G#4 . B-4 .");
    s.bass(buildBars, 28, "R | R | R | R! . . ~EC1 . . . . . . . . R . O .");
    s.lead(30, "A-5 . . . . . . . G#5 . . . E-5 . . . |"
               "F-5 . . . . . . . . . . . E-5 . D-5 . |"
               "E-5 . . . . . . . B-4 . . . D-5 . . . |"
               "G#5 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 == . . . B-4~EC3 . E-5~EC4 .");
    s.kick("................|................|................|X...........X.X.");
    s.snare("................|................|........RrfffFF-|S...........S.S.");
    s.hats("..h...h...h...h.|..h...h...h...h.|..h.h.h.h.h.h.hh|-...............");
    s.crash("................|................|................|C...............");
    return s.take();
}

// Order 2: the beat enters, with accents on its cue rows.
Pattern beatEntry(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(dropBars, 30);
    s.arpeggio(dropBars, upDownRests, 0, 63, 1, 22, 26);
    s.bass(dropBars, 32,
           "R! . . O . . R! . . O R! . O! . R . |"
           "R! . . O . . R  . O . . R . . O . |"
           "R! . . O . . R! . . O R! . O! . R . |"
           "R! . . O . . R  . O . . R . . O .");
    s.lead(30, "| | E-5 . . . G-5 . . . E-5 . D-5 . C-5 . |"
               "B-4 . . . . . D-5 . . . G-4 . . . == .");
    s.kick("X.....X...X.....|X.........o.....|X.....X...X.....|X.........o.....");
    s.snare("............S...|............s...|............S...|............s...");
    s.hats("..h.H.O.h.h.H.O.|h.h.H.O.h.h.H.O.|h.h.H.O.h.h.H.O.|h.h.H.O.h.h.H.Oh");
    s.crash("C...............");
    return s.take();
}

// Order 3: accents on the answer's cue rows; a roll into the groove.
Pattern beatAnswer(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(dropAnswerBars, 30);
    s.arpeggio(dropAnswerBars, leapingRests, 0, 63, 1, 24, 26);
    s.bass(dropAnswerBars, 32,
           "R! . . O . . R! . . O . . R! . O . |"
           "R  . . O . . R  . O . . R . . O! . |"
           "R! . . O . . R! . . O . . R . O! . |"
           "R! . . O . . R  . . . O! . R! . R O");
    s.lead(30, "A-5 . . . . . G-5 . E-5 . . . . . . . |"
               "F-5 . . . . . E-5 . C-5 . . . . . ~EC3 . |"
               "D-5 . . . . . B-4 . G-4 . . . B-4 . D-5 . |"
               "E-5 . . . . . . . == . . . . . . .");
    s.kick("X.....X.........|......o.........|X.....X.........|X...........X...");
    s.snare("............S...|..............S.|..............S.|..........S.SfF-");
    s.hats("h.h.H.O.h.h.H.O.|h.h.H.O.h.h.H.O.|h.h.H.O.h.h.H.O.|h.h.H.O.h.h.....");
    return s.take();
}

// Orders 4 and 5: the groove, a step back: the lead states the tune over a
// lighter kit (closed hats only), the arpeggio gallops and rests.
Pattern grooveTune(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(grooveBars, 18);
    s.arpeggio(grooveBars, gallop, 0, 63, 1, 16, 16);
    s.bass(grooveBars, 30, grooveBass);
    s.lead(30, "E-5 . . . . . D-5 . . . C-5 . D-5 . . . |"
               "B-4 . . . . . G-4 . . . . . ==  . . . |"
               "A-4 . . . . . C-5 . . . F-5 . E-5 . . . |"
               "D-5 . . . . . B-4 . . . ==  . . . E-5 .");
    s.kick(grooveKick);
    s.snare(grooveSnare);
    s.hats("h.hhH.hhh.hhH.hh|h.hhH.hhh.hhH.hh|h.hhH.hhh.hhH.hh|h.hhH.hhh.hhH.hh");
    return s.take();
}

Pattern grooveAnswer(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(grooveAnswerBars, 18);
    s.arpeggio(grooveAnswerBars, gallop, 0, 63, 1, 16, 20);
    s.bass(grooveAnswerBars, 30, grooveBass);
    s.lead(30, "A-5 . . . . . G-5 . . . E-5 . G-5 . . . |"
               "G-5 . . . . . B-5 . . . G-5 . E-5 . . . |"
               "F-5 . . . . . E-5 . . . C-5 . A-4 . . . |"
               "B-4 . . . . . D-5 . . . G#4 . . . E-5 .");
    s.kick(grooveKick);
    s.snare(grooveSnareRoll);
    s.hats("h.h.h.o.h.h.h.o.|h.h.h.o.h.h.h.o.|h.h.h.o.h.h.h.o.|h.h.h.o.h.h.....");
    return s.take();
}

// Orders 6 and 7: the main theme at full strength, the counter line a
// third or a sixth under it.
Pattern themeCall(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(themeBars, 26);
    s.arpeggio(themeBars, pedalTop, 0, 63, 1, 22, 22);
    s.bass(themeBars, 32, themeBassCall);
    s.lead(34, "A-5 . . . E-5 . A-5 . . . B-5 . C-6 . . . |"
               "C-6 . . . . . B-5 . A-5 . . . G-5 . A-5 . |"
               "G-5 . . . . . E-5 . . . G-5 . C-6 . . . |"
               "B-5 . . . . . A-5 . G-5 . . . D-5 . E-5 .");
    s.counter(20, "C-5 . . . . . . . E-5 . . . . . . . |"
                  "A-4 . . . . . . . C-5 . . . . . . . |"
                  "E-5 . . . . . . . G-4 . . . . . . . |"
                  "D-5 . . . . . . . B-4 . . . . . . .");
    s.kick(grooveKick);
    s.snare("....S.......S...|....S.......S..g|....S.......S...|....S..g.s.ss.S.");
    s.hats("H.h.h.O.H.h.h.O.|H.h.h.O.H.h.h.O.|H.h.h.O.H.h.h.O.|H.h.h.O.H.hhOhh.");
    s.crash("c...............");
    return s.take();
}

Pattern themeAnswer(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(themeAnswerBars, 26);
    s.arpeggio(themeAnswerBars, fallingFours, 0, 63, 1, 22, 22);
    s.bass(themeAnswerBars, 32, themeBassAnswer);
    s.lead(34, "A-5 . . . . . D-6 . . . C-6 . A-5 . . . |"
               "A-5 . . . . . C-6 . . . A-5 . F-5 . . . |"
               "G-5 . . . . . B-5 . . . D-6 . B-5 . . . |"
               "G#5 . . . . . B-5 . D-6 . . . ==  . E-5 .");
    s.counter(20, "F-5 . . . . . . . . . . . D-5 . . . |"
                  "F-5 . . . . . . . . . . . C-5 . . . |"
                  "D-5 . . . . . . . . . . . G-5 . . . |"
                  "E-5 . . . . . . . . . . . == . . .");
    s.kick(grooveKick);
    s.snare("....S.......S...|....S.......S...|....S.......S..g|s..s..s.RfFF..S.");
    s.hats("H.h.h.O.H.h.h.O.|H.h.h.O.H.h.h.O.|H.h.h.O.H.h.h.O.|H.h.H.h.H.h.H.O.");
    return s.take();
}

// Order 8: the breakdown. Kick and bass out (the bass's last note is
// released); claps on the rows the pictures react to, the pads and the tune
// alone; the crash on row 0 is where the picture turns negative.
constexpr std::string_view breakdownClaps = "S.....S.........|S...............|S.....S.........|S.............S.";
constexpr std::string_view rebuildClaps = "S.....S.........|S...............|S.....S.........|RrrrffffFFFF-.S.";

Pattern breakdown(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(breakdownBars, 18);
    s.lead(14, "A-4 . . . . . . . . . . . G-4 . . . |"
               "D-4 . . . . . . . B-3 . . . . . . . |"
               "C-4 . . . . . . . E-4 . . . A-4 . . . |"
               "G-4 . . . . . . . E-4 . . . == . . .");
    s.arpeggio(breakdownBars, sparse, 32, 63, 2, 12, 14);
    s.bass(breakdownBars, 0, "==");
    s.kick("X"); // the last beat before the floor drops away
    s.snare(breakdownClaps);
    s.crash("C.......-.......");
    return s.take();
}

// Order 9: the rebuild: the bass comes back, then the hats; the arpeggio
// climbs into a roll.
Pattern rebuild(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(rebuildBars, 22);
    s.padSwell(40, 62, 22, 28);
    s.arpeggio(rebuildBars, rising, 0, 63, 1, 6, 18);
    s.bass(rebuildBars, 26,
           ". | R . . . . . . . O . . . . . . . | . . . . . . R . O . . . R . . . | R . . . O . . . R . . . O . . .");
    s.lead(12, "A-4 . . . . . . . . . . . C-5 . . . |"
               "B-4 . . . . . . . . . . . D-5 . . . |"
               "B-4 . . . . . . . . . . . . . . . |"
               "G#4 . . . . . . . . . . . == . . .");
    s.snare(rebuildClaps);
    s.hats("................|................|................|....h...h...h...");
    return s.take();
}

// Orders 10 and 11: the title, the climax. Half time (the snare on the third
// beat), open hats on every off-beat, crashes on its accents, the counter
// line answering the lead; the arpeggio stops so the space is felt.
constexpr std::string_view titleBass = "R! . . . . . . . O . . . R . . . |"
                                       "R  . . . . . . . O . . . R . O . |"
                                       "R! . . . . . . . O . . . R . . . |"
                                       "R  . . . . . . . O . . . R . O .";
constexpr std::string_view titleKick = "X.........o.....|x.........o.....|X.........o.....|x.........o...o.";
constexpr std::string_view titleSnare = "........S.......|........S.......|........S.......|........S.....g.";
constexpr std::string_view titleHats = "HhOhHhOhHhOhHhOh|HhOhHhOhHhOhHhOh|HhOhHhOhHhOhHhOh|HhOhHhOhHhOhHhO-";
constexpr std::string_view titleCrash = "C...............|................|C...............|................";

Pattern titleRise(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(titleFirst, 36);
    s.bass(titleFirst, 12, titleBass);
    s.lead(42, "A-5 . . . . . . . . . . . C-6 . . . |"
               "D-6 . . . . . . . . . . . B-5 . . . |"
               "B-5 . . . . . . . . . . . G-5 . . . |"
               "E-6 . . . . . . . . . . . C-6 . . .");
    s.counter(32, ". . . . C-6 . A-5 . F-5 . . . . . . . |"
                  ". . . . B-5 . G-5 . D-5 . . . . . . . |"
                  ". . . . G-5 . E-5 . B-4 . . . . . . . |"
                  ". . . . A-5 . E-5 . C-5 . . . . . . .");
    s.kick(titleKick);
    s.snare(titleSnare);
    s.hats(titleHats);
    s.crash(titleCrash);
    return s.take();
}

Pattern titleFall(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(titleSecond, 36);
    s.bass(titleSecond, 12, titleBass);
    s.lead(42, "F-6 . . . . . . . . . . . D-6 . . . |"
               "D-6 . . . . . . . . . . . B-5 . . . |"
               "C-6 . . . . . . . . . . . E-6 . . . |"
               "D-6 . . . . . . . C-6 . . . B-5 . . .");
    s.counter(32, ". . . . A-5 . F-5 . D-5 . . . . . . . |"
                  ". . . . G-5 . D-5 . B-4 . . . . . . . |"
                  ". . . . G-5 . E-5 . C-5 . . . . . . . |"
                  ". . . . G#5 . E-5 . B-4 . . . == . . .");
    s.kick(titleKick);
    s.snare(titleSnare);
    s.hats(titleHats);
    s.crash(titleCrash);
    return s.take();
}

// Orders 12 and 13: four to the floor with an off-beat bass; closed hats
// drive it; a roll into the crash of order 13, row 0 (the second negative flash).
constexpr std::string_view offbeatBass = ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5 |"
                                         ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5 |"
                                         ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5 |"
                                         ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5";
constexpr std::string_view floorKick = "X...x...x...x...|x...x...x...x...|X...x...x...x...|x...x...x...x...";
constexpr std::string_view floorHats = "hhHhhhHhhhHhhhHh|hhHhhhHhhhHhhhHh|hhHhhhHhhhHhhhHh|hhHhhhHhhhHhhhHh";

Pattern lensDrift(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(lensFirst, 28);
    s.arpeggio(lensFirst, leapingRests, 0, 63, 1, 20, 24);
    s.bass(lensFirst, 34, offbeatBass);
    s.lead(32, "F-5 . . . . . E-5 . . . D-5 . A-4 . . . |"
               "C-5 . . . . . A-4 . . . C-5 . F-5 . . . |"
               "E-5 . . . . . G-5 . . . E-5 . C-5 . . . |"
               "B-4 . . . . . G#4 . . . B-4 . E-5 . . .");
    s.kick(floorKick);
    s.snare("....s.......s...|....s.......s...|....s.......s...|RrrrffffffffFFF-");
    s.hats(floorHats);
    return s.take();
}

Pattern lensFlash(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(lensSecond, 28);
    s.arpeggio(lensSecond, upDownRests, 0, 63, 1, 22, 24);
    s.bass(lensSecond, 34, offbeatBass);
    s.lead(32, "A-5 . . . . . . . F-5 . . . D-5 . . . |"
               "C-6 . . . . . . . A-5 . . . . . . . |"
               "B-5 . . . . . D-6 . . . B-5 . G-5 . . . |"
               "G#5 . . . . . . . B-5 . . . ==  . . .");
    s.counter(24, "F-5 . . . . . . . D-5 . . . A-4 . . . |"
                  "A-5 . . . . . . . F-5 . . . . . . . |"
                  "G-5 . . . . . B-5 . . . G-5 . D-5 . . . |"
                  "E-5 . . . . . . . G#5 . . . == . . .");
    s.kick(floorKick);
    s.snare("....S.......S...|....S.......S...|....S.......S...|....S.......S.s.");
    s.hats(floorHats);
    s.crash("C...............");
    return s.take();
}

// Orders 14 and 15: the greetings, calmer: no snare, a soft pulse.
constexpr std::string_view calmBass = "R . . . . . . . . . . . O . . . |"
                                      "R . . . . . . . . . . . O . . . |"
                                      "R . . . . . . . . . . . O . . . |"
                                      "R . . . . . . . . . . . O . . .";
constexpr std::string_view calmKick = "o...............|o...............|o...............|o...............";
constexpr std::string_view calmSnare = "................|............g...|................|............g...";
constexpr std::string_view calmHats = "..h...h...h...h.|..h...h...h...h.|..h...h...h...h.|..h...h...h...h.";

Pattern calmGreeting(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(calmFirst, 34);
    s.arpeggio(calmFirst, upDownRests, 0, 62, 2, 18, 18);
    s.bass(calmFirst, 28, calmBass);
    s.lead(24, "E-5 . . . . . . . . . . . C-5 . . . |"
               "D-5 . . . . . . . . . . . B-4 . . . |"
               "C-5 . . . . . . . D-5 . . . F-5 . . . |"
               "E-5 . . . . . . . . . . . ==  . . .");
    s.kick(calmKick);
    s.snare(calmSnare);
    s.hats(calmHats);
    return s.take();
}

Pattern calmFarewell(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.pads(calmSecond, 34);
    s.arpeggio(calmSecond, leapingRests, 0, 62, 2, 18, 18);
    s.bass(calmSecond, 28, calmBass);
    s.lead(24, "A-4 . . . . . . . C-5 . . . E-5 . . . |"
               "D-5 . . . . . . . B-4 . . . G-5 . . . |"
               "F-5 . . . . . . . . . . . E-5 . D-5 . |"
               "E-5 . . . . . . . B-4 . . . G#4 . . .");
    s.counter(18, "C-5 . . . . . . . . . . . . . . . |"
                  "B-4 . . . . . . . . . . . . . . . |"
                  "A-4 . . . . . . . . . . . . . . . |"
                  "G#4 . . . . . . . . . . . == . . .");
    s.kick(calmKick);
    s.snare(calmSnare);
    s.hats(calmHats);
    return s.take();
}

// Order 16: the closing chord on row 0 on both pads, every voice struck
// once, ringing out; silent by row 48.
Pattern closingChord(std::string& error, PadState& pads)
{
    Score s(error, pads);
    s.padChord(0, Am, 32, 0);
    s.padDouble(0, AmLow, 22); // the other pair, an octave down
    s.fade(padChannel, 1, 44, 2);
    s.fade(padAlternateChannel, 1, 44, 2);
    s.arpTrack(30, "A-4");
    s.bass(finalChord, 52, "R! | ==");
    s.lead(34, "A-5 . . . . . . . ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 |"
               "~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 == . . . . . . .");
    s.counter(26, "E-5 . . . . . . . ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 |"
                  "~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 == . . . . . . .");
    s.kick("x");
    s.snare("s");
    s.hats("h");
    s.crash("c");
    return s.take();
}

} // namespace

std::vector<std::uint8_t> songOrders() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; }

bool composePatterns(std::vector<Pattern>& patterns, std::string& error)
{
    using Compose = Pattern (*)(std::string&, PadState&);
    // Pattern number = position in this table = the order that plays it.
    constexpr std::array<Compose, 17> sections = {
        introSwell,   // 0
        introBuild,   // 1
        beatEntry,    // 2
        beatAnswer,   // 3
        grooveTune,   // 4
        grooveAnswer, // 5
        themeCall,    // 6
        themeAnswer,  // 7
        breakdown,    // 8
        rebuild,      // 9
        titleRise,    // 10
        titleFall,    // 11
        lensDrift,    // 12
        lensFlash,    // 13
        calmGreeting, // 14
        calmFarewell, // 15
        closingChord, // 16
    };
    patterns.clear();
    PadState pads;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        patterns.push_back(sections[i](error, pads));
        if (!error.empty()) {
            error = "pattern " + std::to_string(i) + ": " + error;
            return false;
        }
    }
    return true;
}

} // namespace gensong
