// Capture speed at 640 x 480 on the headless display (Mesa llvmpipe): one
// benchmark per scene, one over the whole show, and where each scene's frame
// time goes.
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
//                                                 is refused before the driver
//   read-back   readFrame alone
// ms_* are wall times; cpu_ms_* are CPU times of the whole process, in which
// llvmpipe's two rasteriser threads do the fill side by side. Pipeline
// statistics queries count the vertices, the primitives reaching the
// rasteriser and the fragments shaded; an occlusion query counts the pixels
// the triangles cover. llvmpipe shades whole 4 x 4 blocks, so small triangles
// shade more fragments than they cover: "overdraw" is fragments shaded per
// pixel of the frame, "coverage" pixels covered per pixel of the frame.
//
// Scenes keep state from frame to frame (start times, decaying hits), so each
// scene's clock only moves forward: a scene is first drawn at its own first
// frame, as in the show, then from a second and a half in; redrawing a
// moment leaves frameDelta at 0. Wherever a benchmark would take a scene
// back in time, the show is opened afresh first.
//
// The machine may be shared: "load1" is the one-minute load average at the
// end of each run, to read the wall times against.

#define GL_GLEXT_PROTOTYPES
#include "Clocks.h"
#include "show/MomentPlan.h"
#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace app;
using namespace show;
using namespace bench;

namespace {

constexpr double captureFps = 60.0;
// Where a scene's benchmark frames start: past the fade-ins that open scenes.
constexpr long sceneLeadFrames = 90;
// Frames per run of captureScene and of splitScene: fixed, so a later run
// draws the same moments.
constexpr long captureFrames = 60;
constexpr long splitFrames = 20;
// Whole-show sampling: every 29th frame of each scene from its first (29 is
// no divisor of a row's 6.52 frames, so samples fall on every part of a row).
constexpr long showStride = 29;

// The song position of every capture frame up to the show's end, found once
// as the capture finds them, and each scene's stretch of frames.
struct ShowFrames {
    std::vector<ShowMoment> positions;
    std::array<long, sceneCount> first{};
    std::array<long, sceneCount> end{};

    void find(OfflineShow& show)
    {
        RecordingPlan plan;
        ShowMoment ended;
        if (planRecording(show, captureFps, 0.0, -1.0, plan, ended))
            positions = std::move(plan.frames);
        first.fill(-1);
        for (long k = 0; k < long(positions.size()); ++k) {
            const std::size_t scene = std::size_t(sceneOf(k));
            if (first[scene] < 0)
                first[scene] = k;
            end[scene] = k + 1;
        }
    }
    int sceneOf(long k) const
    {
        return timeline.chooseScene(positions[std::size_t(k)].order, positions[std::size_t(k)].row);
    }
    static double time(long k) { return double(k) / captureFps; }
};

// The opened show and the GL objects the split needs. Knows the last frame
// each scene drew, to keep every scene's clock moving forward.
class CaptureShow {
public:
    bool open()
    {
        close();
        show_ = std::make_unique<OfflineShow>();
        if (!show_->open(error_)) {
            show_.reset();
            return false;
        }
        if (frames_.positions.empty())
            frames_.find(*show_);
        lastDrawn_.fill(-1);
        glGenFramebuffers(1, &incompleteFramebuffer);
        glGenQueries(GLsizei(queries.size()), queries.data());
        return true;
    }

    void close()
    {
        if (!show_)
            return;
        glDeleteQueries(GLsizei(queries.size()), queries.data());
        glDeleteFramebuffers(1, &incompleteFramebuffer);
        show_.reset();
    }

    bool isOpen() const { return show_ != nullptr; }
    const std::string& error() const { return error_; }
    const ShowFrames& frames() const { return frames_; }

    // Before a run that starts at frame k: a fresh show if a scene would go
    // back in time, and the scene's own first frame if it has not drawn yet.
    bool prepare(long k)
    {
        const std::size_t scene = std::size_t(frames_.sceneOf(k));
        if (lastDrawn_[scene] > k && !open())
            return false;
        if (lastDrawn_[scene] < 0 && k != frames_.first[scene])
            draw(frames_.first[scene]);
        return true;
    }

