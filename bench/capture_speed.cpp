// Capture speed at 640 x 480 on the headless display (Mesa llvmpipe): one
// benchmark per scene and one over the whole show, and where each scene's
// frame time goes.
//
// captureScene times what `dunes capture` does per frame: draw at t = k / 60
// with the song position heard at t, then read the frame back. splitScene
// draws each moment again in variants that leave part of the pipeline out:
//   full        draw + glFinish                   calls + geometry + fill
//   scissored   1 x 1 scissor box + glFinish      calls + geometry: every
//               triangle and clear is culled before rasterisation (and
//               before binning into tiles, so binning counts as fill)
//   discarded   GL_RASTERIZER_DISCARD + glFinish  calls + vertex processing,
//               no triangle setup
//   refused     into a framebuffer with no        calls only: every call is
//               attachments + glFinish            issued, every draw and clear
//                                                 refused before the driver
//   read-back   readFrame alone
// ms_* are wall times; cpu_ms_* are CPU times of the whole process, which on
// an idle machine run on two rasteriser threads at once for the fill.
// Redrawing a moment is safe for the scenes: frameDelta is 0, so decays and
// beats stand still. Pipeline statistics queries count the vertices, the
// primitives reaching the rasteriser and the fragments shaded.
//
// The machine may be shared: "load1" is the one-minute load average at the
// end of each run, to read the wall times against.

#define GL_GLEXT_PROTOTYPES
#include "app/OfflineShow.h"
#include "app/SceneSchedule.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double captureFps = 60.0;
// Whole-show sampling: every 29th frame (not a divisor of a row's length in
// frames, so samples fall on every part of a row), about 240 frames.
constexpr long showStride = 29;

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double loadAverage()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

struct Position {
    int order;
    int row;
};

// The opened show and the song position of every capture frame up to the
// show's end, found once as the capture finds them.
struct CaptureShow {
    OfflineShow show;
    bool open = false;
    std::string error;
    std::vector<Position> positions;
    std::array<long, sceneCount> firstFrame{};
    std::array<long, sceneCount> endFrame{};
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(std::size_t(OfflineShow::width) * OfflineShow::height * 3);
    // Bound while drawing, it refuses every draw and clear: what is left is
    // the cost of issuing the calls.
    GLuint incompleteFramebuffer = 0;
    std::array<GLuint, 3> queries{};

    // The capture's last measured frame time per scene, for the weighted
    // whole-show figure.
    std::array<double, sceneCount> secondsPerFrame{};

    void openShow()
    {
        open = show.open(error);
        if (!open)
            return;
        for (long k = 0;; ++k) {
            show.seek(double(k) / captureFps);
            const Position p{show.order(), show.row()};
            if (chooseScene(p.order, p.row) == endOfShow)
                break;
            positions.push_back(p);
        }
        firstFrame.fill(-1);
        for (long k = 0; k < long(positions.size()); ++k) {
            const int scene = chooseScene(positions[std::size_t(k)].order, positions[std::size_t(k)].row);
            if (firstFrame[std::size_t(scene)] < 0)
                firstFrame[std::size_t(scene)] = k;
            endFrame[std::size_t(scene)] = k + 1;
        }
        glGenFramebuffers(1, &incompleteFramebuffer);
        glGenQueries(GLsizei(queries.size()), queries.data());
    }

    double time(long k) const { return double(k) / captureFps; }

    void draw(long k)
    {
        const Position p = positions[std::size_t(k)];
        show.drawFrameAt(time(k), p.order, p.row);
    }

    // One frame as the capture makes it.
    bool capture(long k)
    {
        draw(k);
        return show.readFrame(rgb.data());
    }
};

CaptureShow* captureShow = nullptr;

// Frames of scene (0..7) run forward from the middle of its stretch of the
// show, and start there again past its end; each benchmark keeps its own
// place so the scenes' clocks only move forward within a run.
class SceneFrames {
public:
    SceneFrames(const CaptureShow& c, std::size_t scene, long& next)
        : middle_((c.firstFrame[scene] + c.endFrame[scene]) / 2), end_(c.endFrame[scene]), next_(next)
    {
        if (next_ < middle_ || next_ >= end_)
            next_ = middle_;
    }
    long take()
    {
        const long k = next_;
        next_ = k + 1 < end_ ? k + 1 : middle_;
        return k;
    }
    long middle() const { return middle_; }

private:
    long middle_;
    long end_;
    long& next_;
};

