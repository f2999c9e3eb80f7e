#include "texgen/TextureRand.h"

namespace texgen {

namespace {

// The whole state of the sequence. Starts at 1, as the runtime's does before
// any srand call. Main thread only.
struct TextureRandState {
    std::uint32_t state = 1;
};

TextureRandState randState;

} // namespace

void textureSrand(std::uint32_t seed)
{
    randState.state = seed;
}

int textureRand()
{
    randState.state = randState.state * 214013u + 2531011u;
    return int((randState.state >> 16) & 0x7FFFu);
}

} // namespace texgen
