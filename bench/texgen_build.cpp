// Start-up cost of the textures: building every scene program, the work that
// runs behind the loading bar, on one thread and on two (as the show does).
// Also the stages and the heaviest steps alone, to show where the time goes,
// and smear as it was beside its paths now.

#include "scenes/programs/ScenePrograms.h"
#include "texgen/Combiners.h"
#include "texgen/DirectionTables.h"
#include "texgen/PixelOperators.h"
#include "texgen/Smear.h"
#include "texgen/TextureBatch.h"
#include "texgen/TextureGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

using namespace scenes;
using namespace texgen;

namespace {

void loadOrFail(TextureGenerator& generator, const SceneProgram& program, benchmark::State& state)
{
    ProgramFault fault;
    if (generator.loadProgram(program.bytes, fault) == 0)
        state.SkipWithError(fault.message.c_str());
}

// All fifteen programs, each into a fresh generator as a scene builds them.
void buildAllScenePrograms(benchmark::State& state)
{
    for (auto _ : state) {
        for (const SceneProgram& program : scenePrograms) {
            TextureGenerator generator;
            loadOrFail(generator, program, state);
            generator.generate(allStages);
            benchmark::DoNotOptimize(generator.pixels().data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(scenePrograms.size()));
}
BENCHMARK(buildAllScenePrograms)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same fifteen through a TextureBatch, taken in order as the scenes take
// them: the caller's thread and N helpers (the argument; this machine's
// choice is TextureBatch::helpersForThisMachine) share the list. Wall-clock
// time, to set beside the lone builds above.
void buildAllSceneProgramsInBatch(benchmark::State& state)
{
    std::vector<std::span<const std::uint8_t>> programs;
    for (const SceneProgram& program : scenePrograms)
        programs.push_back(program.bytes);
    for (auto _ : state) {
        TextureBatch batch(programs, int(state.range(0)));
        for (const SceneProgram& program : scenePrograms) {
            bool loaded = false;
            benchmark::DoNotOptimize(batch.take(program.bytes, loaded));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(scenePrograms.size()));
}
BENCHMARK(buildAllSceneProgramsInBatch)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One program at a time, split by stage: argument 0 = index, 1 = stage bit.
void buildOneStage(benchmark::State& state)
{
    const SceneProgram& program = scenePrograms[std::size_t(state.range(0))];
    const int stage = int(state.range(1));
    TextureGenerator generator;
    loadOrFail(generator, program, state);
    generator.generate(allStages);
    for (auto _ : state) {
        if (stage == finalStage)
            generator.generate(combineStage | finalStage); // the final stage reads the combine stage's result
        else
            generator.generate(stage);
        benchmark::DoNotOptimize(generator.pixels().data());
    }
    state.SetLabel(std::string(program.name));
}
BENCHMARK(buildOneStage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(sceneProgramCount) - 1, 1), {layerStage, combineStage}})
    ->Unit(benchmark::kMillisecond);

// Single operators on one channel, parameter as the programs use them.
void runOperator(benchmark::State& state)
{
    const auto index = std::size_t(state.range(0));
    const int p = int(state.range(1));
    auto channel = std::make_unique<Channel>();
    auto scratch = std::make_unique<OperatorScratch>();
    for (std::size_t i = 0; i < channel->size(); ++i)
        (*channel)[i] = std::uint8_t(i * 31 + i / 256);
    for (auto _ : state) {
        pixelOperators[index].apply(*channel, p, *scratch);
        benchmark::DoNotOptimize(channel->data());
    }
    state.SetLabel(pixelOperators[index].name);
}
BENCHMARK(runOperator)
    ->Args({1, 100}) // softBlur, 100 rounds
    ->Args({21, 10}) // sineWarp
    ->Args({25, 20}) // twirl
    ->Args({11, 40}) // scatter
    ->Args({20, 50}) // blurY
    ->Unit(benchmark::kMillisecond);

// The smear as it was before its lanes moved into vector registers, the
// yardstick of the ones that run now: eight lanes whose positions the compiler
// keeps in memory.
void smearBeforeLanesInRegisters(RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch)
{
    if (p < 1)
        return; // no samples to average; programs are checked against it
    const DirectionTables& tables = directionTables();
    // Eight neighbouring pixels walk their paths side by side. Each keeps its
    // own position and does exactly the operations of a lone walk, so the
    // result is the same; interleaving only keeps the processor busy while
    // one position's additions wait on the previous step.
    constexpr int lanes = 8;
    static_assert(imageSide % lanes == 0);
    for (int y = 0; y < imageSide; ++y) {
        for (int x0 = 0; x0 < imageSide; x0 += lanes) {
            double px[lanes], py[lanes], stepX[lanes], stepY[lanes];
            std::uint32_t red[lanes] = {}, green[lanes] = {}, blue[lanes] = {};
            for (int lane = 0; lane < lanes; ++lane) {
                const std::size_t direction = directions[std::size_t(pixelIndex(x0 + lane, y))];
                stepX[lane] = tables.cosine[direction];
                stepY[lane] = tables.sine[direction];
                px[lane] = x0 + lane;
                py[lane] = y;
            }
            for (int sample = 0; sample < p; ++sample) {
                for (int lane = 0; lane < lanes; ++lane) {
                    // One correction per axis is enough: a step is at most one pixel.
                    double sx = px[lane] < 0 ? px[lane] + 256 : px[lane];
                    double sy = py[lane] < 0 ? py[lane] + 256 : py[lane];
                    sx = sx >= 256 ? sx - 256 : sx;
                    sy = sy >= 256 ? sy - 256 : sy;
                    const std::uint32_t colour = layer[std::size_t(pixelIndex(int(sx), int(sy)))];
                    red[lane] += (colour >> 16) & 0xFF;
                    green[lane] += (colour >> 8) & 0xFF;
                    blue[lane] += colour & 0xFF;
                    px[lane] = sx + stepX[lane];
                    py[lane] = sy + stepY[lane];
                }
            }
            const std::uint32_t count = std::uint32_t(p);
            for (int lane = 0; lane < lanes; ++lane)
                scratch[std::size_t(pixelIndex(x0 + lane, y))] =
                    packRgb(red[lane] / count, green[lane] / count, blue[lane] / count);
        }
    }
    layer = scratch;
}

// Argument 0: p; argument 1: -1 for the smear as it was, else a SmearPath.
void runSmear(benchmark::State& state)
{
    const int p = int(state.range(0));
    const int path = int(state.range(1));
    if (path >= 0 && !smearPathAvailable(SmearPath(path))) {
        state.SkipWithError("not on this processor");
        return;
    }
    auto layer = std::make_unique<RgbaBuffer>();
    auto scratch = std::make_unique<RgbaBuffer>();
    auto directions = std::make_unique<Channel>();
    for (std::size_t i = 0; i < layer->size(); ++i) {
        (*layer)[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFF;
        (*directions)[i] = std::uint8_t(i / 300);
    }
    for (auto _ : state) {
        if (path < 0)
            smearBeforeLanesInRegisters(*layer, *directions, p, *scratch);
        else
            smearOn(SmearPath(path), *layer, *directions, p, *scratch);
        benchmark::DoNotOptimize(layer->data());
    }
    const char* names[] = {"as it was", "plain", "avx2"};
    state.SetLabel(names[path + 1]);
}
BENCHMARK(runSmear)
    ->ArgsProduct({{30, 100}, {-1, int(SmearPath::plain), int(SmearPath::avx2)}})
    ->Unit(benchmark::kMillisecond);

void runStamp(benchmark::State& state)
{
    const int p = int(state.range(0));
    auto destination = std::make_unique<Channel>();
    auto source = std::make_unique<Channel>();
    source->fill(3);
    for (auto _ : state) {
        destination->fill(0);
        stamp(*destination, *source, p);
        benchmark::DoNotOptimize(destination->data());
    }
}
BENCHMARK(runStamp)->Arg(155)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
