// The score notation of tools/gen_song: what each token writes, where bar
// lines put the following rows, and which texts are refused.

#include "TrackText.h"

#include <gtest/gtest.h>

#include <array>

using gensong::Cell;
using gensong::Pattern;

namespace {

// Every case below expects writes to land in channel 6 with instrument 6, and a note with no
// volume of its own takes 40, stored in the volume column as 0x10 + 40.
constexpr gensong::TrackVoice leadVoice{6, 6, 40};

TEST(TrackText, TokensBecomeCells)
{
    struct Case {
        const char* token;
        Cell cell;
    };
    // Notes count up from C-0 as 1, so A-4 is 58 and B-7 is 96; a v suffix replaces the voice's
    // volume, a tilde adds an effect and its parameter, and "==" is the key-off 97 with no
    // instrument or volume.
    const std::array<Case, 9> cases = {{
        {"A-4", {58, 6, 0x10 + 40, 0, 0}},
        {"C-0", {1, 6, 0x10 + 40, 0, 0}},
        {"B-7", {96, 6, 0x10 + 40, 0, 0}},
        {"C#5v12", {62, 6, 0x10 + 12, 0, 0}},
        {"G-3~8B0", {44, 6, 0x10 + 40, 0x08, 0xB0}},
        {"D-5v64~EC3", {63, 6, 0x10 + 64, 0x0E, 0xC3}},
        {"==", {97, 0, 0, 0, 0}},
        {"d2", {0, 0, 0x82, 0, 0}},
        {"~RA2", {0, 0, 0, 0x1B, 0xA2}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        Pattern p = gensong::blankPattern();
        std::string error;
        ASSERT_TRUE(gensong::writeTrack(p, leadVoice, c.token, error)) << error;
        EXPECT_EQ(p.at(0, 6), c.cell);
        EXPECT_EQ(p.at(0, 5), Cell{}); // other channels untouched
    }
}

TEST(TrackText, BarLinesMoveToTheNextBarAndEmptyRowsKeepWhatIsThere)
{
    Pattern p = gensong::blankPattern();
    p.at(1, 6) = Cell{1, 1, 0, 0, 0};
    std::string error;
    // Traced: rows 0 and 1 are skipped and C-5 (61) lands on row 2; the first bar line jumps to
    // row 16 and the second to row 32 for E-5 (65); the dots fill rows 33 to 46, so G-5 (68) takes
    // row 47, the last of its bar.
    ASSERT_TRUE(gensong::writeTrack(p, leadVoice, ". . C-5 | | E-5 . . . . . . . . . . . . . . G-5 | A-5", error))
        << error;
    // A dot writes nothing, so the cell placed on row 1 beforehand survives.
    EXPECT_EQ(p.at(1, 6), (Cell{1, 1, 0, 0, 0}));
    EXPECT_EQ(p.at(2, 6).note, 61);
    EXPECT_EQ(p.at(32, 6).note, 65);
    EXPECT_EQ(p.at(47, 6).note, 68); // a full bar: the bar line adds nothing
    EXPECT_EQ(p.at(48, 6).note, 70);

    // The trailing 16 is the row the text starts from; B-4 (60) overwrites the E-5 written on row
    // 32 above.
    ASSERT_TRUE(gensong::writeTrack(p, leadVoice, "| B-4", error, 16)) << error;
    EXPECT_EQ(p.at(32, 6).note, 60); // starting mid-pattern, the first bar line leads to row 32
}

TEST(TrackText, UnreadableTextIsRefused)
{
    // Each text breaks one rule: a letter that names no note, an octave past 7, a volume over 64,
    // an unknown token, a bad effect, a lower-case name, trailing characters, a bar too long, and
    // bar lines that run past the pattern's 64 rows.
    for (const char* text : {"H-4", "A-8", "A-4v65", "u16", "~8G0", "~8", "a-4", "A-4x",
                             ". . . . . . . . . . . . . . . . . |", // seventeen rows in one bar
                             "| | | | ."}) {                        // past row 63
        SCOPED_TRACE(text);
        Pattern p = gensong::blankPattern();
        std::string error;
        EXPECT_FALSE(gensong::writeTrack(p, leadVoice, text, error));
        // A refusal must always come with a reason.
        EXPECT_FALSE(error.empty());
    }
}

TEST(TrackText, StepsWriteKitCellsAndRefuseUnknownSymbols)
{
    // Steps map single symbols to whole cells, written into channel 0.
    const gensong::StepKit kit = {{'X', Cell{49, 1, 0x50, 0, 0}}, {'o', Cell{49, 1, 0x28, 0, 0}}};
    Pattern p = gensong::blankPattern();
    std::string error;
    // Unlike in track text, the bar line here takes no row: the X after it lands on row 4,
    // straight after the o on row 3.
    ASSERT_TRUE(gensong::writeSteps(p, 0, kit, "X..o|X", error)) << error;
    EXPECT_EQ(p.at(0, 0), (Cell{49, 1, 0x50, 0, 0}));
    EXPECT_EQ(p.at(1, 0), Cell{});
    EXPECT_EQ(p.at(3, 0), (Cell{49, 1, 0x28, 0, 0}));
    EXPECT_EQ(p.at(4, 0), (Cell{49, 1, 0x50, 0, 0}));
    EXPECT_FALSE(gensong::writeSteps(p, 0, kit, "X.Z", error));
    // 65 steps cannot fit in a pattern's 64 rows.
    EXPECT_FALSE(gensong::writeSteps(p, 0, kit, std::string(65, '.'), error));
}

TEST(TrackText, NoteNamesRoundTrip)
{
    // Every playable note, 1 to 96, must survive the trip to its name and back.
    for (int note = 1; note <= 96; ++note)
        EXPECT_EQ(gensong::noteFromName(gensong::nameOfNote(std::uint8_t(note))), note);
    EXPECT_EQ(gensong::nameOfNote(gensong::keyOffNote), "==");
}

} // namespace
