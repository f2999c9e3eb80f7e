#include "show/PageShow.h"

#include "app/Extensions.h"
#include "app/OutputRate.h"
#include "app/SceneSchedule.h"
#include "data/SongBlob.h"
#include "platform/Clock.h"
#include "platform/Page.h"
#include "show/PageRefusal.h"
#include "show/PageRequest.h"
#include "show/PageSlices.h"
#include "show/ShowScenes.h"
#include "show/ShowTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace show {

namespace {

// The scenes' clock, in microseconds. With the worklet it runs with the song
// heard (frames played, pauses not), for the moment the frame will be seen:
// where the browser's audio clock runs slow (Firefox on a loaded machine)
// the pictures keep to the sound rather than to the wall. Without sound,
// the page's counter.
std::int64_t showClockMicros()
{
    if (platform::pageSongPlaying())
        return std::llround(platform::pageSongClock() * 1e6 / app::outputRate);
    return std::llround(double(platform::counterNow()) * 1e6 / double(platform::counterFrequency()));
}

} // namespace

int PageShow::open(double from, bool fixedScale)
{
    if (from > 0.0) {
        std::string error;
        if (!planShowStart(from, start_, error))
            return refuseAddress(error);
    }
    app::DemoParts parts;
    auto player = std::make_unique<PageSongPlayer>(start_.songFrame);
    player_ = player.get();
    parts.player = std::move(player);
    parts.display = platform::createWindowDisplay();
    parts.songBlob = data::embeddedSongBlob;
    parts.timeline = timeline;
    parts.timer = std::make_unique<app::FrameTimer>(&showClockMicros, 1000000);
    parts.scenes = createShowScenes();
    // Windowed: full screen is the page's to offer.
    demo_ = std::make_unique<app::Demo>("Over the dunes", 640, 480, 32, false, std::move(parts));
    if (demo_->display() == nullptr)
        return refuseOnPage(3, noWebGl);
    if (!app::hasMultitextureEntryPoints()) {
        app::GLWindow::errorBox("This program needs OpenGL multitexturing (GL_ARB_multitexture), "
                                "which the browser's WebGL does not offer.");
        demo_->releaseDisplay();
        return refuseOnPage(1, "This browser's WebGL lacks multitexturing, which the show needs.");
    }
    // A slow renderer draws a smaller canvas, down to 320 x 240, unless
    // ?scale=fixed holds it at full size.
    if (!fixedScale)
        demo_->enableStepDown(240);
    return 0;
}

double PageShow::heardSeconds() const { return player_->heardFrames() / app::outputRate; }

// Builds the scenes one loading step a frame, so that each piece of the
// bar shows while the next scene builds, then draws the frames before
// ?t=T unseen behind the bar, as the desktop's --from does: a slice of them
// per display frame. False while there is more to do.
bool PageShow::buildFrame()
{
    if (step_ < demo_->loadingStepCount()) {
        const bool stay = demo_->loadingStep(step_);
        ++step_;
        platform::tellPage("loading", double(step_) / demo_->loadingStepCount());
        if (!stay) { // left: no lead-in either; the run ends at its first pass
            step_ = demo_->loadingStepCount();
            leadInNext_ = start_.leadIn.size();
        }
        return false;
    }
    const std::int64_t until = sliceEnd();
    const std::vector<app::ShowMoment>& leadIn = start_.leadIn;
    while (leadInNext_ < leadIn.size() && platform::counterNow() < until) {
        const std::size_t run = std::min(leadInRun, leadIn.size() - leadInNext_);
        if (!demo_->leadIn(std::span(leadIn).subspan(leadInNext_, run)))
            leadInNext_ = leadIn.size(); // left: the run ends at its first pass
        else
            leadInNext_ += run;
    }
    return leadInNext_ == leadIn.size();
}

// The moment the show opens at, drawn over the loading bar and held until
// the click: the page offers a still of the show rather than black.
void PageShow::drawStill()
{
    const std::vector<app::ShowMoment>& leadIn = start_.leadIn;
    const int order = leadIn.empty() ? 0 : leadIn.back().order;
    const int row = leadIn.empty() ? 0 : leadIn.back().row;
    demo_->drawFrame(float(start_.time), order, row, row);
}

// Before the show runs: building, then the still until the click, then the
// song's start.
PageShow::Step PageShow::prepare()
{
    switch (phase_) {
    case Phase::Building:
        if (!buildFrame())
            return Step::Wait;
        drawStill();
        transport_ = std::make_unique<Transport>(*demo_);
        if (std::string error; !transport_->open(error) || !heard_.find(error)) {
            refuseOnPage(1, error);
            return Step::Stop;
        }
        player_->useHeardPositions(&heard_);
        demo_->setControls(this);
        phase_ = Phase::Waiting;
        platform::tellPage("ready", start_.time);
        [[fallthrough]];
    case Phase::Waiting:
        if (!go_)
            return Step::Wait;
        // The song starts, mixed up to the starting moment unheard (in the
        // worklet, or by the program's own player without sound), and the
        // scene is led in again from its first frame: the still was drawn
        // from a lead-in of its own. Held until the song's first block is
        // there: the scenes' clock then starts with the sound, however long
        // the worklet takes.
        if (std::string error; !transport_->begin(start_.time, true, error)) {
            refuseOnPage(1, error);
            return Step::Stop;
        }
        phase_ = Phase::Starting;
        return Step::Run;
    case Phase::Starting:
    case Phase::Running: return Step::Run;
    case Phase::Ended: return Step::Wait; // for "watch it again"
    }
    return Step::Stop;
}

