#pragma once
// The one random sequence of the system, shared by texture generation and the
// scenes. It is the linear congruential generator of the Windows C runtime's
// srand/rand, carried here so that every seeded texture and every shake comes
// out the same on any host library.

#include <cstdint>

namespace texgen {

// Restarts the sequence: the next textureRand() continues from this seed.
void textureSrand(std::uint32_t seed);

// state = state * 214013 + 2531011 (mod 2^32); returns bits 16-30, 0 ... 32767.
int textureRand();

} // namespace texgen
