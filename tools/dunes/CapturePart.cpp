#include "dunes/CapturePart.h"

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
        if (n == 9)
            return false;
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    text.remove_prefix(n);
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
    return {whole.first + part.index * frames / part.count, whole.first + (part.index + 1) * frames / part.count};
}

bool sameCapture(const PartLabel& a, const PartLabel& b)
{
    return a.part.count == b.part.count && a.whole.first == b.whole.first && a.whole.end == b.whole.end &&
           a.fps == b.fps && a.width == b.width && a.height == b.height;
}

bool samePart(const PartLabel& a, const PartLabel& b)
{
    return sameCapture(a, b) && a.part.index == b.part.index;
}

std::string labelText(const PartLabel& label)
{
    char text[160];
    std::snprintf(text, sizeof text, "dunes capture part %ld/%ld of frames %ld-%ld at %.17g fps, %dx%d",
                  label.part.index, label.part.count, label.whole.first, label.whole.end, label.fps, label.width,
                  label.height);
    return text;
}

bool readLabel(std::string_view text, PartLabel& label)
{
    PartLabel read;
    if (!takeWord(text, "dunes capture part ") || !takeWhole(text, read.part.index) || !takeWord(text, "/") ||
        !takeWhole(text, read.part.count) || !takeWord(text, " of frames ") || !takeWhole(text, read.whole.first) ||
        !takeWord(text, "-") || !takeWhole(text, read.whole.end) || !takeWord(text, " at "))
        return false;
    const std::size_t fps = text.find(" fps, ");
    if (fps == std::string_view::npos)
        return false;
    const std::string rate(text.substr(0, fps));
    std::string_view size = text.substr(fps + 6);
    long width = 0, height = 0;
    if (!takeWhole(size, width) || !takeWord(size, "x") || !takeWhole(size, height) || !size.empty() || width < 1 ||
        height < 1)
        return false;
    read.width = int(width);
    read.height = int(height);
    char* end = nullptr;
    read.fps = std::strtod(rate.c_str(), &end);
    if (rate.empty() || end != rate.c_str() + rate.size() || !std::isfinite(read.fps) || read.fps <= 0.0)
        return false;
    if (read.part.count < 1 || read.part.index >= read.part.count || read.whole.end <= read.whole.first)
        return false;
    label = read;
    return true;
}

} // namespace dunes
