#include "Composition.h"

#include "Instruments.h"
#include "TrackText.h"

#include <array>
#include <string_view>

namespace gensong {
namespace {

// The form, one pattern per 4 bars (orders in brackets):
//   intro swell [0], build to the light-bulb stabs [1]        Am F C G
//   the beat enters [2, 3]                                     Am F C G
//   groove with the tune [4, 5], main theme [6-9]              Am F C G
//   title, half time [10, 11]                                  F G | Em Am
//   variation, four to the floor [12, 13]                      Dm F C E | Dm F G E
//   greetings, calmer [14, 15]                                 Fmaj7 Em7 Dm7 Am | Fmaj7 G Dm7 E
//   closing chord [16]                                         Am
//
// --- Harmony ----------------------------------------------------------------
//
// The pad sample sounds only its own note (and that note's octave), so the
// two pad channels play two tones of each chord, chosen by a voicing: root
// and third through most of the song, other pairs where a section wants its
// own colour (the greetings carry the sevenths that make their chords). The
// bass plays the root, the arpeggio walks the four `tones`. Chords carry the
// names musicians write them with.
struct Chord {
    std::array<std::string_view, 4> pad; // root, third, fifth, colour (seventh or octave), pad register
    std::string_view bass;               // low root
    std::array<std::string_view, 4> tones;
};

constexpr Chord Am{{"A-3", "C-4", "E-4", "A-4"}, "A-1", {"A-4", "C-5", "E-5", "A-5"}};
constexpr Chord F{{"F-3", "A-3", "C-4", "F-4"}, "F-1", {"A-4", "C-5", "F-5", "A-5"}};
constexpr Chord C{{"C-4", "E-4", "G-4", "C-5"}, "C-2", {"G-4", "C-5", "E-5", "G-5"}};
constexpr Chord G{{"G-3", "B-3", "D-4", "G-4"}, "G-1", {"G-4", "B-4", "D-5", "G-5"}};
constexpr Chord Em{{"E-3", "G-3", "B-3", "E-4"}, "E-2", {"G-4", "B-4", "E-5", "G-5"}};
constexpr Chord Dm{{"D-4", "F-4", "A-3", "D-5"}, "D-2", {"A-4", "D-5", "F-5", "A-5"}};
constexpr Chord E{{"E-3", "G#3", "B-3", "D-4"}, "E-2", {"G#4", "B-4", "E-5", "G#5"}};
constexpr Chord Fmaj7{{"F-3", "A-3", "C-4", "E-4"}, "F-1", {"A-4", "C-5", "E-5", "F-5"}};
constexpr Chord Em7{{"E-3", "G-3", "B-3", "D-4"}, "E-2", {"G-4", "B-4", "D-5", "E-5"}};
constexpr Chord Dm7{{"D-4", "F-4", "A-3", "C-4"}, "D-2", {"A-4", "C-5", "D-5", "F-5"}};

// Which two of a chord's pad tones the low and the high pad channel play.
struct Voicing {
    int low;
    int high;
};
constexpr Voicing rootAndThird{0, 1};
constexpr Voicing thirdAndFifth{1, 2};
constexpr Voicing thirdAndColour{1, 3}; // over the bass's root: the greetings' sevenths; elsewhere a sixth

using Bars = std::array<Chord, 4>; // one chord per 16-row bar

constexpr Bars mainProgression = {Am, F, C, G};
constexpr Bars titleFirst = {F, F, G, G};
constexpr Bars titleSecond = {Em, Em, Am, Am};
constexpr Bars lensFirst = {Dm, F, C, E};
constexpr Bars lensSecond = {Dm, F, G, E};
constexpr Bars calmFirst = {Fmaj7, Em7, Dm7, Am};
constexpr Bars calmSecond = {Fmaj7, G, Dm7, E};
constexpr Bars finalChord = {Am, Am, Am, Am};

// --- Drum kits: one character, one cell ----------------------------------------

constexpr std::uint8_t middleC = 49; // C-4: drums sound at their sampled pitch there

Cell hit(std::uint8_t instrument, int volume, std::uint8_t effect = 0, std::uint8_t parameter = 0,
         std::uint8_t note = middleC)
{
    return Cell{note, instrument, std::uint8_t(0x10 + volume), effect, parameter};
}
Cell effectOnly(std::uint8_t effect, std::uint8_t parameter)
{
    return Cell{0, 0, 0, effect, parameter};
}

constexpr std::uint8_t effectSampleOffset = 0x09;
constexpr std::uint8_t effectExtended = 0x0E;
constexpr std::uint8_t effectMultiRetrig = 0x1B;

const StepKit kickKit = {
    {'X', hit(kickInstrument, 64)}, // accent: the pictures react to these
    {'x', hit(kickInstrument, 46)},
    {'o', hit(kickInstrument, 24)}, // ghost
};

const StepKit snareKit = {
    {'S', hit(snareInstrument, 60)},
    {'s', hit(snareInstrument, 48)},
    {'g', hit(snareInstrument, 26, effectSampleOffset, 0x03)}, // ghost: starts past the crack (46 ms in)
    // Rolls: R strikes and retriggers on tick 3 two volume steps louder; the
    // continuations retrigger every 3, 2 or 1 ticks, each time two steps up.
    {'R', hit(snareInstrument, 14, effectMultiRetrig, 0xA3)},
    {'r', effectOnly(effectMultiRetrig, 0xA3)},
    {'f', effectOnly(effectMultiRetrig, 0xA2)},
    {'F', effectOnly(effectMultiRetrig, 0xA1)},
    {'-', effectOnly(effectExtended, 0xC2)}, // a roll's last step: stops short so the downbeat lands in the clear
};

const StepKit cymbalKit = {
    {'h', hit(hatInstrument, 28)},                        // soft: the envelope closes it
    {'k', hit(hatInstrument, 44, effectExtended, 0xC2)},  // tight: cut after two ticks
    {'o', hit(hatInstrument, 40)},                        // open: rings until the next hit
    {'O', hit(hatInstrument, 52)},
    {'c', hit(crashInstrument, 36)},
    {'C', hit(crashInstrument, 60)},
    {'-', effectOnly(effectExtended, 0xC1)}, // choke: whatever rings stops on the row's first tick
};

// --- Writing a pattern -------------------------------------------------------

class Score {
public:
    static constexpr int accentVolume = 52;

