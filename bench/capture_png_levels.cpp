// A capture folder's cost per frame for each way of compressing it: frames of
// every scene (one every 8 s of the show) encoded as PNG in memory, as the
// capture's writing thread encodes them. Each zlib level with libpng's
// adaptive row filters, then, at levels 1 and 2, each single filter with each
// zlib strategy. "bytes" is the mean file size, "ms" the mean processor time
// of the encoding thread per frame; the capture keeps up when that stays
// under the time the show takes to draw and read a frame
// (bench_capture_pipeline). The tools' choice is files::framePng.

#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"
#include "tools/files/ImageFile.h"

#include "bench/Clocks.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using show::OfflineShow;

namespace {

const std::vector<std::vector<std::uint8_t>>& sampleFrames()
{
    static const std::vector<std::vector<std::uint8_t>> frames = [] {
        std::vector<std::vector<std::uint8_t>> drawn;
        auto show = std::make_unique<OfflineShow>();
        std::string error;
        if (!show->open(error))
            return drawn;
        for (double t = 4.0; t < show::showEndSeconds; t += 8.0) {
            show->seek(t);
            show->drawFrameAt(t, show->order(), show->row());
            std::vector<std::uint8_t> rgb(std::size_t(OfflineShow::width) * OfflineShow::height * 3);
            if (show->readFrame(rgb.data()))
                drawn.push_back(std::move(rgb));
        }
        return drawn;
    }();
    return frames;
}

struct Named {
    int value;
    const char* name;
};
constexpr std::array filters = {
    Named{PNG_ALL_FILTERS, "adaptive"}, Named{PNG_FILTER_NONE, "none"},   Named{PNG_FILTER_SUB, "sub"},
    Named{PNG_FILTER_UP, "up"},         Named{PNG_FILTER_AVG, "average"}, Named{PNG_FILTER_PAETH, "paeth"},
};
constexpr std::array strategies = {
    Named{Z_FILTERED, "filtered"},
    Named{Z_DEFAULT_STRATEGY, "default"},
    Named{Z_RLE, "rle"},
    Named{Z_HUFFMAN_ONLY, "huffman"},
};

// Arguments: the index into filters, into strategies, and the level.
void encodeFrames(benchmark::State& state)
{
    const files::PngCompression compression{int(state.range(2)), filters[std::size_t(state.range(0))].value,
                                            strategies[std::size_t(state.range(1))].value};
    const auto& frames = sampleFrames();
    if (frames.empty()) {
        state.SkipWithError("no headless display to draw the frames");
        return;
    }
    double bytes = 0;
    double seconds = 0;
    long count = 0;
    for (auto _ : state) {
        const double start = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (const auto& rgb : frames) {
            std::string reason;
            const std::vector<std::uint8_t> png =
                files::encodePng(OfflineShow::width, OfflineShow::height, rgb.data(), 3, compression, reason);
            bytes += double(png.size());
            ++count;
            benchmark::DoNotOptimize(png.data());
        }
        seconds += bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }
    state.counters["bytes"] = bytes / double(count);
    state.counters["ms"] = 1000.0 * seconds / double(count);
    const bool tools = compression.level == files::framePng.level && compression.filters == files::framePng.filters &&
                       compression.strategy == files::framePng.strategy;
    state.SetLabel(std::string(filters[std::size_t(state.range(0))].name) + " " +
                   strategies[std::size_t(state.range(1))].name + (tools ? ", the tools' choice" : ""));
}

void everyWay(benchmark::internal::Benchmark* b)
{
    for (int level = 0; level <= 9; ++level)
        b->Args({0, 0, level});
    for (int level = 1; level <= 2; ++level)
        for (int f = 1; f < int(filters.size()); ++f)
            for (int s = 0; s < int(strategies.size()); ++s)
                b->Args({f, s, level});
}
BENCHMARK(encodeFrames)->Apply(everyWay)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
