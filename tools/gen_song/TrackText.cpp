/*
 * Turns the track notation into pattern cells: splitTrack places each blank-separated token on a
 * row, jumping to the next multiple of 16 at each '|', and writeTrack reads each token with
 * parseToken and stores the non-empty cells on the voice's channel. writeSteps is the simpler drum
 * path, one kit character per row from row 0. noteFromName and nameOfNote convert between names
 * such as A-4 and note numbers 1 to 96.
 */
#include "TrackText.h"

#include <cctype>

namespace gensong {
namespace {

// Two characters per semitone, C- at offset 0 to B- at 22, indexed by semitone × 2.
constexpr std::string_view noteLetters = "C-C#D-D#E-F-F#G-G#A-A#B-";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Tracker effect letters: digits and A..Z continue the hex numbering (R = 0x1B).
int effectNumber(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

// Reads digits from i onward and leaves i after them; false when none is there, which also rejects
// a sign.
bool parseDecimal(std::string_view text, std::size_t& i, int& value)
{
    const std::size_t start = i;
    value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        value = value * 10 + (text[i++] - '0');
    return i > start;
}

bool parseToken(std::string_view token, const TrackVoice& voice, Cell& cell)
{
    std::size_t i = 0;
    if (token == ".")
        return true;
    // A key-off carries no instrument or volume; a token without a note (v20, ~A01) sets only the
    // columns that follow.
    if (token.substr(0, 2) == "==") {
        cell.note = keyOffNote;
        i = 2;
    } else if (token.size() >= 3 && std::isupper(static_cast<unsigned char>(token[0]))) {
        cell.note = noteFromName(token.substr(0, 3));
        if (cell.note == 0)
            return false;
        cell.instrument = voice.instrument;
        cell.volume = std::uint8_t(0x10 + voice.defaultVolume);
        i = 3;
    }
    while (i < token.size()) {
        const char kind = token[i++];
        int value = 0;
        if (kind == 'v' || kind == 'u' || kind == 'd') {
            if (!parseDecimal(token, i, value))
                return false;
            // Volume column bytes: 0x10 + 0..64 sets the volume, 0x80 + n slides finely down, 0x90
            // + n up; a later part overrides an earlier one.
            if (kind == 'v' && value <= 64)
                cell.volume = std::uint8_t(0x10 + value);
            else if (kind == 'u' && value >= 1 && value <= 15)
                cell.volume = std::uint8_t(0x90 + value);
            else if (kind == 'd' && value >= 1 && value <= 15)
                cell.volume = std::uint8_t(0x80 + value);
            else
                return false;
        } else if (kind == '~') {
            if (i + 3 > token.size())
                return false;
            const int effect = effectNumber(token[i]);
            const int high = hexDigit(token[i + 1]);
            const int low = hexDigit(token[i + 2]);
            if (effect < 0 || high < 0 || low < 0)
                return false;
            cell.effect = std::uint8_t(effect);
            // Example: ~EC3 gives effect 0x0E and parameter 0xC3.
            cell.parameter = std::uint8_t(high * 16 + low);
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::uint8_t noteFromName(std::string_view name)
{
    if (name.size() != 3 || name[2] < '0' || name[2] > '7')
        return 0;
    for (std::size_t semitone = 0; semitone < 12; ++semitone)
        if (noteLetters.substr(semitone * 2, 2) == name.substr(0, 2))
            return std::uint8_t((name[2] - '0') * 12 + int(semitone) + 1);
    return 0;
}

std::string nameOfNote(std::uint8_t note)
{
    if (note == keyOffNote)
        return "==";
    if (note == 0 || note > 96)
        return "";
    const int n = note - 1;
    std::string name(noteLetters.substr(std::size_t(n % 12) * 2, 2));
    name += char('0' + n / 12);
    return name;
}

bool splitTrack(std::string_view text, int firstRow, std::vector<RowToken>& tokens, std::string& error)
{
    constexpr int barRows = 16;
    tokens.clear();
    int row = firstRow;
    // Starts inside the bar holding firstRow: firstRow 20 gives barStart 16, and the next '|'
    // moves on to row 32.
    int barStart = firstRow - firstRow % barRows;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '|') {
            // Exactly 16 tokens leave row at barStart + 16 and pass; a 17th fails.
            if (row > barStart + barRows) {
                error = "bar from row " + std::to_string(barStart) + " is longer than 16 rows";
                return false;
            }
            barStart += barRows;
            row = barStart;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t' && text[end] != '|')
            ++end;
        if (row >= rowsPerPattern) {
            error = "'" + std::string(text.substr(i, end - i)) + "' falls past row 63";
            return false;
        }
        // The token views point into text, which must outlive tokens.
        tokens.push_back({row, text.substr(i, end - i)});
        ++row;
        i = end;
    }
    return true;
}

bool writeTrack(Pattern& pattern, const TrackVoice& voice, std::string_view text, std::string& error, int firstRow)
{
    std::vector<RowToken> tokens;
    if (!splitTrack(text, firstRow, tokens, error))
        return false;
    for (const RowToken& t : tokens) {
        Cell cell;
        if (!parseToken(t.token, voice, cell)) {
            error = "row " + std::to_string(t.row) + ": '" + std::string(t.token) + "'";
            return false;
        }
        // An empty token leaves what is already on that row, so several tracks may share a
        // channel; on an error, the rows before the bad token are already written.
        if (!(cell == Cell{}))
            pattern.at(t.row, voice.channel) = cell;
    }
    return true;
}

bool writeSteps(Pattern& pattern, int channel, const StepKit& kit, std::string_view steps, std::string& error)
{
    int row = 0;
    for (char c : steps) {
        // Only space, '|' and newline are skipped; a '.' still uses up a row.
        if (c == ' ' || c == '|' || c == '\n')
            continue;
        if (row >= rowsPerPattern) {
            error = "more than 64 steps";
            return false;
        }
        if (c != '.') {
            const StepHit* hit = nullptr;
            // When a symbol appears twice in the kit, the later entry wins.
            for (const StepHit& h : kit)
                if (h.symbol == c)
                    hit = &h;
            if (!hit) {
                error = std::string("step '") + c + "' is not in the kit";
                return false;
            }
            pattern.at(row, channel) = hit->cell;
        }
        ++row;
    }
    return true;
}

} // namespace gensong