    explicit Score(std::string& error) : error(error) {}

    bool ok() const { return error.empty(); }
    Pattern take() { return pattern; }

    void kick(std::string_view steps) { writeDrumSteps(kickChannel, kickKit, steps); }
    void snare(std::string_view steps) { writeDrumSteps(snareChannel, snareKit, steps); }
    void cymbals(std::string_view steps) { writeDrumSteps(cymbalChannel, cymbalKit, steps); }

    void lead(int volume, std::string_view text) { track({leadChannel, leadInstrument, volume}, text); }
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

    // Both pad channels strike each bar's chord where the voiced notes change
    // (a held chord sustains rather than swelling in again), the low one far
    // left and the high one far right (effect 8).
    void pads(const Bars& bars, int volume, Voicing voicing = rootAndThird)
    {
        const auto low = [voicing](const Chord& c) { return c.pad[std::size_t(voicing.low)]; };
        const auto high = [voicing](const Chord& c) { return c.pad[std::size_t(voicing.high)]; };
        for (std::size_t bar = 0; bar < bars.size(); ++bar) {
            if (bar > 0 && low(bars[bar]) == low(bars[bar - 1]) && high(bars[bar]) == high(bars[bar - 1]))
                continue;
            padNote(int(bar) * 16, bars[bar], volume, voicing);
        }
    }
    void padNote(int row, const Chord& chord, int volume, Voicing voicing = rootAndThird)
    {
        const std::string v = "v" + std::to_string(volume);
        const std::string_view low = chord.pad[std::size_t(voicing.low)];
        const std::string_view high = chord.pad[std::size_t(voicing.high)];
        track({padLowChannel, padInstrument, volume}, std::string(low) + v + "~820", row);
        track({padHighChannel, padInstrument, volume}, std::string(high) + v + "~8E0", row);
    }
    // Both pads stop on the first tick after `row` starts (the player ramps
    // them out; a cut on tick 0 does nothing).
    void padCut(int row)
    {
        track({padLowChannel, padInstrument, 0}, "~EC1", row);
        track({padHighChannel, padInstrument, 0}, "~EC1", row);
    }
    // Volume column on every other row of both pad channels, moving from one
    // volume to another (about one step per two rows reads as a smooth swell).
    void padSwell(int fromRow, int toRow, int fromVolume, int toVolume)
    {
        for (int row = fromRow; row <= toRow; row += 2) {
            const int v = fromVolume + (toVolume - fromVolume) * (row - fromRow) / (toRow - fromRow);
            pattern.at(row, padLowChannel).volume = std::uint8_t(0x10 + v);
            pattern.at(row, padHighChannel).volume = std::uint8_t(0x10 + v);
        }
    }
    // Fine volume down by one on every row of the pads: a fade of one step per row.
    void padFade(int fromRow, int toRow)
    {
        for (int row = fromRow; row <= toRow; ++row) {
            pattern.at(row, padLowChannel).volume = 0x81;
            pattern.at(row, padHighChannel).volume = 0x81;
        }
    }

