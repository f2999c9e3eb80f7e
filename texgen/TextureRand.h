#pragma once
// The one random sequence of the system, shared by texture generation and the
// scenes. It is the linear congruential generator of the Windows C runtime's
// srand/rand, carried here so that every seeded texture and every shake comes
// out the same on any host library.
//
// Each thread has its own copy of the state: textures built on a second
// thread draw from theirs, and the state they leave is handed to the main
// thread in the order the textures would have been built on it alone
// (TextureBatch), so the main thread sees the very sequence of a lone build.

#include <cstdint>

namespace texgen {

// Restarts the sequence: the next textureRand() continues from this seed.
void textureSrand(std::uint32_t seed);

// state = state * 214013 + 2531011 (mod 2^32); returns bits 16-30, 0 ... 32767.
int textureRand();

// The calling thread's state, and how many textureSrand and textureRand calls
// it has made: enough to carry the sequence from one thread to another.
std::uint32_t textureRandState();
void setTextureRandState(std::uint32_t state);
std::uint64_t textureRandCalls();

} // namespace texgen
