#pragma once
// The mixer's inner loops: the frames of one run of one voice, between two
// events (a loop boundary, the end of a ramp, the end of the chunk), added to
// the mix. Each frame gets exactly the single-precision operations of the
// plain loop, in the same order; the wider paths only do several frames side
// by side, so every path gives the same sums to the bit.

#include <cstdint>

namespace music {

struct MixRun {
    const std::int16_t* data; // the sample; data[i + 1] is read for every frame i
    std::int64_t position;    // 32.32, moved on past the run
    std::int64_t step;        // 32.32, negative when moving backward
    float* out;               // left, right interleaved
    std::int64_t count;       // frames
    // Values from data on that may be read (0: only each frame's own pair).
    // With room, the wide paths read a frame's neighbours in one load.
    std::int64_t readable = 0;
};

// A forward loop a steady run goes round: a position that reaches end goes
// back by length, as the loop step after a run does.
struct ForwardLoop {
    std::int64_t end;    // 32.32
    std::int64_t length; // 32.32
};

// Constant volumes: out += v x left, v x right per frame.
using SteadyRun = void (*)(MixRun& run, float left, float right);
// The same through a forward loop, passing its end as often as the run
// does, without ending there: for 0 < 8 x step <= loop length and a position
// below the loop's end. Each frame's sum is the one a run ending at the loop
// end and one starting after it would give.
using SteadyLoopedRun = void (*)(MixRun& run, float left, float right, ForwardLoop loop);
// Volumes l and r that grow by their steps after each frame; left at where
// they got to.
using RampedRun = void (*)(MixRun& run, float& l, float& r, float leftStep, float rightStep);

enum class MixPath { plain, sse2, avx2 };

struct RunMixers {
    SteadyRun steady;
    RampedRun ramped;
    SteadyLoopedRun steadyLooped;
};

// Whether this build and this processor can run path.
bool mixPathAvailable(MixPath path);
// The loops of path (the plain ones when it is not available).
RunMixers runMixersFor(MixPath path);
// The widest path the processor has, chosen once.
const RunMixers& runMixers();

// The sample index that the wide paths can address (32-bit offsets): runs on
// samples longer than this take the plain loops.
constexpr std::int64_t widePathFrameLimit = (std::int64_t(1) << 31) - 16;

} // namespace music
