// What drawing the show at a screen's own resolution costs, headless on
// Mesa's llvmpipe (the software renderer, as a machine without a graphics
// card has it):
//
// SceneCost/S/Z   scene S's frame at size Z (0: 640 x 480, 1: 1280 x 960,
//                 2: 1920 x 1440), its moments a second apart over its
//                 whole stretch of the show, each drawn and finished
//                 (glFinish), not read back. "ms_frame" is the wall time
//                 per frame, "ratio" that over the same scene at 640 x 480
//                 (the 640 x 480 runs come first). The pixel ratios are 4
//                 and 9: a fill-bound frame costs about as much more.
//                 "cpu_ms_frame" and "cpu_ratio" are the same in processor
//                 time of the whole process (the renderer's threads too),
//                 which other work on the machine stretches far less.
// LiveShow/D      the show as the desktop plays it at 1920 x 1080 (a 1440 x
//                 1080 picture), its clock the wall clock, frames drawn as
//                 fast as they finish, with the step-down (D = 1) or without
//                 (D = 0): "fps_N" the frames per second while scene N
//                 played, "height_N" the mean height its picture was drawn
//                 at. One run of the whole show each.
//
// "load1" is the one-minute load average at the end of each run.

#include "Clocks.h"
#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace app;
using namespace show;
using namespace bench;

namespace {

struct Size {
    int width;
    int height;
};
constexpr std::array<Size, 3> sizes = {{{640, 480}, {1280, 960}, {1920, 1440}}};

struct Moment {
    double time;
    int order;
    int row;
};

// One show at a time, the size the running benchmark asks for.
struct SizedShow {
    std::unique_ptr<OfflineShow> show;
    int sizeIndex = -1;
    std::array<std::vector<Moment>, sceneCount> moments;

    bool openAt(int index, std::string& error)
    {
        if (index == sizeIndex)
            return true;
        show.reset();
        show = std::make_unique<OfflineShow>(sizes[std::size_t(index)].width, sizes[std::size_t(index)].height);
        if (!show->open(error))
            return false;
        sizeIndex = index;
        for (auto& list : moments)
            list.clear();
        for (long k = 0;; ++k) {
            const double time = double(k);
            show->seek(time);
            const int scene = timeline.chooseScene(show->order(), show->row());
            if (scene == endOfShow)
                break;
            moments[std::size_t(scene)].push_back({time, show->order(), show->row()});
        }
        return true;
    }
};

SizedShow sized;
std::array<double, sceneCount> smallCost{};
std::array<double, sceneCount> smallCpu{};

void SceneCost(benchmark::State& state)
{
    const int scene = int(state.range(0));
    const int sizeIndex = int(state.range(1));
    std::string error;
    if (!sized.openAt(sizeIndex, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<Moment>& moments = sized.moments[std::size_t(scene)];
    // The scene's clock brought to its first moment.
    sized.show->drawFrameAt(moments.front().time, moments.front().order, moments.front().row);
    glFinish();
    double seconds = 0.0;
    double cpu = 0.0;
    long frames = 0;
    for (auto _ : state) {
        const double start = wallSeconds();
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (const Moment& m : moments)
            sized.show->drawFrameAt(m.time, m.order, m.row);
        glFinish();
        const double spent = wallSeconds() - start;
        cpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        state.SetIterationTime(spent);
        seconds += spent;
        frames += long(moments.size());
    }
    const double perFrame = seconds / double(frames);
    const double cpuPerFrame = cpu / double(frames);
    if (sizeIndex == 0) {
        smallCost[std::size_t(scene)] = perFrame;
        smallCpu[std::size_t(scene)] = cpuPerFrame;
    }
    state.counters["ms_frame"] = perFrame * 1000.0;
    state.counters["cpu_ms_frame"] = cpuPerFrame * 1000.0;
    if (smallCost[std::size_t(scene)] > 0.0)
        state.counters["ratio"] = perFrame / smallCost[std::size_t(scene)];
    if (smallCpu[std::size_t(scene)] > 0.0)
        state.counters["cpu_ratio"] = cpuPerFrame / smallCpu[std::size_t(scene)];
    state.counters["load1"] = loadAverage();
}

void LiveShow(benchmark::State& state)
{
    const bool stepDown = state.range(0) != 0;
    for (auto _ : state) {
        sized.show.reset();
        sized.sizeIndex = -1;
        OfflineShow show(1920, 1080);
        std::string error;
        if (!show.open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (stepDown)
            show.enableStepDown(480);
        std::array<long, sceneCount> frames{};
        std::array<double, sceneCount> heights{};
        std::array<double, sceneCount> first{};
        std::array<double, sceneCount> last{};
        const double start = wallSeconds();
        int previous = 0;
        for (;;) {
            const double now = wallSeconds() - start;
            const int scene = show.drawFrame(now);
            // A frame slower than the song's last rows can step past the
            // end, where the song starts over: the show is over then too.
            if (scene == endOfShow || scene < previous)
                break;
            previous = scene;
            glFinish();
            const double done = wallSeconds() - start;
            show.stepDownAfterFrame(done);
            const std::size_t s = std::size_t(scene);
            if (frames[s] == 0)
                first[s] = now;
            last[s] = done;
            ++frames[s];
            heights[s] += show.picture().height;
        }
        state.SetIterationTime(wallSeconds() - start);
        for (std::size_t s = 0; s < sceneCount; ++s) {
            const std::string n = std::to_string(s + 1);
            state.counters["fps_" + n] = frames[s] > 1 ? double(frames[s]) / (last[s] - first[s]) : 0.0;
            state.counters["height_" + n] = frames[s] > 0 ? heights[s] / double(frames[s]) : 0.0;
        }
    }
    state.counters["load1"] = loadAverage();
}

} // namespace

BENCHMARK(SceneCost)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {1}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {2}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LiveShow)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