    // The pluck walks the bar's chord tones in `order` (digits 0..3, one per
    // step of `stepRows` rows; '.' rests and lets the last note ring out),
    // panning each note alternately far left and far right.
    void arpeggio(const Bars& bars, std::string_view order, int fromRow, int toRow, int stepRows, int fromVolume,
                  int toVolume)
    {
        int step = 0, struck = 0;
        for (int row = fromRow; row <= toRow; row += stepRows, ++step) {
            const Chord& chord = bars[std::size_t(row / 16)];
            const char digit = order[std::size_t(step) % order.size()];
            if (digit == '.')
                continue;
            const int volume =
                toRow == fromRow ? fromVolume : fromVolume + (toVolume - fromVolume) * (row - fromRow) / (toRow - fromRow);
            const std::string token = std::string(chord.tones[std::size_t(digit - '0')]) + "v" +
                                      std::to_string(volume) + (struck++ % 2 == 0 ? "~828" : "~8D8");
            track({arpChannel, pluckInstrument, volume}, token, row);
        }
    }

private:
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
};

// Arpeggio orders (chord-tone indices, one digit per step, '.' a rest).
constexpr std::string_view upDown = "0123210123210123";
constexpr std::string_view leaping = "0213021302130231";
constexpr std::string_view rising = "0123";
constexpr std::string_view gallop = "0.120.231.230.31";    // the groove: an eighth and two sixteenths a beat
constexpr std::string_view pedalTop = "3031323130313231";  // the theme's call: the top tone against the rest
constexpr std::string_view fallingFours = "3210321032103210"; // the theme's answer

// The groove's bass: rolling sixteenths, accents on the rows the pictures
// react to in orders 4 to 9 (0, 6, 16, 32, 38, 48, 62).
constexpr std::string_view grooveBass = "R! . O R . . R! . O . R O . . O . |"
                                        "R! . O R . . R  . O . R O . . O . |"
                                        "R! . O R . . R! . O . R O . . O . |"
                                        "R! . O R . . R  . O . R O . . O! .";
constexpr std::string_view grooveKick = "X.....X.........|X.........o.....|X.....X.........|X.............X.";
constexpr std::string_view grooveSnare = "....s.......s...|....s.......s...|....s.......s...|....s.......s.S.";
constexpr std::string_view grooveSnareRoll = "....s.......s...|....s.......s...|....s.......s...|....s...RrffFFS.";
constexpr std::string_view grooveHats = "h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh";

// The theme's bass pumps in eighths between root and octave, with its own
// turn at the end of the answer.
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
Pattern introSwell(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 6);
    s.padSwell(0, 62, 6, 40);
    s.arpeggio(mainProgression, rising, 32, 62, 2, 6, 20);
    s.bass(mainProgression, 20, ". | . | Rv16 | Rv24");
    s.cymbals("................|................|................|..h...h...h.h.hh");
    return s.take();
}

// Order 1: the build, and the light bulb: stabs on rows 48, 60 and 62. After
// the first stab the bar empties (pads, bass and crash stop short) so that
// the beat of order 2 drops into room.
Pattern introBuild(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 40);
    s.padNote(48, G, 44);
    s.padCut(52);
    s.arpeggio(mainProgression, upDown, 0, 47, 1, 16, 34);
    s.arpTrack(40, "| | | B-4 . . . . . . . . . . . G-4 . B-4 .");
    s.bass(mainProgression, 30, "R | R | R | R! . . ~EC1 . . . . . . . . R . O .");
    s.lead(38, "| | | D-5 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 == . . . B-4~EC3 . D-5~EC4 .");
    s.kick("................|................|................|X...........X.X.");
    s.snare("................|................|........RrfffFFF|S...........S.S.");
    s.cymbals("..h...h...h...h.|..h...h...h...h.|..o...o...o...o.|C...-...........");
    return s.take();
}

