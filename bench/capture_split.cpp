// What splitting the capture costs: each part draws, unseen, the lead-in its
// first frame needs (its scene from the scene's own first frame), which the
// one-machine capture draws only once. For the whole show at the upload
// preset's 60 fps split into N parts (`dunes capture --for-upload --part
// K/N`):
//   recorded     frames the parts record (the whole show, whatever N)
//   lead_in      frames all parts draw unseen before their first one
//   longest      the longest lead-in of any part
//   share_pct    lead_in as a share of every frame drawn, in %
// The frames come from the plans the capture itself makes
// (show::planRecording, show::partOfRecording), so the figures follow
// whatever those plans become; the time a lead-in frame takes beside a
// recorded one is bench_capture_speed's "scissored" beside its "full".
// Planning draws nothing: the show is opened small, for its song position.

#include "dunes/CapturePart.h"
#include "show/MomentPlan.h"
#include "show/OfflineShow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr double uploadFps = 60.0;

// The whole show's plan, made once.
const show::RecordingPlan* wholeShow()
{
    static std::unique_ptr<show::RecordingPlan> plan = [] {
        auto made = std::make_unique<show::RecordingPlan>();
        show::OfflineShow show(64, 48);
        std::string error;
        app::ShowMoment ended;
        if (!show.open(error) || !show::planRecording(show, uploadFps, 0.0, -1.0, *made, ended)) {
            std::fprintf(stderr, "bench_capture_split: the show cannot be planned: %s\n", error.c_str());
            made.reset();
        }
        return made;
    }();
    return plan.get();
}

void leadInShare(benchmark::State& state)
{
    const show::RecordingPlan* whole = wholeShow();
    if (whole == nullptr) {
        state.SkipWithError("no show to plan");
        return;
    }
    const long count = long(state.range(0));
    long leadIn = 0, longest = 0, recorded = 0;
    for (auto _ : state) {
        leadIn = longest = recorded = 0;
        for (long k = 0; k < count; ++k) {
            const dunes::FrameSpan span =
                dunes::partFrames({whole->firstFrame, whole->endFrame}, dunes::CapturePart{k, count});
            const show::RecordingPlan part = show::partOfRecording(*whole, span.first, span.end);
            leadIn += long(part.leadIn);
            longest = std::max(longest, long(part.leadIn));
            recorded += part.endFrame - part.firstFrame;
        }
    }
    state.counters["recorded"] = double(recorded);
    state.counters["lead_in"] = double(leadIn);
    state.counters["longest"] = double(longest);
    state.counters["share_pct"] = 100.0 * double(leadIn) / double(leadIn + recorded);
}

BENCHMARK(leadInShare)->ArgName("parts")->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
