#pragma once
// A capture split into parts that separate processes (or machines) render:
// part K of N holds frames first + floor(K * F / N) up to, not including,
// first + floor((K + 1) * F / N) of the F frames from first to end. Each
// part's video carries a label naming its place, so that joining them can
// check they are all there, each once, from the same capture.

#include <string>
#include <string_view>

namespace dunes {

struct CapturePart {
    long index = 0; // K, from 0
    long count = 1; // N
};

// The most parts a capture splits into.
constexpr long maxPartCount = 100000;

// "K/N" with 0 <= K < N <= maxPartCount, plain decimal digits. False for
// anything else.
bool parsePart(std::string_view text, CapturePart& part);

struct FrameSpan {
    long first = 0; // frame index k of the first frame
    long end = 0;   // just after the last
};

// The frames of part within whole.
FrameSpan partFrames(FrameSpan whole, CapturePart part);

// What a part's video says of itself.
struct PartLabel {
    CapturePart part;
    FrameSpan whole;   // the frames of the whole capture
    double fps = 0.0;
    int width = 0;     // of the frames
    int height = 0;
};

// Whether a and b are parts of one capture: everything but the part's
// index agrees. Every comparison of labels goes through here.
bool sameCapture(const PartLabel& a, const PartLabel& b);
// Whether a and b are the same part of one capture.
bool samePart(const PartLabel& a, const PartLabel& b);

// "dunes capture part K/N of frames FIRST-END at FPS fps, WxH"; the rate is
// written so that it reads back exactly.
std::string labelText(const PartLabel& label);
// The label back from labelText's words; false when text is not one.
bool readLabel(std::string_view text, PartLabel& label);

} // namespace dunes