// Order 2: the beat enters. Accents: 0, 6, 10, 12, 16, 32, 38, 42, 44, 48.
Pattern beatEntry(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 32);
    s.arpeggio(mainProgression, upDown, 0, 63, 1, 24, 24);
    s.bass(mainProgression, 32,
           "R! . . O . . R! . . O R! . O! . R . |"
           "R! . . O . . R  . O . . R . . O . |"
           "R! . . O . . R! . . O R! . O! . R . |"
           "R! . . O . . R  . O . . R . . O .");
    s.kick("X.....X...X.....|X.........o.....|X.....X...X.....|X.........o.....");
    s.snare("............S...|............s...|............S...|............s...");
    s.cymbals("C...............|h.o.h.o.h.o.h.o.|h.o.h.o.h.o.h.o.|h.o.h.o.h.o.h.oh");
    return s.take();
}

// Order 3: accents 0, 6, 12, 30, 32, 38, 46, 48, 58, 60; a roll into the groove.
Pattern beatAnswer(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 32);
    s.arpeggio(mainProgression, upDown, 0, 63, 1, 24, 24);
    s.bass(mainProgression, 32,
           "R! . . O . . R! . . O . . R! . O . |"
           "R  . . O . . R  . O . . R . . O! . |"
           "R! . . O . . R! . . O . . R . O! . |"
           "R! . . O . . R  . . O O! . R! . R O");
    s.kick("X.....X.........|......o.........|X.....X.........|X...........X...");
    s.snare("............S...|..............S.|..............S.|..........S.SfF-");
    s.cymbals("h.o.h.o.h.o.h.o.|h.o.h.o.h.o.h.o.|h.o.h.o.h.o.h.o.|h.o.h.o.h.......");
    return s.take();
}

// Orders 4 and 5: the groove; the lead states the tune.
Pattern grooveTune(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 26, thirdAndFifth);
    s.arpeggio(mainProgression, gallop, 0, 63, 1, 20, 20);
    s.bass(mainProgression, 32, grooveBass);
    s.lead(32, "E-5 . . . . . D-5 . . . C-5 . D-5 . . . |"
               "C-5 . . . . . A-4 . . . . . ==  . . . |"
               "E-5 . . . . . G-5 . . . E-5 . D-5 . . . |"
               "D-5 . . . . . B-4 . . . ==  . . . E-5 .");
    s.kick(grooveKick);
    s.snare(grooveSnare);
    s.cymbals("c.......h.O.h.Oh|h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh");
    return s.take();
}

Pattern grooveAnswer(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 26, thirdAndFifth);
    s.arpeggio(mainProgression, gallop, 0, 63, 1, 20, 20);
    s.bass(mainProgression, 32, grooveBass);
    s.lead(32, "A-5 . . . . . G-5 . . . E-5 . G-5 . . . |"
               "A-5 . . . . . C-6 . . . A-5 . F-5 . . . |"
               "G-5 . . . . . E-5 . . . D-5 . C-5 . . . |"
               "B-4 . . . . . D-5 . . . ==  . . . E-5 .");
    s.kick(grooveKick);
    s.snare(grooveSnareRoll);
    s.cymbals(grooveHats);
    return s.take();
}

// Orders 6 to 9 (patterns played twice): the main theme, with its own
// arpeggio figures, bass and fills; the crash on row 0 is the one at order 8
// where the picture turns negative.
Pattern themeCall(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 28, thirdAndColour);
    s.arpeggio(mainProgression, pedalTop, 0, 63, 1, 20, 20);
    s.bass(mainProgression, 32, themeBassCall);
    s.lead(34, "A-5 . . . E-5 . A-5 . . . B-5 . C-6 . . . |"
               "C-6 . . . . . B-5 . A-5 . . . G-5 . A-5 . |"
               "G-5 . . . . . E-5 . . . G-5 . C-6 . . . |"
               "B-5 . . . . . A-5 . G-5 . . . D-5 . E-5 .");
    s.kick(grooveKick);
    s.snare("....s.......s...|....s.......s..g|....s.......s...|....s..g.s.ss.S.");
    s.cymbals("C...............|h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh|h.O.h.O.hhOhh.O.");
    return s.take();
}