    // Before a run over the whole show: every scene fresh.
    bool prepareFresh()
    {
        const bool fresh = std::all_of(lastDrawn_.begin(), lastDrawn_.end(), [](long k) { return k < 0; });
        return fresh || open();
    }

    void draw(long k)
    {
        const ShowMoment& p = frames_.positions[std::size_t(k)];
        show_->drawFrameAt(ShowFrames::time(k), p.order, p.row);
        lastDrawn_[std::size_t(frames_.sceneOf(k))] = k;
    }

    bool readFrame() { return show_->readFrame(rgb_.data()); }

    // One frame as the capture makes it.
    bool capture(long k)
    {
        draw(k);
        return readFrame();
    }

    // The next frame of scene for a benchmark run: from sceneLeadFrames in,
    // forward, staying on the scene's last frame once its stretch is used up.
    long nextSceneFrame(std::size_t scene)
    {
        const long lead = std::min(frames_.first[scene] + sceneLeadFrames, frames_.end[scene] - 1);
        return std::max(lead, std::min(lastDrawn_[scene] + 1, frames_.end[scene] - 1));
    }

    // Bound while drawing, it refuses every draw and clear: what is left is
    // the cost of issuing the calls.
    GLuint incompleteFramebuffer = 0;
    std::array<GLuint, 4> queries{};
    // Each scene's measured capture frame time, for the weighted whole-show
    // figure.
    std::array<double, sceneCount> secondsPerFrame{};

private:
    std::unique_ptr<OfflineShow> show_;
    std::string error_;
    ShowFrames frames_;
    std::array<long, sceneCount> lastDrawn_{};
    std::vector<std::uint8_t> rgb_ =
        std::vector<std::uint8_t>(std::size_t(OfflineShow::width) * OfflineShow::height * 3);
};

CaptureShow* captureShow = nullptr;

bool showUsable(benchmark::State& state)
{
    if (captureShow == nullptr || !captureShow->isOpen()) {
        state.SkipWithError(captureShow != nullptr ? captureShow->error().c_str() : "no show");
        return false;
    }
    return true;
}

void labelScene(benchmark::State& state, long firstFrame, long lastFrame)
{
    const ShowFrames& frames = captureShow->frames();
    char label[64];
    std::snprintf(label, sizeof label, "%.2f-%.2f s, order %d", ShowFrames::time(firstFrame),
                  ShowFrames::time(lastFrame), frames.positions[std::size_t(firstFrame)].order);
    state.SetLabel(label);
}

// The capture's own loop for one scene (index in range(0)): draw, read back.
void captureScene(benchmark::State& state)
{
    if (!showUsable(state))
        return;
    CaptureShow& c = *captureShow;
    const std::size_t scene = std::size_t(state.range(0));
    const long start = c.nextSceneFrame(scene);
    if (!c.prepare(start)) {
        state.SkipWithError(c.error().c_str());
        return;
    }

    long k = start;
    const double wall = wallSeconds();
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        k = c.nextSceneFrame(scene);
        if (!c.capture(k)) {
            state.SkipWithError("the frame could not be read back");
            return;
        }
    }
    const double n = double(state.iterations());
    const double frame = (wallSeconds() - wall) / n;
    c.secondsPerFrame[scene] = frame;
    state.counters["fps"] = 1.0 / frame;
    state.counters["ms_frame"] = frame * 1000.0;
    state.counters["cpu_ms_frame"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / n * 1000.0;
    state.counters["show_frames"] = double(c.frames().end[scene] - c.frames().first[scene]);
    state.counters["load1"] = loadAverage();
    labelScene(state, start, k);
}
BENCHMARK(captureScene)
    ->DenseRange(0, sceneCount - 1, 1)
    ->ArgName("scene")
    ->Iterations(captureFrames)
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
        : wall_(wallSeconds()),
          cpu_(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID)),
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
    double covered = 0.0;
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
        c.readFrame();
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
    glBeginQuery(GL_SAMPLES_PASSED, c.queries[3]);
    c.draw(k);
    glEndQuery(GL_SAMPLES_PASSED);
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glEndQuery(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB);
    glEndQuery(GL_VERTICES_SUBMITTED_ARB);
    std::array<GLuint64, 4> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        glGetQueryObjectui64v(c.queries[i], GL_QUERY_RESULT, &counts[i]);
    sum.vertices += double(counts[0]);
    sum.primitives += double(counts[1]);
    sum.fragments += double(counts[2]);
    sum.covered += double(counts[3]);
}

