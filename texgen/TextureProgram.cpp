/*
 * Parses the byte format of a texture program into a TextureRecipe and prices a recipe in
 * cost-table units. A program is a layer count, then that many layer records (slot, kind, the
 * kind's parameters, a gradient, an operator list), then the combine list and the final operator
 * list, one byte per field. ProgramReader walks the bytes once; the first failure records an
 * offset and a message, and every later read returns 0. A list is read in full, then checked, then
 * stored. Earlier records and parts of the current one are already written when a refusal comes,
 * which is why loadProgram reads into a staging copy.
 */
#include "texgen/TextureProgram.h"

#include "texgen/Combiners.h"
#include "texgen/PixelOperators.h"

#include <cstdio>

namespace texgen {

namespace {

// Reads the program strictly in sequence and refuses, at the first problem,
// with the offset of the field that caused it.
class ProgramReader {
public:
    ProgramReader(std::span<const std::uint8_t> program, ProgramFault& fault) : program_(program), fault_(fault) {}

    std::size_t offset() const { return offset_; }
    bool failed() const { return failed_; }

    // The next byte, or 0 after recording that the program ended early.
    std::uint8_t next(const char* field)
    {
        // After any refusal, reads return 0 without advancing, so a caller can read several fields
        // and test failed() once.
        if (failed_)
            return 0;
        if (offset_ >= program_.size()) {
            // The fault offset is then the program's length, one past its last byte.
            refuse(offset_, "program ends before %s", field);
            return 0;
        }
        return program_[offset_++];
    }

