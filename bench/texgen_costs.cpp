// What one pass of each texture step costs: the measurements behind the cost
// tables beside the operator and combiner tables and the layer kinds, which
// the texture tool's time estimate adds up. Each benchmark's time is one pass
// (one round, one stamp, one smear sample, one layer fill); rerun this after
// changing a step and copy the times, rounded up to whole microseconds, into
// its table.
//
//   bench_texgen_costs --benchmark_min_time=0.2

#include "texgen/Combiners.h"
#include "texgen/LayerPattern.h"
#include "texgen/PixelOperators.h"
#include "texgen/TextureGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace texgen;

namespace {

// A channel with detail everywhere, so no step takes a short cut.
void fillBusy(Channel& channel, unsigned salt)
{
    for (std::size_t i = 0; i < channel.size(); ++i)
        channel[i] = std::uint8_t(i * 31 + i / 256 + salt);
}

// The parameter that makes one call of an operator cost most for one pass:
// 1 for operators that count rounds, else the dearest value it takes.
int dearestParameter(std::size_t index)
{
    if (pixelOperators[index].parameterCountsRounds)
        return 1;
    switch (index) {
    case 2: // rotate90: three quarter turns
    case 3: // rotate90Back: p = 1 is three quarter turns back
        return index == 2 ? 3 : 1;
    case 10: // pixelate
    case 18: // posterize
        return 7;
    default: return 255;
    }
}

void operatorPass(benchmark::State& state)
{
    const auto index = std::size_t(state.range(0));
    const int p = dearestParameter(index);
    auto channel = std::make_unique<Channel>();
    auto scratch = std::make_unique<OperatorScratch>();
    fillBusy(*channel, 0);
    for (auto _ : state) {
        pixelOperators[index].apply(*channel, p, *scratch);
        benchmark::DoNotOptimize(channel->data());
        // Some operators flatten a channel over many passes (edgeDetect,
        // clearChannel); refilling keeps every pass a busy one.
        state.PauseTiming();
        fillBusy(*channel, 0);
        state.ResumeTiming();
    }
    state.SetLabel(pixelOperators[index].name);
}
BENCHMARK(operatorPass)->DenseRange(0, int(pixelOperatorCount) - 1)->Unit(benchmark::kMicrosecond);

// Argument 0: the combiner; argument 1: its parameter. smear is timed at
// 1 and at 64 samples: the difference over 63 is one sample, the rest is the
// call's own work.
void combinerPass(benchmark::State& state)
{
    const CombinerEntry& combiner = combiners[std::size_t(state.range(0))];
    const int p = int(state.range(1));
    auto destination = std::make_unique<Channel>();
    auto source = std::make_unique<Channel>();
    auto layer = std::make_unique<RgbaBuffer>();
    auto scratch = std::make_unique<RgbaBuffer>();
    fillBusy(*destination, 1);
    fillBusy(*source, 2);
    for (std::size_t i = 0; i < layer->size(); ++i)
        (*layer)[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFF;
    for (auto _ : state) {
        if (combiner.wholeLayer != nullptr)
            combiner.wholeLayer(*layer, *source, p, *scratch);
        else if (state.range(0) == 6)
            combiner.perChannel(*destination, *destination, p); // stamp onto itself: the dearer, in-order path
        else
            combiner.perChannel(*destination, *source, p);
        benchmark::DoNotOptimize(destination->data());
        benchmark::DoNotOptimize(layer->data());
    }
    state.SetLabel(combiner.name);
}
BENCHMARK(combinerPass)
    ->ArgsProduct({{0, 1, 2, 3, 4, 6}, {1}})
    ->ArgsProduct({{5}, {1, 64}})
    ->Unit(benchmark::kMicrosecond);

// One layer filled through a gradient of sixteen stops (the longest search).
void layerFill(benchmark::State& state)
{
    LayerPattern pattern;
    pattern.kind = LayerKind(state.range(0));
    pattern.parameters = {1, 40, 7, 30, 20, 3, 5};
    if (pattern.kind == LayerKind::Checker)
        pattern.parameters[0] = 8;
    Gradient gradient;
    gradient.stopCount = 16;
    for (std::size_t i = 0; i < maxGradientStops; ++i)
        gradient.stops[i] = {std::uint8_t(i * 17), 0, std::uint8_t(i * 13), std::uint8_t(255 - i * 9),
                             std::uint8_t(i * 5)};
    auto red = std::make_unique<Channel>();
    auto green = std::make_unique<Channel>();
    auto blue = std::make_unique<Channel>();
    auto grid = std::make_unique<PlasmaGrid>();
    for (auto _ : state) {
        fillLayer(pattern, gradient, *red, *green, *blue, *grid);
        benchmark::DoNotOptimize(red->data());
    }
}
BENCHMARK(layerFill)->DenseRange(0, layerKindCount - 1)->Unit(benchmark::kMicrosecond);

// The copies and packing around the steps: a program with no step at all
// costs six fills of the default kind (SinePlasma) plus this.
void emptyBuild(benchmark::State& state)
{
    const std::uint8_t program[] = {0, 0, 0};
    auto generator = std::make_unique<TextureGenerator>();
    ProgramFault fault;
    if (generator->loadProgram(program, fault) == 0)
        state.SkipWithError(fault.message.c_str());
    for (auto _ : state) {
        generator->generate(allStages);
        benchmark::DoNotOptimize(generator->pixels().data());
    }
}
BENCHMARK(emptyBuild)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
