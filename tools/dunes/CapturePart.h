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

// What a part's video says of itself: its place, and everything that shapes
// its stream, so that only parts of one capture made by the same options
// (and the same program) join.
struct PartLabel {
    CapturePart part;
    FrameSpan whole; // the frames of the whole capture
    double fps = 0.0;
    int width = 0; // of the frames
    int height = 0;
    int ssaa = 1;        // drawn at ssaa x the size, averaged down
    int msaa = 0;        // samples per pixel
    std::string codec;   // the encoder: "libx264", "ffv1"
    std::string preset;  // x264's; "-" for an encoder without one
    int crf = -1;        // x264's quality; -1 for an encoder without one
    std::string version; // of the dunes that made it
    // Of the part's decoded frames ("sha256:HEX"), which a copy that lost
    // or changed a byte no longer gives; empty while it is being made, and
    // in a part made before parts carried one.
    std::string checksum;
};

// "dunes capture part K/N of frames FIRST-END at FPS fps, WxH, ssaa S,
// msaa M, codec C, preset P, crf Q, version V[, checksum S]"; the rate is
// written so that it reads back exactly.
std::string labelText(const PartLabel& label);
// The label back from labelText's words; false when text is not one.
bool readLabel(std::string_view text, PartLabel& label);

// Empty when a and b are parts (any two) of one stream; else the first
// thing that differs, named by the option that sets it, a's value first:
// "--ssaa 2, not 1", "--from/--to: frames 200-210, not 0-30",
// "--part K/5, not K/4". Their checksums are their own.
std::string describeDifference(const PartLabel& a, const PartLabel& b);
inline bool sameStream(const PartLabel& a, const PartLabel& b) { return describeDifference(a, b).empty(); }

} // namespace dunes