    template <typename... Args>
    void refuse(std::size_t at, const char* format, Args... args)
    {
        // Only the first refusal is kept; a later one would otherwise replace the offset of the
        // real cause.
        if (failed_)
            return;
        failed_ = true;
        // snprintf truncates a message longer than 159 characters instead of writing past the
        // array.
        char text[160];
        std::snprintf(text, sizeof text, format, args...);
        fault_.offset = at;
        fault_.message = text;
    }

private:
    std::span<const std::uint8_t> program_;
    ProgramFault& fault_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

// A run of count bytes of one field, with the offset of its first byte.
struct FieldRun {
    std::size_t start;
    // 256 bytes hold any count a single byte can give, 0 to 255.
    std::array<std::uint8_t, 256> bytes{};
};

bool readRun(ProgramReader& reader, int count, const char* field, FieldRun& run)
{
    run.start = reader.offset();
    for (int i = 0; i < count; ++i)
        run.bytes[std::size_t(i)] = reader.next(field);
    return !reader.failed();
}

// count operator indices, then count flags, then count parameters.
bool readOperatorList(ProgramReader& reader, const char* listName, OperatorList& list)
{
    const int count = reader.next("an operator count");
    FieldRun indices;
    FieldRun flags;
    FieldRun parameters;
    // All three runs are read before any step is checked, so a short program is reported as ending
    // early even when an earlier index is bad.
    if (!readRun(reader, count, "an operator index", indices) || !readRun(reader, count, "an operator flag", flags) ||
        !readRun(reader, count, "an operator parameter", parameters))
        return false;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = std::size_t(i);
        const int index = indices.bytes[at];
        // Steps are checked in order and the first bad one stops the read; within a step, the
        // index is checked before the parameter.
        if (std::size_t(index) >= pixelOperatorCount) {
            reader.refuse(indices.start + at, "%s step %d: operator index %d is not in the table (0-%d)", listName, i,
                          index, int(pixelOperatorCount) - 1);
            return false;
        }
        const PixelOperatorEntry& entry = pixelOperators[std::size_t(index)];
        const int parameter = parameters.bytes[at];
        if (parameter < entry.lowestParameter || parameter > entry.highestParameter) {
            reader.refuse(parameters.start + at, "%s step %d: %s parameter %d is outside %d-%d", listName, i,
                          entry.name, parameter, entry.lowestParameter, entry.highestParameter);
            return false;
        }
    }
    // Nothing reaches list until every step has passed, so a refused list keeps its old steps.
    list.count = std::uint8_t(count);
    for (int i = 0; i < count; ++i) {
        const std::size_t at = std::size_t(i);
        // Flags are stored unchecked; generate and the cost functions test only the enabled and
        // channel bits.
        list.steps[at] = {indices.bytes[at], flags.bytes[at], parameters.bytes[at]};
    }
    return true;
}

bool readGradient(ProgramReader& reader, int slot, Gradient& gradient)
{
    const std::size_t countAt = reader.offset();
    const int count = reader.next("a gradient stop count");
    if (reader.failed())
        return false;
    // Counts 0 and 1 are refused. The fault points at the count byte itself, because countAt was
    // taken before the read.
    if (count < 2 || std::size_t(count) > maxGradientStops) {
        reader.refuse(countAt, "layer %d: gradient stop count %d is outside 2-%d", slot, count, int(maxGradientStops));
        return false;
    }
    // Stop positions are stored as read; no order between stops is checked here.
    gradient.stopCount = std::uint8_t(count);
    for (int i = 0; i < count; ++i) {
        GradientStop& stop = gradient.stops[std::size_t(i)];
        stop.position = reader.next("a gradient stop");
        stop.alpha = reader.next("a gradient stop");
        stop.red = reader.next("a gradient stop");
        stop.green = reader.next("a gradient stop");
        stop.blue = reader.next("a gradient stop");
    }
    return !reader.failed();
}

bool readLayerRecord(ProgramReader& reader, TextureRecipe& recipe)
{
    const std::size_t slotAt = reader.offset();
    const int slot = reader.next("a layer slot");
    const std::size_t kindAt = reader.offset();
    const int kind = reader.next("a layer kind");
    if (reader.failed())
        return false;
    // slot and kind come from single bytes and cannot be negative, so only the upper bound is
    // tested.
    if (slot >= layerSlotCount) {
        reader.refuse(slotAt, "layer slot %d is outside 0-%d", slot, layerSlotCount - 1);
        return false;
    }
    if (kind >= layerKindCount) {
        reader.refuse(kindAt, "layer %d: kind %d is outside 0-%d", slot, kind, layerKindCount - 1);
        return false;
    }
    LayerRecipe& layer = recipe.layers[std::size_t(slot)];
    layer.pattern.kind = LayerKind(kind);
    std::array<std::uint8_t, 7>& p = layer.pattern.parameters;
    const std::size_t parametersAt = reader.offset();
    // Each kind reads only the parameters it uses, into fixed positions of p; the others keep
    // whatever the recipe held before.
    switch (LayerKind(kind)) {
    case LayerKind::SinePlasma:
        for (std::uint8_t& parameter : p)
            parameter = reader.next("a layer parameter");
        break;
    case LayerKind::FractalPlasma:
        p[1] = reader.next("a layer parameter");
        p[2] = reader.next("a layer parameter");
        break;
    case LayerKind::WhiteNoise:
    case LayerKind::RadialQuadratic:
    case LayerKind::RadialLinear:
        p[1] = reader.next("a layer parameter");
        // WhiteNoise shares the read of p1 but not the check, so a noise layer accepts p1 = 0.
        if (!reader.failed() && kind != int(LayerKind::WhiteNoise) && p[1] == 0)
            reader.refuse(parametersAt, "layer %d: radial scale p1 must be at least 1", slot);
        break;
    case LayerKind::Checker:
        p[0] = reader.next("a layer parameter");
        if (!reader.failed() && p[0] == 0)
            reader.refuse(parametersAt, "layer %d: checker count p0 must be at least 1", slot);
        break;
    }
    if (reader.failed())
        return false;
    // Large enough for "layer " followed by any slot that passed the range check above.
    char listName[16];
    std::snprintf(listName, sizeof listName, "layer %d", slot);
    return readGradient(reader, slot, layer.gradient) && readOperatorList(reader, listName, layer.operators);
}

bool readCombineList(ProgramReader& reader, CombineList& list)
{
    const int count = reader.next("the combine count");
    FieldRun indices;
    FieldRun flags;
    FieldRun parameters;
    FieldRun layers;
    if (!readRun(reader, count, "a combiner index", indices) || !readRun(reader, count, "a combiner flag", flags) ||
        !readRun(reader, count, "a combiner parameter", parameters) ||
        !readRun(reader, count, "a combiner layer byte", layers))
        return false;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = std::size_t(i);
        const int index = indices.bytes[at];
        if (std::size_t(index) >= combinerCount) {
            reader.refuse(indices.start + at, "combine step %d: combiner index %d is not in the table (0-%d)", i, index,
                          int(combinerCount) - 1);
            return false;
        }
        const CombinerEntry& entry = combiners[std::size_t(index)];
        // Only a lower bound is checked for combiner parameters.
        if (parameters.bytes[at] < entry.lowestParameter) {
            reader.refuse(parameters.start + at, "combine step %d: %s parameter %d is below %d", i, entry.name,
                          parameters.bytes[at], entry.lowestParameter);
            return false;
        }
        // The high nibble names the destination and the low nibble the source: 0x21 has
        // destination 2 and source 1. When both are out of range, the message names the
        // destination.
        const int destination = layers.bytes[at] >> 4;
        const int source = layers.bytes[at] & 0x0F;
        if (destination >= layerSlotCount || source >= layerSlotCount) {
            reader.refuse(layers.start + at, "combine step %d: layer byte 0x%02X names layer %d, outside 0-%d", i,
                          layers.bytes[at], destination >= layerSlotCount ? destination : source, layerSlotCount - 1);
            return false;
        }
    }
    list.count = std::uint8_t(count);
    for (int i = 0; i < count; ++i) {
        const std::size_t at = std::size_t(i);
        list.steps[at] = {indices.bytes[at], flags.bytes[at], parameters.bytes[at], std::uint8_t(layers.bytes[at] >> 4),
                          std::uint8_t(layers.bytes[at] & 0x0F)};
    }
    return true;
}

} // namespace

