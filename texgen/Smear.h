#pragma once
// The ways smear (Combiners.h) can walk its pixels, both giving the same image:
// one pixel at a time, or eight side by side with gathered reads (AVX2).
// smear takes the wider where the processor has it, chosen once; both stay
// reachable so that tests can hold the wide one against the plain one.

#include "texgen/Channel.h"

namespace texgen {

enum class SmearPath { plain, avx2 };

// Whether this build and this processor can run path.
bool smearPathAvailable(SmearPath path);

// smear along path; does nothing when the path is not available.
void smearOn(SmearPath path, RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch);

} // namespace texgen
