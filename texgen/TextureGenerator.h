#pragma once
// The texture generator: runs a loaded texture program through its three
// stages and leaves a 256 x 256 image. Pure CPU work with no GL, so it can be
// tested and timed on its own; Texture adds the upload.
//
// Stages: the layer stage fills each of the six layers with its pattern
// through its gradient and runs its operators; the combine stage copies the
// layers to working copies and runs the combine list on those; the final
// stage takes working copy 0, runs the final list and assembles pixels.

#include "texgen/Channel.h"
#include "texgen/TextureProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace texgen {

constexpr int layerStage = 1;
constexpr int combineStage = 2;
constexpr int finalStage = 4;
constexpr int allStages = layerStage | combineStage | finalStage;

// Told during generate how much of the work is done, in the units of
// estimateBuildMicroseconds: after each fill and each step, and at the end,
// when a run of all stages has reported exactly the estimate.
class BuildProgress {
public:
    virtual void advance(std::uint64_t done) = 0;

protected:
    ~BuildProgress() = default;
};

class TextureGenerator {
public:
    // Allocates every buffer the stages use; nothing is allocated later.
    TextureGenerator();
    ~TextureGenerator();
    TextureGenerator(const TextureGenerator&) = delete;
    TextureGenerator& operator=(const TextureGenerator&) = delete;

    // Reads program over the current recipe (only the fields it names
    // change). Returns the number of bytes read, or 0 when the program is
    // refused: then fault says what and where, and nothing has changed.
    std::size_t loadProgram(std::span<const std::uint8_t> program, ProgramFault& fault);
    // Back to the recipe of a fresh generator, so that the next program
    // loads as into a new one (the stages overwrite every buffer they use,
    // so nothing else carries over).
    void clearProgram();

    // Runs the stages whose bits are set (layerStage, combineStage,
    // finalStage), in that order. Each stage overwrites its outputs whole.
    // progress, when given, hears how far the work has come.
    void generate(int stages, BuildProgress* progress = nullptr);

    // The image after the final stage: R << 16 | G << 8 | B, bits 24-31 zero.
    const RgbaBuffer& pixels() const;
    // Layer slot (0-5) as the layer stage left it, in the same layout.
    const RgbaBuffer& layerPixels(int slot) const;

    const TextureRecipe& recipe() const;

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
};

} // namespace texgen