// Where one scene's frame time goes. Each frame is drawn once to move the
// scene's clock there, then again in every variant; an iteration's time is
// the plain draw + glFinish + read-back.
void splitScene(benchmark::State& state)
{
    if (!showUsable(state))
        return;
    CaptureShow& c = *captureShow;
    const std::size_t scene = std::size_t(state.range(0));
    const long start = c.nextSceneFrame(scene);
    if (!c.prepare(start)) {
        state.SkipWithError(c.error().c_str());
        return;
    }

    FrameSplit sum;
    long k = start;
    for (auto _ : state) {
        k = c.nextSceneFrame(scene);
        c.draw(k);
        const double before = sum.full.wall + sum.readBack.wall;
        measureSplit(c, k, sum);
        state.SetIterationTime(sum.full.wall + sum.readBack.wall - before);
    }
    const double n = double(state.iterations());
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
    constexpr double framePixels = double(OfflineShow::width * OfflineShow::height);
    state.counters["overdraw"] = sum.fragments / n / framePixels;
    state.counters["coverage"] = sum.covered / n / framePixels;
    state.counters["load1"] = loadAverage();
    labelScene(state, start, k);
}
BENCHMARK(splitScene)
    ->DenseRange(0, sceneCount - 1, 1)
    ->ArgName("scene")
    ->Iterations(splitFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The whole-show sample: every 29th frame of each scene from its first, in
// show order.
std::vector<long> wholeShowSample(const ShowFrames& frames)
{
    std::vector<long> sample;
    for (std::size_t scene = 0; scene < sceneCount; ++scene)
        for (long k = frames.first[scene]; k >= 0 && k < frames.end[scene]; k += showStride)
            sample.push_back(k);
    return sample;
}

// One pass over the show's sample on a fresh show, as the capture meets the
// scenes: the average capture speed. "fps_from_scenes" weighs the scene
// benchmarks' frame times by each scene's share of the show, when they ran
// first.
void captureWholeShow(benchmark::State& state)
{
    if (!showUsable(state))
        return;
    CaptureShow& c = *captureShow;
    const std::vector<long> sample = wholeShowSample(c.frames());
    if (!c.prepareFresh()) {
        state.SkipWithError(c.error().c_str());
        return;
    }
    // The iteration count is the sample's size: the pass never wraps back.
    std::size_t next = 0;
    const double wall = wallSeconds();
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        if (!c.capture(sample[next])) {
            state.SkipWithError("the frame could not be read back");
            return;
        }
        next = (next + 1) % sample.size();
    }
    const double frame = (wallSeconds() - wall) / double(state.iterations());
    state.counters["cpu_ms_frame"] =
        (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / double(state.iterations()) * 1000.0;
    const ShowFrames& frames = c.frames();
    const double total = double(frames.positions.size());
    state.counters["fps"] = 1.0 / frame;
    state.counters["ms_frame"] = frame * 1000.0;
    state.counters["show_frames"] = total;
    state.counters["capture_minutes"] = total * frame / 60.0;
    double weighted = 0.0;
    bool allScenes = true;
    for (std::size_t s = 0; s < sceneCount; ++s) {
        allScenes = allScenes && c.secondsPerFrame[s] > 0.0;
        weighted += double(frames.end[s] - frames.first[s]) * c.secondsPerFrame[s];
    }
    if (allScenes)
        state.counters["fps_from_scenes"] = total / weighted;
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
    captureShow = show.get();
    if (show->open()) {
        benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        benchmark::AddCustomContext("gl_version", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        // A whole pass over the sample, once the show's length is known.
        benchmark::RegisterBenchmark("captureWholeShow", captureWholeShow)
            ->Iterations(std::int64_t(wholeShowSample(show->frames()).size()))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    } else {
        std::fprintf(stderr, "bench_capture_speed: %s\n", show->error().c_str());
    }
    char load[32];
    std::snprintf(load, sizeof load, "%.2f", loadAverage());
    benchmark::AddCustomContext("load_average_at_start", load);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    show->close();
    captureShow = nullptr;
    return 0;
}
