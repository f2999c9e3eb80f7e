// Any bytes as a texture program: read them, and build the ones that are
// accepted and cheap enough, checking what the reader, the estimate and the
// generator promise each other.
//
//   fuzz_texture -max_total_time=600 corpus/ <build>/tests/fuzz/texture_seeds/

#include "texgen/TextureGenerator.h"
#include "texgen/TextureProgram.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

using namespace texgen;

namespace {

// Builds estimated beyond this are only read: the fuzzer looks for faults,
// not for hours of legitimate work.
constexpr std::uint64_t buildBudgetMicroseconds = 20'000;

// The generator reports progress that never goes back.
struct ProgressCheck final : BuildProgress {
    void advance(std::uint64_t done) override
    {
        if (done < last)
            std::abort();
        last = done;
    }
    std::uint64_t last = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> program(data, size);
    ProgramFault fault;
    const std::size_t length = checkProgram(program, fault);
    if (length > size || (length == 0 && fault.message.empty()) || (length == 0 && fault.offset > size))
        std::abort();
    if (length == 0)
        return 0;

    // A fresh generator each time: a program writes only what it names, so a
    // reused one would carry one input's state into the next.
    const auto generator = std::make_unique<TextureGenerator>();
    ProgramFault again;
    if (generator->loadProgram(program, again) != length)
        std::abort();
    const std::uint64_t estimate = estimateBuildMicroseconds(generator->recipe());
    if (estimate > buildBudgetMicroseconds)
        return 0;
    ProgressCheck progress;
    generator->generate(allStages, &progress);
    if (progress.last != estimate)
        std::abort();
    // Bits 24-31 of every pixel are zero.
    for (std::uint32_t pixel : generator->pixels())
        if ((pixel >> 24) != 0)
            std::abort();
    return 0;
}