std::size_t readProgram(std::span<const std::uint8_t> program, TextureRecipe& recipe, ProgramFault& fault)
{
    ProgramReader reader(program, fault);
    // The layer count is not bounded by the slot count. Records may name a slot again, and a later
    // record overwrites the fields it reads.
    const int layerCount = reader.next("the layer count");
    if (reader.failed())
        return 0;
    recipe.layerCount = std::uint8_t(layerCount);
    for (int i = 0; i < layerCount; ++i)
        if (!readLayerRecord(reader, recipe))
            return 0;
    if (!readCombineList(reader, recipe.combineList) || !readOperatorList(reader, "final", recipe.finalList))
        return 0;
    // The bytes consumed; bytes after the final list are never read and cause no refusal, so this
    // can be less than program.size().
    return reader.offset();
}

std::size_t checkProgram(std::span<const std::uint8_t> program, ProgramFault& fault)
{
    // A throwaway recipe, so checking needs no generator and changes none.
    TextureRecipe scratch;
    return readProgram(program, scratch, fault);
}

namespace {

int channelCount(std::uint8_t flags)
{
    return ((flags & stepRed) != 0) + ((flags & stepGreen) != 0) + ((flags & stepBlue) != 0);
}

std::uint64_t operatorListCost(const OperatorList& list)
{
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < list.count; ++i)
        cost += operatorStepCost(list.steps[i]);
    return cost;
}

} // namespace

std::uint64_t operatorStepCost(const OperatorStep& step)
{
    if ((step.flags & stepEnabled) == 0 || step.operatorIndex >= pixelOperatorCount)
        return 0;
    const StepCost& cost = pixelOperatorCosts[step.operatorIndex];
    // For an operator whose parameter counts rounds, a parameter of 3 on red and blue costs 2 *
    // (perCall + 3 * perPass).
    const std::uint64_t passes = pixelOperators[step.operatorIndex].parameterCountsRounds ? step.parameter : 1u;
    return std::uint64_t(channelCount(step.flags)) * (cost.perCall + cost.perPass * passes);
}

std::uint64_t combineStepCost(const CombineStep& step)
{
    if ((step.flags & stepEnabled) == 0 || step.combinerIndex >= combinerCount)
        return 0;
    const CombinerEntry& combiner = combiners[step.combinerIndex];
    const StepCost& cost = combinerCosts[step.combinerIndex];
    const std::uint64_t passes = combiner.parameterCountsRounds ? step.parameter : 1u;
    // smear takes the whole layer at once, whatever the channel bits say.
    const std::uint64_t runs = combiner.wholeLayer != nullptr ? 1u : std::uint64_t(channelCount(step.flags));
    return runs * (cost.perCall + cost.perPass * passes);
}

std::uint64_t estimateBuildMicroseconds(const TextureRecipe& recipe)
{
    // Every slot is priced, named or not, because generate fills every slot.
    std::uint64_t cost = stageCopyingCost;
    for (const LayerRecipe& layer : recipe.layers)
        cost += fillCost(layer.pattern, layer.gradient) + operatorListCost(layer.operators);
    for (std::size_t i = 0; i < recipe.combineList.count; ++i)
        cost += combineStepCost(recipe.combineList.steps[i]);
    return cost + operatorListCost(recipe.finalList);
}

} // namespace texgen