Pattern themeAnswer(std::string& error)
{
    Score s(error);
    s.pads(mainProgression, 28);
    s.arpeggio(mainProgression, fallingFours, 0, 63, 1, 20, 20);
    s.bass(mainProgression, 32, themeBassAnswer);
    s.lead(34, "A-5 . . . . . C-6 . . . B-5 . A-5 . . . |"
               "A-5 . . . . . G-5 . F-5 . . . E-5 . . . |"
               "E-5 . . . . . G-5 . . . E-5 . D-5 . . . |"
               "D-5 . . . . . B-4 . D-5 . . . ==  . E-5 .");
    s.kick(grooveKick);
    s.snare("....s.......s...|....s.......s...|....s.......s..g|s..s..s.RfFF..S.");
    s.cymbals("h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh|h.O.h.O.h.O.h.Oh|h.h.h.h.k.k.k.O.");
    return s.take();
}

// Orders 10 and 11: the title, half time, big accents on rows 0 and 32.
constexpr std::string_view titleBass = "R! . . . . . . . O . . . R . . . |"
                                       "R  . . O . . R . O . . . R . O . |"
                                       "R! . . . . . . . O . . . R . . . |"
                                       "R  . . O . . R . O . . . R . O .";
constexpr std::string_view titleKick = "X.........o.....|..........o.....|X.........o.....|..........o...o.";
constexpr std::string_view titleSnare = "................|S.....g.........|................|S.....g.........";
constexpr std::string_view titleCymbals = "C...............|h.o.h.o.h.o.h.o.|C...............|h.o.h.o.h.o.h.o.";

Pattern titleRise(std::string& error)
{
    Score s(error);
    s.pads(titleFirst, 34);
    s.arpeggio(titleFirst, leaping, 0, 63, 1, 22, 22);
    s.bass(titleFirst, 32, titleBass);
    s.lead(34, "A-5 . . . . . . . . . . . . . . . |"
               "C-6 . . . . . . . . . . . A-5 . . . |"
               "B-5 . . . . . . . . . . . . . . . |"
               "D-6 . . . . . . . . . . . B-5 . . .");
    s.kick(titleKick);
    s.snare(titleSnare);
    s.cymbals(titleCymbals);
    return s.take();
}

Pattern titleFall(std::string& error)
{
    Score s(error);
    s.pads(titleSecond, 34);
    s.arpeggio(titleSecond, leaping, 0, 63, 1, 22, 22);
    s.bass(titleSecond, 32, titleBass);
    s.lead(34, "G-5 . . . . . . . . . . . . . . . |"
               "B-5 . . . . . . . . . . . G-5 . . . |"
               "C-6 . . . . . . . . . . . . . . . |"
               "E-6 . . . . . . . D-6 . . . C-6 . . .");
    s.kick(titleKick);
    s.snare(titleSnare);
    s.cymbals(titleCymbals);
    return s.take();
}

// Orders 12 and 13: the variation, four to the floor with an off-beat bass;
// a roll into the crash of order 13, row 0 (the second negative flash).
constexpr std::string_view offbeatBass = ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5 |"
                                         ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5 |"
                                         ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5 |"
                                         ". . R ~EC5 . . R ~EC5 . . R ~EC5 . . O ~EC5";
constexpr std::string_view floorKick = "X...x...x...x...|x...x...x...x...|X...x...x...x...|x...x...x...x...";

Pattern lensDrift(std::string& error)
{
    Score s(error);
    s.pads(lensFirst, 28);
    s.arpeggio(lensFirst, leaping, 0, 63, 1, 22, 22);
    s.bass(lensFirst, 36, offbeatBass);
    s.lead(32, "F-5 . . . . . E-5 . . . D-5 . A-4 . . . |"
               "C-5 . . . . . A-4 . . . C-5 . F-5 . . . |"
               "E-5 . . . . . G-5 . . . E-5 . C-5 . . . |"
               "B-4 . . . . . G#4 . . . B-4 . E-5 . . .");
    s.kick(floorKick);
    s.snare("....s.......s...|....s.......s...|....s.......s...|RrrrffffffffFFF-");
    s.cymbals("..O...O...O...O.|..O...O...O...O.|..O...O...O...O.|..O...O...O...O.");
    return s.take();
}

