// Geometry submission per scene: the scenes' vertex arrays against the
// immediate-mode baseline (every vertex between glBegin and glEnd, one call
// per attribute, as the scenes sent them before: baseline/), in one run, on the same
// moments, on the headless display (Mesa llvmpipe) at 640 x 480.
//
// A scene's moments lie every half second over its whole stretch of the
// show, with the song position heard at each. Each moment is drawn once to
// bring the scene's clock there, then in both submissions, the order
// alternating from moment to moment:
//   geometry  into GL_RASTERIZER_DISCARD, then glFinish: the calls, the
//             scene's own work per frame and llvmpipe's vertex processing,
//             without triangle setup or fill ("calls + vertex")
//   calls     into a framebuffer with no attachments, which refuses every
//             draw and clear before the driver sees it: the calls and the
//             scene's own work only
//   capture   drawn and read back, as `dunes capture` makes a frame
// A pipeline statistics query counts the vertices each submission sends.
// ms_* are wall times; cpu_ms_* the CPU time of the drawing thread, which
// issues the calls and does llvmpipe's vertex processing: steadier than the
// wall time on a shared machine. "cut" is the immediate-mode figure over the
// arrays' one. The manual time of each run is the arrays' geometry time.
//
// "load1" is the one-minute load average at the end of each run.

#define GL_GLEXT_PROTOTYPES
#include "Clocks.h"
#include "baseline/ImmediateModeBaseline.h"
#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"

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

using namespace app;
using namespace show;
using namespace bench;

namespace {

constexpr double momentsPerSecond = 2.0;

struct Moment {
    double time;
    int order;
    int row;
};

// The show, opened once, and every scene's moments in show order.
struct GeometryShow {
    OfflineShow show;
    std::array<std::vector<Moment>, sceneCount> moments;
    std::vector<std::uint8_t> rgb =
        std::vector<std::uint8_t>(std::size_t(OfflineShow::width) * OfflineShow::height * 3);

    bool open(std::string& error)
    {
        if (!show.open(error))
            return false;
        for (long k = 0;; ++k) {
            const double time = double(k) / momentsPerSecond;
            show.seek(time);
            const int scene = timeline.chooseScene(show.order(), show.row());
            if (scene == endOfShow)
                break;
            moments[std::size_t(scene)].push_back({time, show.order(), show.row()});
        }
        return true;
    }

