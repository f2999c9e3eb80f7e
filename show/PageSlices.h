#pragma once
// How the page's frames share out the work of leading a scene in (the
// browser build's): a display frame moves lead-in frames on for about
// momentSliceSeconds, so that the page stays responsive meanwhile, in runs
// of leadInRun frames of which only the last is drawn (into one pixel, for
// the GL state it leaves): few enough that a run fits in a slice and the
// progress bar moves.

#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>

namespace show {

inline constexpr double momentSliceSeconds = 0.05;
inline constexpr std::size_t leadInRun = 64;

// When the frames of this display frame's slice must stop.
inline std::int64_t sliceEnd()
{
    return platform::counterNow() + std::int64_t(momentSliceSeconds * double(platform::counterFrequency()));
}

} // namespace show