Pattern lensFlash(std::string& error)
{
    Score s(error);
    s.pads(lensSecond, 28);
    s.arpeggio(lensSecond, leaping, 0, 63, 1, 22, 22);
    s.bass(lensSecond, 36, offbeatBass);
    s.lead(32, "A-5 . . . . . . . F-5 . . . D-5 . . . |"
               "C-6 . . . . . . . A-5 . . . . . . . |"
               "B-5 . . . . . D-6 . . . B-5 . G-5 . . . |"
               "G#5 . . . . . . . B-5 . . . ==  . . .");
    s.kick(floorKick);
    s.snare("....S.......S...|....S.......S...|....S.......S...|....S.......S.s.");
    s.cymbals("C.......h.O...O.|..O...O...O...O.|..O...O...O...O.|..O...O...O...O.");
    return s.take();
}

// Orders 14 and 15: the greetings, calmer: no snare, a soft pulse.
constexpr std::string_view calmBass = "R . . . . . . . . . . . O . . . |"
                                      "R . . . . . . . . . . . O . . . |"
                                      "R . . . . . . . . . . . O . . . |"
                                      "R . . . . . . . . . . . O . . .";
constexpr std::string_view calmKick = "o...............|o...............|o...............|o...............";
constexpr std::string_view calmSnare = "................|............g...|................|............g...";
constexpr std::string_view calmCymbals = "..h...h...h...h.|..h...h...h...h.|..h...h...h...h.|..h...h...h...h.";

Pattern calmGreeting(std::string& error)
{
    Score s(error);
    s.pads(calmFirst, 34, thirdAndColour);
    s.arpeggio(calmFirst, upDown, 0, 62, 2, 22, 22);
    s.bass(calmFirst, 28, calmBass);
    s.lead(26, "E-5 . . . . . . . . . . . C-5 . . . |"
               "D-5 . . . . . . . . . . . B-4 . . . |"
               "C-5 . . . . . . . D-5 . . . F-5 . . . |"
               "E-5 . . . . . . . . . . . ==  . . .");
    s.kick(calmKick);
    s.snare(calmSnare);
    s.cymbals(calmCymbals);
    return s.take();
}

Pattern calmFarewell(std::string& error)
{
    Score s(error);
    s.pads(calmSecond, 34, thirdAndColour);
    s.arpeggio(calmSecond, upDown, 0, 62, 2, 22, 22);
    s.bass(calmSecond, 28, calmBass);
    s.lead(26, "A-4 . . . . . . . C-5 . . . E-5 . . . |"
               "D-5 . . . . . . . B-4 . . . G-5 . . . |"
               "F-5 . . . . . . . . . . . E-5 . D-5 . |"
               "E-5 . . . . . . . B-4 . . . G#4 . . .");
    s.kick(calmKick);
    s.snare(calmSnare);
    s.cymbals(calmCymbals);
    return s.take();
}

// Order 16: the closing chord on row 0, ringing out; silent by row 48.
Pattern closingChord(std::string& error)
{
    Score s(error);
    s.pads(finalChord, 44);
    s.padFade(1, 44);
    s.arpTrack(44, "A-4");
    s.bass(finalChord, 52, "R! | ==");
    s.lead(34, "A-5 . . . . . . . ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 |"
               "~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 ~A01 == . . . . . . .");
    s.kick("X");
    s.snare("S");
    s.cymbals("C");
    return s.take();
}

} // namespace

std::vector<std::uint8_t> songOrders()
{
    return {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11, 12, 13, 14};
}

bool composePatterns(std::vector<Pattern>& patterns, std::string& error)
{
    using Compose = Pattern (*)(std::string&);
    // Pattern number = position in this table.
    constexpr std::array<Compose, 15> sections = {
        introSwell,   // 0  order 0
        introBuild,   // 1  order 1
        beatEntry,    // 2  order 2
        beatAnswer,   // 3  order 3
        grooveTune,   // 4  order 4
        grooveAnswer, // 5  order 5
        themeCall,    // 6  orders 6 and 8
        themeAnswer,  // 7  orders 7 and 9
        titleRise,    // 8  order 10
        titleFall,    // 9  order 11
        lensDrift,    // 10 order 12
        lensFlash,    // 11 order 13
        calmGreeting, // 12 order 14
        calmFarewell, // 13 order 15
        closingChord, // 14 order 16
    };
    patterns.clear();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        patterns.push_back(sections[i](error));
        if (!error.empty()) {
            error = "pattern " + std::to_string(i) + ": " + error;
            return false;
        }
    }
    return true;
}

} // namespace gensong
