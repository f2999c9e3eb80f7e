/*
 * Reads and writes the two texts that place a capture part: the short "K/N" of the command line
 * and the full label its video carries. Parsing walks a string_view with small take helpers, each
 * of which consumes a matched prefix. Every parser fills a scratch value and copies it to the
 * caller only when all checks pass. describeDifference compares two labels field by field in a
 * fixed order and names the first mismatch by the option that sets it.
 */
#include "tools/dunes/CapturePart.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dunes {

namespace {

// Leading decimal digits of text into value (at most 9 of them); the rest in text.
bool takeWhole(std::string_view& text, long& value)
{
    std::size_t n = 0;
    value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        // Nine digits at most keep the value below 10^9, which fits any long; a tenth digit
        // refuses the whole number.
        if (n == 9)
            return false;
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    text.remove_prefix(n);
    // Fails when there are no digits; in that case nothing is removed from text.
    return n > 0;
}

bool takeWord(std::string_view& text, std::string_view word)
{
    if (!text.starts_with(word))
        return false;
    text.remove_prefix(word.size());
    return true;
}

} // namespace

bool parsePart(std::string_view text, CapturePart& part)
{
    CapturePart read;
    // Digits only, so a sign, a space or trailing text refuses it: "3/4" reads as index 3 of 4,
    // while "3/4 " fails.
    if (!takeWhole(text, read.index) || !takeWord(text, "/") || !takeWhole(text, read.count) || !text.empty())
        return false;
    if (read.count < 1 || read.count > maxPartCount || read.index >= read.count)
        return false;
    part = read;
    return true;
}

FrameSpan partFrames(FrameSpan whole, CapturePart part)
{
    const long frames = whole.end - whole.first;
    // Each boundary is first + K * F / N, so neighbouring parts share it and no frame is lost or
    // doubled. For example, 10 frames in 3 parts give 0-3, 3-6 and 6-10, and the last part always
    // ends at end.
    return {whole.first + part.index * frames / part.count, whole.first + (part.index + 1) * frames / part.count};
}

namespace {

// A word of the label's settings: letters, digits and the few marks a
// preset, codec or version holds.
bool takeToken(std::string_view& text, std::string& token)
{
    std::size_t n = 0;
    // A token ends at the next comma or space, the separators the label uses.
    while (n < text.size() && text[n] != ',' && text[n] != ' ')
        ++n;
    token = std::string(text.substr(0, n));
    text.remove_prefix(n);
    return n > 0;
}

bool takeNumber(std::string_view& text, int& value, bool maySayNone = false)
{
    // Only crf passes maySayNone, for the -1 written for an encoder without one.
    if (maySayNone && takeWord(text, "-1")) {
        value = -1;
        return true;
    }
    long read = 0;
    if (!takeWhole(text, read))
        return false;
    value = int(read);
    return true;
}

std::string rateText(double fps)
{
    char rate[40];
    // %.17g writes enough significant digits that strtod reads back the very same double.
    std::snprintf(rate, sizeof rate, "%.17g", fps);
    return rate;
}

} // namespace

std::string labelText(const PartLabel& label)
{
    return "dunes capture part " + std::to_string(label.part.index) + "/" + std::to_string(label.part.count) +
           " of frames " + std::to_string(label.whole.first) + "-" + std::to_string(label.whole.end) + " at " +
           rateText(label.fps) + " fps, " + std::to_string(label.width) + "x" + std::to_string(label.height) +
           ", ssaa " + std::to_string(label.ssaa) + ", msaa " + std::to_string(label.msaa) + ", codec " + label.codec +
           ", preset " + label.preset + ", crf " + std::to_string(label.crf) + ", version " + label.version +
           (label.checksum.empty() ? std::string() : ", checksum " + label.checksum);
}