bool sceneUsable(benchmark::State& state)
{
    if (captureShow == nullptr || !captureShow->open) {
        state.SkipWithError(captureShow ? captureShow->error.c_str() : "no show");
        return false;
    }
    if (captureShow->firstFrame[std::size_t(state.range(0))] < 0) {
        state.SkipWithError("the scene never plays");
        return false;
    }
    return true;
}

void labelScene(benchmark::State& state, const CaptureShow& c, long middle)
{
    char label[48];
    std::snprintf(label, sizeof label, "from %.2f s, order %d", c.time(middle), c.positions[std::size_t(middle)].order);
    state.SetLabel(label);
}

// The capture's own loop for one scene: draw, read back.
void captureScene(benchmark::State& state)
{
    if (!sceneUsable(state))
        return;
    CaptureShow& c = *captureShow;
    const std::size_t scene = std::size_t(state.range(0));
    static std::array<long, sceneCount> next{};
    SceneFrames frames(c, scene, next[scene]);

    const double wall = wallSeconds();
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        if (!c.capture(frames.take())) {
            state.SkipWithError("the frame could not be read back");
            return;
        }
    }
    const double n = double(state.iterations());
    if (n == 0.0)
        return;
    const double frame = (wallSeconds() - wall) / n;
    c.secondsPerFrame[scene] = frame;
    state.counters["fps"] = 1.0 / frame;
    state.counters["ms_frame"] = frame * 1000.0;
    state.counters["cpu_ms_frame"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / n * 1000.0;
    state.counters["show_frames"] = double(c.endFrame[scene] - c.firstFrame[scene]);
    state.counters["load1"] = loadAverage();
    labelScene(state, c, frames.middle());
}
BENCHMARK(captureScene)
    ->DenseRange(0, sceneCount - 1, 1)
    ->ArgName("scene")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Wall time, whole-process CPU time (llvmpipe's rasteriser threads
// included) and the CPU time of this thread, which issues the calls and does
// llvmpipe's vertex processing, triangle setup and binning.
struct Cost {
    double wall = 0.0;
    double cpu = 0.0;
    double threadCpu = 0.0;
};

class CostTimer {
public:
    CostTimer()
        : wall_(wallSeconds()), cpu_(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID)),
          threadCpu_(cpuSeconds(CLOCK_THREAD_CPUTIME_ID))
    {
    }
    void addTo(Cost& cost) const
    {
        cost.wall += wallSeconds() - wall_;
        cost.cpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_;
        cost.threadCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadCpu_;
    }

private:
    double wall_;
    double cpu_;
    double threadCpu_;
};

struct FrameSplit {
    Cost full;
    Cost scissored;
    Cost discarded;
    Cost refused;
    Cost readBack;
    double vertices = 0.0;
    double primitives = 0.0;
    double fragments = 0.0;
};

// Frame k drawn between two glFinish calls, with the state the caller set
// around it.
void drawFinished(CaptureShow& c, long k, Cost& cost)
{
    glFinish();
    const CostTimer timer;
    c.draw(k);
    glFinish();
    timer.addTo(cost);
}

void measureSplit(CaptureShow& c, long k, FrameSplit& sum)
{
    drawFinished(c, k, sum.full);
    {
        const CostTimer timer;
        c.show.readFrame(c.rgb.data());
        timer.addTo(sum.readBack);
    }

    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    drawFinished(c, k, sum.scissored);
    glDisable(GL_SCISSOR_TEST);

    glEnable(GL_RASTERIZER_DISCARD);
    drawFinished(c, k, sum.discarded);
    glDisable(GL_RASTERIZER_DISCARD);

    glBindFramebuffer(GL_FRAMEBUFFER, c.incompleteFramebuffer);
    drawFinished(c, k, sum.refused);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    while (glGetError() != GL_NO_ERROR) {
    }

    glBeginQuery(GL_VERTICES_SUBMITTED_ARB, c.queries[0]);
    glBeginQuery(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, c.queries[1]);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, c.queries[2]);
    c.draw(k);
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glEndQuery(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB);
    glEndQuery(GL_VERTICES_SUBMITTED_ARB);
    std::array<GLuint64, 3> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        glGetQueryObjectui64v(c.queries[i], GL_QUERY_RESULT, &counts[i]);
    sum.vertices += double(counts[0]);
    sum.primitives += double(counts[1]);
    sum.fragments += double(counts[2]);
}