void PageShow::tellScene(int scene, double heard, int order, int row)
{
    if (scene == app::endOfShow) {
        // The display and everything built stay for "watch it again".
        const int code = demo_->endRun();
        phase_ = Phase::Ended;
        end_ = false;
        scene_ = -1;
        std::printf("the show ends at %.3f s (order %d, row %d)\n", heard, order, row);
        platform::tellPage("ended", code);
        return;
    }
    if (scene != scene_) {
        scene_ = scene;
        std::printf("scene %d starts at %.3f s (order %d, row %d)\n", scene + 1, heard, order, row);
        platform::tellPage("scene", scene + 1);
    }
}

bool PageShow::frame()
{
    switch (prepare()) {
    case Step::Wait: return true;
    case Step::Stop: return false;
    case Step::Run: break;
    }

    // The position the pass reads is the one looked at (or refilled) here,
    // for the moment the frame will be seen.
    player_->pump();
    // The worklet mixes up to the starting moment (or one sought) before
    // its first block there (a few milliseconds): the passes wait for it,
    // the picture held.
    const int state = player_->state();
    if (state == platform::pageSongFailed) {
        demo_->endRun();
        demo_->releaseDisplay();
        platform::tellPage("failed", 1);
        return false;
    }
    if (state == platform::pageSongNotYet)
        return true;
    if (phase_ == Phase::Starting) {
        transport_->resume();
        phase_ = Phase::Running;
        platform::tellPage("playing", start_.time);
    }
    const double heard = heardSeconds();
    const int order = player_->currentOrder();
    const int row = player_->currentRow();
    platform::tellPage("position", app::songPosition(order, row));
    const int scene = end_ ? app::endOfShow : demo_->runPass();
    platform::tellPage("time", transport_->time());
    tellChanges();
    tellScene(scene, heard, order, row);
    return true;
}

void PageShow::tellChanges()
{
    if (transport_ == nullptr)
        return;
    if (transport_->paused() != told_.paused) {
        told_.paused = transport_->paused();
        // The time held (or running again) goes with the word.
        platform::tellPage("time", transport_->time());
        platform::tellPage("paused", told_.paused ? 1 : 0);
    }
    if (transport_->landings() != told_.landings) {
        told_.landings = transport_->landings();
        platform::tellPage("seeked", transport_->time());
    }
    if (transport_->volume() != told_.volume || transport_->muted() != told_.muted) {
        told_.volume = transport_->volume();
        told_.muted = transport_->muted();
        platform::tellPage("volume", told_.volume);
        platform::tellPage("muted", told_.muted ? 1 : 0);
    }
}

void PageShow::control(app::ShowControl request, double amount)
{
    platform::tellPage("control", int(request));
    transport_->control(request, amount);
}

// The page's keys reach the transport through the show's own pass, as the
// desktop's do, and land with the pass.
void PageShow::settle()
{
    if (transport_ != nullptr)
        transport_->settle();
}

// "Watch it again": after the end, the show from its start, from what is
// built (nothing is fetched or built again).
int PageShow::again()
{
    if (phase_ != Phase::Ended || transport_ == nullptr)
        return 0;
    if (std::string error; !transport_->begin(0.0, true, error)) {
        std::fprintf(stderr, "overthedunes: %s\n", error.c_str());
        return 0;
    }
    start_ = {};
    phase_ = Phase::Starting;
    told_.paused = false;
    platform::tellPage("paused", 0);
    return 1;
}

int PageShow::request(int request, double value)
{
    const PageRequest asked = PageRequest(request);
    if (asked == PageRequest::Go) {
        go_ = true;
        return 1;
    }
    if (asked == PageRequest::Again)
        return again();
    // The volume before the show runs is kept for when it does.
    if (transport_ != nullptr && (asked == PageRequest::SetVolume || asked == PageRequest::SetMuted)) {
        if (asked == PageRequest::SetVolume)
            transport_->setVolume(float(value));
        else
            transport_->setMuted(value != 0.0);
        tellChanges();
        return 1;
    }
    if (!running())
        return 0;
    switch (asked) {
    case PageRequest::Control:
        if (!(value >= 0.0 && value < double(app::ShowControl::count)))
            return 0;
        control(app::ShowControl(int(value)));
        break;
    case PageRequest::Seek: transport_->land(value); break;
    case PageRequest::End: end_ = true; break;
    default: return 0;
    }
    tellChanges();
    return 1;
}

} // namespace show
