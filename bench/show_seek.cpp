// What a viewer's seek costs at 640 x 480 on the headless display (Mesa
// llvmpipe), per scene at its worst: the last moment before the next scene
// starts, whose lead-in is the whole scene. The goal is a seek within 33 ms
// of processor time (a frame at 30 fps) for any moment, beside its first
// frame, which costs what the frame after it does.
//
// seekScene times the seek as the transport makes it: the plan from the
// song positions found once (with the player's snapshots along the song,
// from the same mix), every scene rewound, the scene's lead-in moved on
// without drawing (its last frame drawn into a one-pixel scissor), the song
// started again from the moment (from the nearest snapshot, its first block
// mixed and handed over, the ring refilled behind it), and the first frame
// drawn and finished. drawnLeadIn times the lead-in as it was made before:
// every lead-in frame drawn through the one-pixel scissor, for the
// comparison; it runs once per scene, being slow.
//
// cpu_ms is the processor time of the whole process per seek, in which
// llvmpipe's rasteriser threads work beside the main one; song_cpu_ms,
// leadIn_cpu_ms and frame_cpu_ms are its song restart, its lead-in and its
// first frame (drawn as any frame is), the rest the plan and the rewind.
// ms is wall time, to be read against
// "load1", the one-minute load average at the end of the run, since the
// machine may be shared. leadInFrames is the lead-in's length.
//
// songRestart times the song's restart alone at the same moments, without
// a picture: /1 from the snapshots, /0 mixed from the song's start as a
// player without them does, for the comparison.

#include "Clocks.h"
#include "data/SongBlob.h"
#include "music/MusicPlayer.h"
#include "show/MusicSongPlayer.h"
#include "show/OfflineShow.h"
#include "show/ShowStart.h"
#include "show/ShowTimeline.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace show;
using namespace bench;

namespace {

// One show for every benchmark: opening it builds every texture.
struct SeekShow {
    std::unique_ptr<OfflineShow> show;
    HeardPositions positions;
    std::string error;

    bool open()
    {
        if (show)
            return true;
        show = std::make_unique<OfflineShow>();
        if (!show->open(error) || !positions.find(error, &show->player().player().snapshots())) {
            show.reset();
            return false;
        }
        return true;
    }

    // The scene's worst moment: a block before the next scene (or the
    // show's end).
    double worstMoment(int scene) const
    {
        const double end = scene + 1 < show::sceneCount ? positions.sceneStart(scene + 1) : positions.showEnd();
        return end - 0.02;
    }
};

SeekShow& seekShow()
{
    static SeekShow shared;
    return shared;
}

void report(benchmark::State& state, double cpu, double wall, std::size_t leadIn)
{
    const double runs = double(state.iterations());
    state.counters["cpu_ms"] = cpu / runs * 1e3;
    state.counters["ms"] = wall / runs * 1e3;
    state.counters["leadInFrames"] = double(leadIn);
    state.counters["load1"] = loadAverage();
}

// The process's processor time spent in step, added to total.
template <typename Step>
void countCpu(double& total, Step step)
{
    const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    step();
    total += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
}

void seekScene(benchmark::State& state)
{
    SeekShow& seek = seekShow();
    if (!seek.open()) {
        state.SkipWithError(seek.error.c_str());
        return;
    }
    const int scene = int(state.range(0));
    const double time = seek.worstMoment(scene);
    double cpu = 0.0;
    double wall = 0.0;
    double song = 0.0;
    double leadInCpu = 0.0;
    double frame = 0.0;
    std::size_t leadIn = 0;
    for (auto _ : state) {
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double wallStart = wallSeconds();
        ShowStart start;
        std::string error;
        if (!planShowStart(seek.positions, time, start, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        seek.show->rewindScenes();
        countCpu(leadInCpu, [&] { seek.show->leadIn(start.leadIn); });
        countCpu(song, [&] {
            // The output thread's part too: the hand-over and the refill.
            seek.show->player().restartFrom(start.songFrame);
            seek.show->player().player().service();
        });
        countCpu(frame, [&] {
            seek.show->drawFrameAt(start.moment.time, start.moment.order, start.moment.row);
            glFinish();
        });
        cpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        wall += wallSeconds() - wallStart;
        leadIn = start.leadIn.size();
    }
    report(state, cpu, wall, leadIn);
    state.counters["song_cpu_ms"] = song / double(state.iterations()) * 1e3;
    state.counters["leadIn_cpu_ms"] = leadInCpu / double(state.iterations()) * 1e3;
    state.counters["frame_cpu_ms"] = frame / double(state.iterations()) * 1e3;
}

void songRestart(benchmark::State& state)
{
    SeekShow& seek = seekShow();
    if (!seek.open()) {
        state.SkipWithError(seek.error.c_str());
        return;
    }
    const bool quick = state.range(1) != 0;
    music::MusicPlayer player;
    if (!player.open(app::Demo::audioRate, std::make_unique<platform::OfflineAudioDevice>())) {
        state.SkipWithError("the offline output does not open");
        return;
    }
    if (quick)
        player.snapshots() = seek.show->player().player().snapshots();
    if (!player.start(data::embeddedSongBlob)) {
        state.SkipWithError("the embedded song does not start");
        return;
    }
    const std::int64_t frame = songFrameAt(seek.worstMoment(int(state.range(0))));
    double cpu = 0.0;
    for (auto _ : state) {
        countCpu(cpu, [&] {
            benchmark::DoNotOptimize(player.restartFrom(frame));
            player.service();
        });
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations()) * 1e3;
    player.stop();
}

void drawnLeadIn(benchmark::State& state)
{
    SeekShow& seek = seekShow();
    if (!seek.open()) {
        state.SkipWithError(seek.error.c_str());
        return;
    }
    const int scene = int(state.range(0));
    ShowStart start;
    std::string error;
    if (!planShowStart(seek.positions, seek.worstMoment(scene), start, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        seek.show->rewindScenes();
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double wallStart = wallSeconds();
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        for (const app::ShowMoment& m : start.leadIn)
            seek.show->drawFrameAt(m.time, m.order, m.row);
        glDisable(GL_SCISSOR_TEST);
        glFinish();
        cpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        wall += wallSeconds() - wallStart;
    }
    report(state, cpu, wall, start.leadIn.size());
}

} // namespace

BENCHMARK(seekScene)->DenseRange(0, show::sceneCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(songRestart)
    ->ArgsProduct({benchmark::CreateDenseRange(0, show::sceneCount - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(drawnLeadIn)
    ->DenseRange(0, show::sceneCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
