#include "texgen/TextureRand.h"

namespace texgen {

namespace {

// The whole state of the sequence. Starts at 1, as the runtime's does before
// any srand call, on every thread.
struct TextureRandState {
    std::uint32_t state = 1;
    std::uint64_t calls = 0;
};

thread_local TextureRandState randState;

} // namespace

void textureSrand(std::uint32_t seed)
{
    randState.state = seed;
    ++randState.calls;
}

int textureRand()
{
    randState.state = randState.state * 214013u + 2531011u;
    ++randState.calls;
    return int((randState.state >> 16) & 0x7FFFu);
}

std::uint32_t textureRandState() { return randState.state; }

void setTextureRandState(std::uint32_t state) { randState.state = state; }

std::uint64_t textureRandCalls() { return randState.calls; }

} // namespace texgen
