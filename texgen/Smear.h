#pragma once
// The ways smear (Combiners.h) can walk its pixels, all giving the same image:
// one pixel at a time, four side by side (SSE2), or eight with gathered reads
// (AVX2). smear takes the widest the processor has, chosen once; the others
// stay reachable so that tests can hold each against the plain one.

#include "texgen/Channel.h"

namespace texgen {

enum class SmearPath { plain, sse2, avx2 };

// Whether this build and this processor can run path.
bool smearPathAvailable(SmearPath path);

// smear along path; does nothing when the path is not available.
void smearOn(SmearPath path, RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch);

} // namespace texgen