// Where one scene's frame time goes. Each frame is drawn once to move the
// scene's clock there, then again in every variant; an iteration's time is
// the plain draw + read-back.
void splitScene(benchmark::State& state)
{
    if (!sceneUsable(state))
        return;
    CaptureShow& c = *captureShow;
    const std::size_t scene = std::size_t(state.range(0));
    static std::array<long, sceneCount> next{};
    SceneFrames frames(c, scene, next[scene]);

    FrameSplit sum;
    for (auto _ : state) {
        const long k = frames.take();
        c.draw(k);
        const double full = sum.full.wall + sum.readBack.wall;
        measureSplit(c, k, sum);
        state.SetIterationTime(sum.full.wall + sum.readBack.wall - full);
    }
    const double n = double(state.iterations());
    if (n == 0.0)
        return;
    const auto perFrame = [&](const char* name, double seconds) { state.counters[name] = seconds / n * 1000.0; };
    perFrame("ms_fill", sum.full.wall - sum.scissored.wall);
    perFrame("ms_geometry", sum.scissored.wall - sum.refused.wall);
    perFrame("ms_vertex", sum.discarded.wall - sum.refused.wall);
    perFrame("ms_setup", sum.scissored.wall - sum.discarded.wall);
    perFrame("ms_calls", sum.refused.wall);
    perFrame("ms_readback", sum.readBack.wall);
    perFrame("cpu_ms_fill", sum.full.cpu - sum.scissored.cpu);
    perFrame("cpu_ms_geometry", sum.scissored.cpu - sum.refused.cpu);
    perFrame("cpu_ms_calls", sum.refused.cpu);
    perFrame("cpu_ms_readback", sum.readBack.cpu);
    perFrame("cpu_ms_raster", sum.full.cpu - sum.full.threadCpu);
    perFrame("cpu_ms_main", sum.full.threadCpu);
    perFrame("cpu_ms_binning", sum.full.threadCpu - sum.scissored.threadCpu);
    state.counters["vertices"] = sum.vertices / n;
    state.counters["primitives"] = sum.primitives / n;
    state.counters["fragments"] = sum.fragments / n;
    state.counters["overdraw"] = sum.fragments / n / double(OfflineShow::width * OfflineShow::height);
    state.counters["load1"] = loadAverage();
    labelScene(state, c, frames.middle());
}
BENCHMARK(splitScene)
    ->DenseRange(0, sceneCount - 1, 1)
    ->ArgName("scene")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Every 29th frame of the show, in order, one pass (registered once the
// show's length is known): the average the capture sees. "fps_from_scenes" weighs the scene benchmarks' frame times
// by how many frames each scene has in the show, when they all ran first.
void captureWholeShow(benchmark::State& state)
{
    if (captureShow == nullptr || !captureShow->open) {
        state.SkipWithError(captureShow ? captureShow->error.c_str() : "no show");
        return;
    }
    CaptureShow& c = *captureShow;
    const long total = long(c.positions.size());
    long k = 0;
    double wall = 0.0;
    long frames = 0;
    for (auto _ : state) {
        const double start = wallSeconds();
        if (!c.capture(k)) {
            state.SkipWithError("the frame could not be read back");
            return;
        }
        wall += wallSeconds() - start;
        ++frames;
        k += showStride;
        if (k >= total)
            k = 0;
    }
    if (frames == 0)
        return;
    state.counters["fps"] = double(frames) / wall;
    state.counters["ms_frame"] = wall / double(frames) * 1000.0;
    state.counters["show_frames"] = double(total);
    state.counters["capture_minutes"] = double(total) * wall / double(frames) / 60.0;
    double weighted = 0.0;
    bool allScenes = true;
    for (std::size_t s = 0; s < sceneCount; ++s) {
        allScenes = allScenes && c.secondsPerFrame[s] > 0.0;
        weighted += double(c.endFrame[s] - c.firstFrame[s]) * c.secondsPerFrame[s];
    }
    if (allScenes)
        state.counters["fps_from_scenes"] = double(total) / weighted;
    state.counters["load1"] = loadAverage();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Owned here rather than as a static: the display goes before exit.
    auto show = std::make_unique<CaptureShow>();
    show->openShow();
    captureShow = show.get();
    if (show->open) {
        benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        benchmark::AddCustomContext("gl_version", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        const long samples = (long(show->positions.size()) + showStride - 1) / showStride;
        benchmark::RegisterBenchmark("captureWholeShow", captureWholeShow)
            ->Iterations(samples)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    } else {
        std::fprintf(stderr, "bench_capture_speed: %s\n", show->error.c_str());
    }
    char load[32];
    std::snprintf(load, sizeof load, "%.2f", loadAverage());
    benchmark::AddCustomContext("load_average_at_start", load);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (show->open) {
        glDeleteQueries(GLsizei(show->queries.size()), show->queries.data());
        glDeleteFramebuffers(1, &show->incompleteFramebuffer);
    }
    captureShow = nullptr;
    return 0;
}