bool readLabel(std::string_view text, PartLabel& label)
{
    PartLabel read;
    if (!takeWord(text, "dunes capture part ") || !takeWhole(text, read.part.index) || !takeWord(text, "/") ||
        !takeWhole(text, read.part.count) || !takeWord(text, " of frames ") || !takeWhole(text, read.whole.first) ||
        !takeWord(text, "-") || !takeWhole(text, read.whole.end) || !takeWord(text, " at "))
        return false;
    // The rate is cut out as text up to " fps, " and converted only after the rest has parsed; the
    // 6 skips that separator.
    const std::size_t fps = text.find(" fps, ");
    if (fps == std::string_view::npos)
        return false;
    const std::string rate(text.substr(0, fps));
    text.remove_prefix(fps + 6);
    long width = 0, height = 0;
    if (!takeWhole(text, width) || !takeWord(text, "x") || !takeWhole(text, height) || width < 1 || height < 1)
        return false;
    if (!takeWord(text, ", ssaa ") || !takeNumber(text, read.ssaa) || !takeWord(text, ", msaa ") ||
        !takeNumber(text, read.msaa) || !takeWord(text, ", codec ") || !takeToken(text, read.codec) ||
        !takeWord(text, ", preset ") || !takeToken(text, read.preset) || !takeWord(text, ", crf ") ||
        !takeNumber(text, read.crf, true) || !takeWord(text, ", version ") || !takeToken(text, read.version))
        return false;
    // The checksum is optional, but once its words appear a token must follow.
    if (takeWord(text, ", checksum ") && !takeToken(text, read.checksum))
        return false;
    if (!text.empty())
        return false;
    read.width = int(width);
    read.height = int(height);
    char* end = nullptr;
    read.fps = std::strtod(rate.c_str(), &end);
    // strtod must consume the whole rate and give a positive finite number, so "30x" or "nan" is
    // refused.
    if (rate.empty() || end != rate.c_str() + rate.size() || !std::isfinite(read.fps) || read.fps <= 0.0)
        return false;
    if (read.part.count < 1 || read.part.index >= read.part.count || read.whole.end <= read.whole.first)
        return false;
    label = read;
    return true;
}

namespace {

// The rate as a user would write it, unless that hides a difference.
std::string shownRate(double fps, double other)
{
    char rate[40];
    // %g shows six significant digits, which reads well but can make two different rates look
    // alike: 30 and 30.0000001 both print "30", so in that case the exact form is shown.
    std::snprintf(rate, sizeof rate, "%g", fps);
    char otherRate[40];
    std::snprintf(otherRate, sizeof otherRate, "%g", other);
    return fps != other && std::strcmp(rate, otherRate) == 0 ? rateText(fps) : rate;
}

// What OUT made a part with that encoder.
std::string outputOf(const std::string& codec)
{
    // An unknown codec is shown under its own name.
    return codec == "libx264" ? "a .mp4" : codec == "ffv1" ? "a .mkv" : codec == "png" ? "a folder" : codec;
}

} // namespace

std::string describeDifference(const PartLabel& a, const PartLabel& b)
{
    const auto differs = [](const std::string& what, const std::string& mine, const std::string& theirs) {
        return mine == theirs ? std::string() : what + mine + ", not " + theirs;
    };
    const auto frames = [](const FrameSpan& span) {
        return std::to_string(span.first) + "-" + std::to_string(span.end);
    };
    const auto size = [](const PartLabel& label) {
        return std::to_string(label.width) + "x" + std::to_string(label.height);
    };
    // A different part count is reported first and alone, before any other field is compared.
    if (a.part.count != b.part.count)
        return "--part K/" + std::to_string(a.part.count) + ", not K/" + std::to_string(b.part.count);
    // The rate before the frames: at another rate the frames differ too, and the rate
    // is the cause.
    const std::string differences[] = {
        differs("--fps ", shownRate(a.fps, b.fps), shownRate(b.fps, a.fps)),
        differs("--from/--to: frames ", frames(a.whole), frames(b.whole)),
        differs("--size ", size(a), size(b)),
        differs("--ssaa ", std::to_string(a.ssaa), std::to_string(b.ssaa)),
        // No option sets it: the renderer of the machine that drew the part.
        differs("multisampling (the renderer's own) ", std::to_string(a.msaa), std::to_string(b.msaa)),
        differs("-o ", outputOf(a.codec), outputOf(b.codec)),
        differs("--preset ", a.preset, b.preset),
        differs("--crf ", std::to_string(a.crf), std::to_string(b.crf)),
        differs("made by dunes ", a.version, b.version),
    };
    // The first non-empty entry, in the order listed, is returned. Part index and checksum are
    // never compared, so two parts of one capture match.
    for (const std::string& difference : differences)
        if (!difference.empty())
            return difference;
    return {};
}

} // namespace dunes
