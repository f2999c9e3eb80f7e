// What splitting the capture costs: each part takes its scene, unseen, from
// the scene's own first frame up to the part's first frame (its lead-in),
// which the one-machine capture does only once. For the whole show at the
// upload preset's 60 fps split into N parts (`dunes capture --for-upload
// --part K/N`):
//   recorded     frames the parts record (the whole show, whatever N)
//   lead_in      lead-in frames of all parts: their scenes taken through them
//   longest      the longest lead-in of any part
//   drawn        lead-in frames drawn: the last of each lead-in (into one
//                pixel), the others only move their scene on
//                (app::Demo::leadIn)
//   share_pct    drawn as a share of every frame drawn, in %
//   lead_in_s    wall time of all parts' lead-ins, taken through one after
//                another on the headless display, seconds; beside it an
//                upload frame takes about a second on llvmpipe (README)
// The frames come from the plans the capture itself makes
// (show::planRecording, show::partOfRecording). The show is opened small:
// what a lead-in costs is the scenes' own state, whatever the size.

#include "show/MomentPlan.h"
#include "show/OfflineShow.h"
#include "tools/dunes/CapturePart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace {

constexpr double uploadFps = 60.0;

// The show and its whole plan at the upload rate, made once.
struct PlannedShow {
    std::unique_ptr<show::OfflineShow> show;
    show::RecordingPlan whole;
};

PlannedShow* plannedShow()
{
    static std::unique_ptr<PlannedShow> planned = [] {
        auto made = std::make_unique<PlannedShow>();
        made->show = std::make_unique<show::OfflineShow>(64, 48);
        std::string error;
        app::ShowMoment ended;
        if (!made->show->open(error) || !show::planRecording(*made->show, uploadFps, 0.0, -1.0, made->whole, ended)) {
            std::fprintf(stderr, "bench_capture_split: the show cannot be planned: %s\n", error.c_str());
            made.reset();
        }
        return made;
    }();
    return planned.get();
}

void leadInShare(benchmark::State& state)
{
    PlannedShow* planned = plannedShow();
    if (planned == nullptr) {
        state.SkipWithError("no show to plan");
        return;
    }
    const show::RecordingPlan& whole = planned->whole;
    const long count = long(state.range(0));
    long leadIn = 0, longest = 0, drawn = 0, recorded = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        leadIn = longest = drawn = recorded = 0;
        seconds = 0.0;
        for (long k = 0; k < count; ++k) {
            const dunes::FrameSpan span =
                dunes::partFrames({whole.firstFrame, whole.endFrame}, dunes::CapturePart{k, count});
            const show::RecordingPlan part = show::partOfRecording(whole, span.first, span.end);
            leadIn += long(part.leadIn);
            longest = std::max(longest, long(part.leadIn));
            drawn += part.leadIn > 0 ? 1 : 0;
            recorded += part.endFrame - part.firstFrame;
            // As a part's own process finds them: every scene before its first frame.
            planned->show->rewindScenes();
            const auto start = std::chrono::steady_clock::now();
            if (!planned->show->leadIn(std::span<const app::ShowMoment>(part.frames).first(part.leadIn))) {
                state.SkipWithError("a lead-in was cut short");
                return;
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    state.counters["recorded"] = double(recorded);
    state.counters["lead_in"] = double(leadIn);
    state.counters["longest"] = double(longest);
    state.counters["drawn"] = double(drawn);
    state.counters["share_pct"] = 100.0 * double(drawn) / double(drawn + recorded);
    state.counters["lead_in_s"] = seconds;
}

BENCHMARK(leadInShare)->ArgName("parts")->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