    void draw(const Moment& m) { show.drawFrameAt(m.time, m.order, m.row); }
};

GeometryShow* geometryShow = nullptr;

struct Cost {
    double wall = 0.0;
    double cpu = 0.0;
};

class CostTimer {
public:
    CostTimer() : wall_(wallSeconds()), cpu_(cpuSeconds(CLOCK_THREAD_CPUTIME_ID)) {}
    void addTo(Cost& cost) const
    {
        cost.wall += wallSeconds() - wall_;
        cost.cpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu_;
    }

private:
    double wall_;
    double cpu_;
};

// One way of submitting: its summed costs and vertex count over a run.
struct Submission {
    bool immediate;
    Cost geometry;
    Cost calls;
    Cost capture;
    double vertices = 0.0;
};

// The GL objects the variants need.
struct Probes {
    GLuint refusingFramebuffer = 0;
    GLuint vertexQuery = 0;
};

void timeMoment(GeometryShow& g, const Probes& probes, const Moment& m, Submission& submission)
{
    setImmediateModeBaseline(submission.immediate);

    glEnable(GL_RASTERIZER_DISCARD);
    glFinish();
    {
        const CostTimer timer;
        g.draw(m);
        glFinish();
        timer.addTo(submission.geometry);
    }
    glDisable(GL_RASTERIZER_DISCARD);

    glBindFramebuffer(GL_FRAMEBUFFER, probes.refusingFramebuffer);
    {
        const CostTimer timer;
        g.draw(m);
        glFinish();
        timer.addTo(submission.calls);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    while (glGetError() != GL_NO_ERROR) {
    }

    {
        const CostTimer timer;
        g.draw(m);
        g.show.readFrame(g.rgb.data());
        timer.addTo(submission.capture);
    }

    glEnable(GL_RASTERIZER_DISCARD);
    glBeginQuery(GL_VERTICES_SUBMITTED_ARB, probes.vertexQuery);
    g.draw(m);
    glEndQuery(GL_VERTICES_SUBMITTED_ARB);
    glDisable(GL_RASTERIZER_DISCARD);
    GLuint64 vertices = 0;
    glGetQueryObjectui64v(probes.vertexQuery, GL_QUERY_RESULT, &vertices);
    submission.vertices += double(vertices);

    setImmediateModeBaseline(false);
}

// One scene (index in range(0)) over all its moments, one moment an
// iteration.
void geometryScene(benchmark::State& state)
{
    GeometryShow& g = *geometryShow;
    const std::vector<Moment>& moments = g.moments[std::size_t(state.range(0))];
    if (moments.empty()) {
        state.SkipWithError("the scene has no moments");
        return;
    }
    Probes probes;
    glGenFramebuffers(1, &probes.refusingFramebuffer);
    glGenQueries(1, &probes.vertexQuery);
    Submission arrays{false, {}, {}, {}};
    Submission immediate{true, {}, {}, {}};
    std::size_t next = 0;
    for (auto _ : state) {
        const Moment& m = moments[next];
        g.draw(m);
        const double before = arrays.geometry.wall;
        if (next % 2 == 0) {
            timeMoment(g, probes, m, arrays);
            timeMoment(g, probes, m, immediate);
        } else {
            timeMoment(g, probes, m, immediate);
            timeMoment(g, probes, m, arrays);
        }
        state.SetIterationTime(arrays.geometry.wall - before);
        next = (next + 1) % moments.size();
    }
    glDeleteQueries(1, &probes.vertexQuery);
    glDeleteFramebuffers(1, &probes.refusingFramebuffer);

    const double n = double(state.iterations());
    auto perFrame = [&](const char* name, double seconds) { state.counters[name] = seconds / n * 1000.0; };
    perFrame("ms_geometry_arrays", arrays.geometry.wall);
    perFrame("ms_geometry_immediate", immediate.geometry.wall);
    perFrame("cpu_ms_geometry_arrays", arrays.geometry.cpu);
    perFrame("cpu_ms_geometry_immediate", immediate.geometry.cpu);
    perFrame("cpu_ms_calls_arrays", arrays.calls.cpu);
    perFrame("cpu_ms_calls_immediate", immediate.calls.cpu);
    state.counters["vertices_arrays"] = arrays.vertices / n;
    state.counters["vertices_immediate"] = immediate.vertices / n;
    state.counters["cut"] = immediate.geometry.wall / arrays.geometry.wall;
    state.counters["cpu_cut"] = immediate.geometry.cpu / arrays.geometry.cpu;
    state.counters["fps_capture_arrays"] = n / arrays.capture.wall;
    state.counters["fps_capture_immediate"] = n / immediate.capture.wall;
    state.counters["load1"] = loadAverage();
    char label[48];
    std::snprintf(label, sizeof label, "%.1f-%.1f s", moments.front().time, moments.back().time);
    state.SetLabel(label);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Owned here rather than as a static: the display goes before exit.
    auto show = std::make_unique<GeometryShow>();
    std::string error;
    if (!show->open(error)) {
        std::fprintf(stderr, "bench_capture_geometry: %s\n", error.c_str());
        return 1;
    }
    geometryShow = show.get();
    benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // In show order, so that every scene's clock only moves forward.
    for (int scene = 0; scene < sceneCount; ++scene)
        benchmark::RegisterBenchmark("geometryScene", geometryScene)
            ->Arg(scene)
            ->ArgName("scene")
            ->Iterations(std::int64_t(show->moments[std::size_t(scene)].size()))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    char load[32];
    std::snprintf(load, sizeof load, "%.2f", loadAverage());
    benchmark::AddCustomContext("load_average_at_start", load);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    geometryShow = nullptr;
    return 0;
}
