/*
 * Turns a loaded recipe into pixels through three stages, all working in one Buffers block
 * allocated at construction. loadProgram reads into a staging recipe seeded from the current one
 * and copies it back only when the program is accepted. generate fills every layer slot and runs
 * its operators, copies all layers to working copies for the combine list, then runs the final
 * list on copy 0. Each layer is held both as three channels and as packed pixels, and whichever
 * side a step changes is re-derived into the other. Progress is a running total of the same costs
 * estimateBuildMicroseconds adds up.
 */
#include "texgen/TextureGenerator.h"

#include "texgen/Combiners.h"
#include "texgen/FractalPlasma.h"
#include "texgen/LayerPattern.h"
#include "texgen/PixelOperators.h"

namespace texgen {

namespace {

// The three colour planes of a layer and the same colours packed per pixel.
struct LayerImage {
    Channel red;
    Channel green;
    Channel blue;
    RgbaBuffer rgba;

    void packChannels()
    {
        for (std::size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = packRgb(red[i], green[i], blue[i]);
    }

    void unpackChannels()
    {
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            red[i] = std::uint8_t(rgba[i] >> 16);
            green[i] = std::uint8_t(rgba[i] >> 8);
            // The uint8_t casts keep one byte each, so bits 24-31 of a packed pixel are ignored.
            blue[i] = std::uint8_t(rgba[i]);
        }
    }
};

// Adds up the estimated cost of the work done and passes it on, if anyone listens.
class ProgressTally {
public:
    explicit ProgressTally(BuildProgress* progress) : progress_(progress) {}
    void add(std::uint64_t cost)
    {
        done_ += cost;
        if (progress_ != nullptr)
            progress_->advance(done_);
    }

private:
    BuildProgress* progress_;
    std::uint64_t done_ = 0;
};

// Runs the enabled steps of list on the channels its flags pick, red first.
void runOperatorList(const OperatorList& list, Channel& red, Channel& green, Channel& blue, OperatorScratch& scratch,
                     ProgressTally& tally)
{
    for (std::size_t i = 0; i < list.count; ++i) {
        const OperatorStep& step = list.steps[i];
        // A skipped step adds nothing to the tally, as operatorStepCost returns 0 for the same two
        // cases, so progress still matches the estimate.
        if ((step.flags & stepEnabled) == 0 || step.operatorIndex >= pixelOperatorCount)
            continue;
        const PixelOperator apply = pixelOperators[step.operatorIndex].apply;
        if ((step.flags & stepRed) != 0)
            apply(red, step.parameter, scratch);
        if ((step.flags & stepGreen) != 0)
            apply(green, step.parameter, scratch);
        if ((step.flags & stepBlue) != 0)
            apply(blue, step.parameter, scratch);
        tally.add(operatorStepCost(step));
    }
}

} // namespace

struct TextureGenerator::Buffers {
    TextureRecipe recipe;
    std::array<LayerImage, layerSlotCount> layers;
    std::array<LayerImage, layerSlotCount> workingCopies;
    Channel finalRed;
    Channel finalGreen;
    Channel finalBlue;
    RgbaBuffer pixels;
    PlasmaGrid plasmaGrid;
    OperatorScratch scratch;
    TextureRecipe stagedRecipe; // a program is read here first, kept only if accepted
};

TextureGenerator::TextureGenerator() : buffers_(std::make_unique<Buffers>()) {}

TextureGenerator::~TextureGenerator() = default;

std::size_t TextureGenerator::loadProgram(std::span<const std::uint8_t> program, ProgramFault& fault)
{
    Buffers& b = *buffers_;
    // Seeding the staging copy from the live recipe makes the program overlay it: fields the
    // program does not name keep their values.
    b.stagedRecipe = b.recipe;
    const std::size_t length = readProgram(program, b.stagedRecipe, fault);
    if (length != 0)
        b.recipe = b.stagedRecipe;
    return length;
}

void TextureGenerator::clearProgram() { buffers_->recipe = TextureRecipe{}; }

void TextureGenerator::generate(int stages, BuildProgress* progress)
{
    Buffers& b = *buffers_;
    ProgressTally tally(progress);
    if ((stages & layerStage) != 0) {
        // Every slot, named by the program or not: an unnamed one comes out black.
        for (std::size_t slot = 0; slot < b.layers.size(); ++slot) {
            const LayerRecipe& recipe = b.recipe.layers[slot];
            LayerImage& layer = b.layers[slot];
            fillLayer(recipe.pattern, recipe.gradient, layer.red, layer.green, layer.blue, b.plasmaGrid);
            tally.add(fillCost(recipe.pattern, recipe.gradient));
            runOperatorList(recipe.operators, layer.red, layer.green, layer.blue, b.scratch, tally);
            layer.packChannels();
        }
    }
    if ((stages & combineStage) != 0) {
        // b.layers is never written by this stage, so the combine stage can run again on the same
        // layer output.
        b.workingCopies = b.layers;
        const CombineList& list = b.recipe.combineList;
        for (std::size_t i = 0; i < list.count; ++i) {
            const CombineStep& step = list.steps[i];
            if ((step.flags & stepEnabled) == 0 || step.combinerIndex >= combinerCount ||
                step.destinationLayer >= layerSlotCount || step.sourceLayer >= layerSlotCount)
                continue;
            const CombinerEntry& combiner = combiners[step.combinerIndex];
            LayerImage& destination = b.workingCopies[step.destinationLayer];
            const LayerImage& source = b.workingCopies[step.sourceLayer];
            // A whole-layer combiner gets only the source's red plane and writes packed pixels, so
            // the channels are unpacked after it. The per-channel branch writes channels and
            // repacks, which keeps both views equal for later steps that read either one.
            if (combiner.wholeLayer != nullptr) {
                // Ignores the channel bits: all three colours move together.
                combiner.wholeLayer(destination.rgba, source.red, step.parameter, b.scratch.pixels);
                destination.unpackChannels();
            } else {
                if ((step.flags & stepRed) != 0)
                    combiner.perChannel(destination.red, source.red, step.parameter);
                if ((step.flags & stepGreen) != 0)
                    combiner.perChannel(destination.green, source.green, step.parameter);
                if ((step.flags & stepBlue) != 0)
                    combiner.perChannel(destination.blue, source.blue, step.parameter);
                destination.packChannels();
            }
            tally.add(combineStepCost(step));
        }
    }
    if ((stages & finalStage) != 0) {
        // The image is working copy 0; the other layers only fed combiners.
        b.finalRed = b.workingCopies[0].red;
        b.finalGreen = b.workingCopies[0].green;
        b.finalBlue = b.workingCopies[0].blue;
        runOperatorList(b.recipe.finalList, b.finalRed, b.finalGreen, b.finalBlue, b.scratch, tally);
        for (std::size_t i = 0; i < b.pixels.size(); ++i)
            b.pixels[i] = packRgb(b.finalRed[i], b.finalGreen[i], b.finalBlue[i]);
    }
    // Added once, whatever stages ran, just as estimateBuildMicroseconds adds it once, so a run of
    // all stages reports exactly the estimate.
    tally.add(stageCopyingCost);
}

const RgbaBuffer& TextureGenerator::pixels() const { return buffers_->pixels; }

const RgbaBuffer& TextureGenerator::layerPixels(int slot) const
{
    // The slot wraps modulo the slot count, so with six slots, 7 reads slot 1.
    return buffers_->layers[std::size_t(slot) % buffers_->layers.size()].rgba;
}

const TextureRecipe& TextureGenerator::recipe() const { return buffers_->recipe; }

} // namespace texgen
