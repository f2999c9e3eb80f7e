// A capture folder's cost per frame at each zlib level: frames of every
// scene (one every 8 s of the show) encoded as PNG in memory, as the capture's
// writing thread encodes them. "bytes" is the mean file size, "ms" the mean
// time per frame; the capture keeps up when that stays under the time the
// show takes to draw and read a frame (bench_capture_pipeline). The level
// the tools use is dunes::framePngLevel.

#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"
#include "tools/dunes/ImageFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

void encodeFrames(benchmark::State& state)
{
    const int level = int(state.range(0));
    const auto& frames = sampleFrames();
    if (frames.empty()) {
        state.SkipWithError("no headless display to draw the frames");
        return;
    }
    double bytes = 0;
    double seconds = 0;
    long count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& rgb : frames) {
            std::string reason;
            const std::vector<std::uint8_t> png =
                dunes::encodePng(OfflineShow::width, OfflineShow::height, rgb.data(), 3, level, reason);
            bytes += double(png.size());
            ++count;
            benchmark::DoNotOptimize(png.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["bytes"] = bytes / double(count);
    state.counters["ms"] = 1000.0 * seconds / double(count);
    state.SetLabel(level == dunes::framePngLevel ? "the tools' level" : "");
}
BENCHMARK(encodeFrames)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
