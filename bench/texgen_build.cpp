// Start-up cost of the textures: building every scene program, the work that
// runs behind the loading bar. Also the stages and the heaviest steps alone,
// to show where the time goes.

#include "scenes/programs/ScenePrograms.h"
#include "texgen/Combiners.h"
#include "texgen/PixelOperators.h"
#include "texgen/TextureGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>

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
BENCHMARK(buildAllScenePrograms)->Unit(benchmark::kMillisecond);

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
    ->Args({1, 100})  // softBlur, 100 rounds
    ->Args({21, 10})  // sineWarp
    ->Args({25, 20})  // twirl
    ->Args({11, 40})  // scatter
    ->Args({20, 50})  // blurY
    ->Unit(benchmark::kMillisecond);

void runSmear(benchmark::State& state)
{
    const int p = int(state.range(0));
    auto layer = std::make_unique<RgbaBuffer>();
    auto scratch = std::make_unique<RgbaBuffer>();
    auto directions = std::make_unique<Channel>();
    for (std::size_t i = 0; i < layer->size(); ++i) {
        (*layer)[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFF;
        (*directions)[i] = std::uint8_t(i / 300);
    }
    for (auto _ : state) {
        smear(*layer, *directions, p, *scratch);
        benchmark::DoNotOptimize(layer->data());
    }
}
BENCHMARK(runSmear)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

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
