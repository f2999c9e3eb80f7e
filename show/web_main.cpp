// overthedunes in the browser: the same show, driven by the page's frame
// loop instead of a loop of its own, with its sound through Web Audio: the
// page's audio worklet mixes the song itself (show/web_sound.cpp, built as a
// module of its own), and the picture follows the position it hears. The
// page (platform/web/page/index.html) starts it as it opens, passing what
// its address asked for:
//   --from T    plays from T seconds into the show (the worklet mixes the
//               song up to there unheard, and the scene of that moment is
//               led in to it, as on the desktop)
//   --frame T   draws the moment T exactly as `dunes frame --time T` does
//               (the scene from its own first frame at 30 frames per
//               second) and holds it, without sound
//   --scale-fixed   (after either, or alone) keeps the canvas at its full
//               size: no step-down on a slow renderer
// The live show is built at once, behind the loading bar, and holds a still
// of its first moment until the page's click brings the sound (dunes_go).
// Then the page's player works it through the show's transport: pause,
// seek, scene steps, the end, and "watch it again" from what is built. One
// console line tells when each scene starts, and one when the show ends.

#include "app/Demo.h"
#include "app/Extensions.h"
#include "app/OutputRate.h"
#include "app/SceneSchedule.h"
#include "app/SongPlayer.h"
#include "data/SongBlob.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Page.h"
#include "show/MomentPlan.h"
#include "show/MusicSongPlayer.h"
#include "show/OfflineShow.h"
#include "show/ShowOptions.h"
#include "show/ShowScenes.h"
#include "show/ShowStart.h"
#include "show/ShowTimeline.h"
#include "show/Transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int audioRate = app::outputRate;
constexpr double momentFps = 30.0; // dunes frame's default
// A frame callback draws the moment's frames for about this long, so that
// the page stays responsive meanwhile.
constexpr double momentSliceSeconds = 0.05;

// Lead-in frames are moved on in runs of this many, of which only the last
// is drawn (into one pixel, for the GL state it leaves): few enough that a
// run fits in a slice and the progress bar moves.
constexpr std::size_t leadInRun = 64;
// When the frames of this display frame's slice must stop.
std::int64_t sliceEnd()
{
    return platform::counterNow() + std::int64_t(momentSliceSeconds * double(platform::counterFrequency()));
}

// The song as the page plays it. Where the page has sound (an AudioContext
// and the worklet, made on the click) its worklet mixes the song and the
// position is the one it reports for the block audible now; without, the
// program's own player mixes it unheard on a device whose position runs
// with the page's clock. Which of the two is settled as the song starts:
// the show is built before the click that makes the sound.
class PageSongPlayer final : public app::SongPlayer {
public:
    explicit PageSongPlayer(std::int64_t fromFrame) : fromFrame_(fromFrame) {}

    bool open(int rate) override
    {
        rate_ = rate;
        return true;
    }
    void startFrom(std::int64_t frame) override { fromFrame_ = frame; }
    bool start(const std::uint8_t* blob) override
    {
        worklet_ = false;
        clock_.reset();
        device_ = nullptr;
        // Held or not from its first quantum on.
        platform::pausePageSong(held_);
        if (platform::pageHasSound(rate_) && platform::startPageSong(rate_, fromFrame_)) {
            worklet_ = true;
            return true;
        }
        auto device = platform::createPageAudioDevice(&PageSongPlayer::refill, this);
        device_ = device.get();
        clock_ = std::make_unique<show::MusicSongPlayer>(std::move(device));
        clock_->startFrom(fromFrame_);
        if (!clock_->open(rate_))
            return false;
        clock_->hold(held_);
        return clock_->start(blob);
    }
    // The worklet holds silence, or the page's clock stands still.
    bool hold(bool held) override
    {
        held_ = held;
        if (worklet_)
            platform::pausePageSong(held);
        else if (clock_)
            return clock_->hold(held);
        return true;
    }
    bool restartFrom(std::int64_t frame) override
    {
        fromFrame_ = frame;
        if (worklet_) {
            platform::seekPageSong(frame);
            return true;
        }
        return clock_ && clock_->restartFrom(frame);
    }
    int currentOrder() override { return worklet_ ? position() / 256 : clock_ ? clock_->currentOrder() : 0; }
    int currentRow() override { return worklet_ ? position() % 256 : clock_ ? clock_->currentRow() : 0; }
    void stop() override
    {
        if (worklet_)
            platform::stopPageSong();
        worklet_ = false;
        if (clock_)
            clock_->stop();
    }

    // The worklet's state: pageSongNotYet until its first block has
    // started, pageSongFailed when it could not start; 0 without it.
    int state() const
    {
        if (!worklet_)
            return 0;
        const int at = platform::pageSongPosition();
        return at < 0 ? at : 0;
    }
    // Once a frame, before the position is read: the worklet's song is
    // looked at for the moment the frame will be seen; without it the
    // page's clock moves the position on.
    void pump()
    {
        if (worklet_)
            platform::lookAtPageSong();
        if (device_ != nullptr)
            device_->pump();
    }
    // The song frame heard now, counted from the song's own start.
    double heardFrames() const
    {
        if (worklet_)
            return platform::pageSongFrames();
        return double(fromFrame_) + (device_ != nullptr ? double(device_->playedBytes() / 4) : 0.0);
    }

    // Whether the page's worklet plays the song.
    bool worklet() const { return worklet_; }
    // The song's positions, once found: the worklet's positions come from
    // them (null: from the worklet's own word).
    void useHeardPositions(const show::HeardPositions* heard) { heard_ = heard; }

private:
    static void refill(void* user) { static_cast<PageSongPlayer*>(user)->clock_->player().service(); }

    // The row playing at the song frame looked at, from the song's
    // positions found once: the worklet's word on each block it mixes may
    // reach a page busy drawing late, the song frame it plays at does not.
    // A row is shown from its own first frame, with its drum hit, not from
    // the start of the block it starts in. But never before the row the
    // start or the last seek was led in to: that is the row at its block's
    // end (as `dunes frame` draws the moment), and a row taken back would
    // be the song going back to the show.
    int position() const
    {
        const int at = platform::pageSongPosition();
        if (at < 0)
            return 0;
        if (heard_ == nullptr || !heard_->found())
            return at;
        const app::ShowMoment moment = heard_->playingAt(platform::pageSongFrames() / rate_);
        const app::ShowMoment landed = heard_->at(double(fromFrame_) / rate_);
        return std::max(app::songPosition(moment.order, moment.row), app::songPosition(landed.order, landed.row));
    }

    std::int64_t fromFrame_;
    int rate_ = 0;
    const show::HeardPositions* heard_ = nullptr;
    bool held_ = false;
    bool worklet_ = false;
    std::unique_ptr<show::MusicSongPlayer> clock_;
    platform::PageAudioDevice* device_ = nullptr;
};

// Says why the show does not go on: on the page over the canvas, and in
// the console; the page hears "failed" with code.
int refuse(int code, const std::string& reason)
{
    std::fprintf(stderr, "overthedunes: %s\n", reason.c_str());
    platform::sayOnPage(reason.c_str());
    platform::tellPage("failed", code);
    return code;
}

constexpr const char* noWebGl = "This browser offers no WebGL, which the show needs.";

bool fixedScale = false;

// The start ?from=T asked for, planned when the page checked its address.
show::ShowStart checkedStart;
bool startChecked = false;

// The live show's course: built and led in as the page opens, then a still
// of its first moment until the page's click asks for the song; the song
// starting, the show running (its transport takes the page's requests), and
// the end, after which "watch it again" (dunes_again) begins it once more
// run again after the end from what is built.
enum class LivePhase { Building, Waiting, Starting, Running, Ended };

struct LiveShow {
    std::unique_ptr<app::Demo> demo;
    std::unique_ptr<show::Transport> transport; // once the scenes are built
    show::HeardPositions heard;                 // the song's positions, found then
    PageSongPlayer* player = nullptr;
    show::ShowStart start; // where ?from=T begins; at 0 without it
    std::size_t leadInNext = 0;
    int step = 0;
    LivePhase phase = LivePhase::Building;
    bool go = false;  // the page's click asked for the song
    bool end = false; // the page's control bar ended the show
    int scene = -1;
};

LiveShow live;

// The scenes' clock, in microseconds. With the worklet it runs with the song
// heard (frames played, pauses not), for the moment the frame will be seen:
// where the browser's audio clock runs slow (Firefox on a loaded machine)
// the pictures keep to the sound rather than to the wall. Without sound,
// the page's counter.
std::int64_t showClockMicros()
{
    if (live.player != nullptr && live.player->worklet())
        return std::llround(platform::pageSongClock() * 1e6 / audioRate);
    return std::llround(double(platform::counterNow()) * 1e6 / double(platform::counterFrequency()));
}

// The audible position in seconds into the show.
double heardSeconds(const LiveShow& show) { return show.player->heardFrames() / audioRate; }

// Builds the scenes one loading step a frame, so that each piece of the
// bar shows while the next scene builds, then draws the frames
// before ?from=T unseen behind the bar, as the desktop's --from does: a
// slice of them per display frame. False while there is more to do.
bool buildFrame(LiveShow& show)
{
    if (show.step < show.demo->loadingStepCount()) {
        const bool stay = show.demo->loadingStep(show.step);
        ++show.step;
        platform::tellPage("loading", double(show.step) / show.demo->loadingStepCount());
        if (!stay) { // left: no lead-in either; the run ends at its first pass
            show.step = show.demo->loadingStepCount();
            show.leadInNext = show.start.leadIn.size();
        }
        return false;
    }
    const std::int64_t until = sliceEnd();
    const std::vector<app::ShowMoment>& leadIn = show.start.leadIn;
    while (show.leadInNext < leadIn.size() && platform::counterNow() < until) {
        const std::size_t run = std::min(leadInRun, leadIn.size() - show.leadInNext);
        if (!show.demo->leadIn(std::span(leadIn).subspan(show.leadInNext, run)))
            show.leadInNext = leadIn.size(); // left: the run ends at its first pass
        else
            show.leadInNext += run;
    }
    return show.leadInNext == leadIn.size();
}

// The moment the show opens at, drawn over the loading bar and held until
// the click: the page offers a still of the show rather than black.
void drawStill(LiveShow& show)
{
    const std::vector<app::ShowMoment>& leadIn = show.start.leadIn;
    const int order = leadIn.empty() ? 0 : leadIn.back().order;
    const int row = leadIn.empty() ? 0 : leadIn.back().row;
    show.demo->drawFrame(float(show.start.time), order, row, row);
}

bool liveFrame(void* user)
{
    LiveShow& show = *static_cast<LiveShow*>(user);
    switch (show.phase) {
    case LivePhase::Building:
        if (!buildFrame(show))
            return true;
        drawStill(show);
        show.transport = std::make_unique<show::Transport>(*show.demo);
        if (std::string error; !show.transport->open(error) || !show.heard.find(error)) {
            refuse(1, error);
            return false;
        }
        show.player->useHeardPositions(&show.heard);
        show.phase = LivePhase::Waiting;
        platform::tellPage("ready", show.start.time);
        [[fallthrough]];
    case LivePhase::Waiting:
        if (!show.go)
            return true;
        // The song starts, mixed up to the starting moment unheard (in the
        // worklet, or by the program's own player without sound), and the
        // scene is led in again from its first frame: the still was drawn
        // from a lead-in of its own.
        // Held until the song's first block is there: the scenes' clock
        // then starts with the sound, however long the worklet takes.
        if (std::string error; !show.transport->begin(show.start.time, true, error)) {
            refuse(1, error);
            return false;
        }
        show.phase = LivePhase::Starting;
        [[fallthrough]];
    case LivePhase::Starting:
    case LivePhase::Running: break;
    case LivePhase::Ended: return true;
    }

    // The position the pass reads is the one looked at (or refilled) here,
    // for the moment the frame will be seen.
    show.player->pump();
    // The worklet mixes up to the starting moment (or one sought) before
    // its first block there (a few milliseconds): the passes wait for it,
    // the picture held.
    const int state = show.player->state();
    if (state == platform::pageSongFailed) {
        show.demo->endRun();
        show.demo->releaseDisplay();
        platform::tellPage("failed", 1);
        return false;
    }
    if (state == platform::pageSongNotYet)
        return true;
    if (show.phase == LivePhase::Starting) {
        show.transport->resume();
        show.phase = LivePhase::Running;
        platform::tellPage("playing", show.start.time);
    }
    const double heard = heardSeconds(show);
    const int order = show.player->currentOrder();
    const int row = show.player->currentRow();
    platform::tellPage("position", app::songPosition(order, row));
    const int scene = show.end ? app::endOfShow : show.demo->runPass();
    platform::tellPage("time", show.transport->time());
    if (scene == app::endOfShow) {
        // The display and everything built stay for "watch it again".
        const int code = show.demo->endRun();
        show.phase = LivePhase::Ended;
        show.end = false;
        show.scene = -1;
        std::printf("the show ends at %.3f s (order %d, row %d)\n", heard, order, row);
        platform::tellPage("ended", code);
        return true;
    }
    if (scene != show.scene) {
        show.scene = scene;
        std::printf("scene %d starts at %.3f s (order %d, row %d)\n", scene + 1, heard, order, row);
        platform::tellPage("scene", scene + 1);
    }
    return true;
}

// Builds the show as the page opens; the song waits for the page's click
// (dunes_go).
int playLive(double from)
{
    LiveShow& show = live;
    if (startChecked && checkedStart.time == from) {
        show.start = checkedStart;
    } else if (from > 0.0) {
        std::string error;
        if (!show::planShowStart(from, show.start, error))
            return refuse(1, error);
    }
    app::DemoParts parts;
    auto player = std::make_unique<PageSongPlayer>(show.start.songFrame);
    show.player = player.get();
    parts.player = std::move(player);
    parts.display = platform::createWindowDisplay();
    parts.songBlob = data::embeddedSongBlob;
    parts.timeline = show::timeline;
    parts.timer = std::make_unique<app::FrameTimer>(&showClockMicros, 1000000);
    parts.scenes = show::createShowScenes();
    // Windowed: full screen is the page's to offer.
    show.demo = std::make_unique<app::Demo>("Over the dunes", 640, 480, 32, false, std::move(parts));
    if (show.demo->display() == nullptr)
        return refuse(3, noWebGl);
    if (!app::hasMultitextureEntryPoints()) {
        app::GLWindow::errorBox("This program needs OpenGL multitexturing (GL_ARB_multitexture), "
                                "which the browser's WebGL does not offer.");
        show.demo->releaseDisplay();
        return refuse(1, "This browser's WebGL lacks multitexturing, which the show needs.");
    }
    // A slow renderer draws a smaller canvas, down to 320 x 240, unless
    // ?scale=fixed holds it at full size.
    if (!fixedScale)
        show.demo->enableStepDown(240);
    platform::runEveryDisplayFrame(&liveFrame, &show);
    return 0;
}

struct Moment {
    show::OfflineShow show;
    show::MomentPlan plan;
    double time = 0.0;
    std::size_t next = 0;
};

bool momentFrame(void* user)
{
    Moment& moment = *static_cast<Moment*>(user);
    const std::int64_t until = sliceEnd();
    // The frames before the moment only leave the scene's state behind:
    // moved on unseen (behind the page's progress bar), as the live show's
    // lead-in is.
    const std::size_t last = moment.plan.frames.size() - 1;
    while (moment.next < last && platform::counterNow() < until) {
        const std::size_t run = std::min(leadInRun, last - moment.next);
        if (!moment.show.leadIn(std::span(moment.plan.frames).subspan(moment.next, run)))
            return false;
        moment.next += run;
    }
    if (moment.next < last) {
        platform::tellPage("loading", double(moment.next) / double(moment.plan.frames.size()));
        return true;
    }
    const app::ShowMoment& frame = moment.plan.frames[last];
    moment.show.drawFrameAt(frame.time, frame.order, frame.row);
    std::printf("scene %d at order %d, row %d, %.3f s (drawn from %.3f s)\n", moment.plan.scene + 1, frame.order,
                frame.row, moment.time, moment.plan.firstTime);
    platform::tellPage("moment", moment.plan.scene + 1);
    return false;
}

int drawMoment(double time)
{
    static Moment moment;
    moment.time = time;
    std::string error;
    // The page's display is its canvas: it fails to open only without WebGL.
    if (!moment.show.open(error))
        return refuse(3, noWebGl);
    app::ShowMoment ended{};
    if (!show::planMoment(moment.show, time, momentFps, -1, 0, moment.plan, ended))
        return refuse(1, show::showEndedReason());
    platform::runEveryDisplayFrame(&momentFrame, &moment);
    return 0;
}

// Why the page's address cannot start the show (?frame=T, ?from=T: null
// when not given), in the desktop's --from's words; empty when it can. A
// ?from=T that can is planned here once, for the start that follows.
const char* checkStart(const char* frame, const char* from)
{
    static std::string reason;
    reason.clear();
    startChecked = false;
    if (frame != nullptr && from != nullptr) {
        reason = "?frame and ?from exclude each other: ?frame draws one moment and holds it, ?from plays from one";
        return reason.c_str();
    }
    if (frame == nullptr && from == nullptr)
        return reason.c_str();
    const char* name = frame != nullptr ? "?frame" : "?from";
    const char* value = frame != nullptr ? frame : from;
    double seconds = 0.0;
    if (!show::parseShowSeconds(value, seconds)) {
        reason.assign(name).append(" wants seconds from 0 to 3600, not '").append(value).append("'");
        return reason.c_str();
    }
    show::ShowStart start;
    if (!show::planShowStart(seconds, start, reason))
        return reason.c_str();
    if (from != nullptr) {
        checkedStart = std::move(start);
        startChecked = true;
    }
    return reason.c_str();
}

} // namespace

// The page asks before it starts the program (platform/web/page/index.html).
extern "C" __attribute__((used)) const char* dunes_checkStart(const char* frame, const char* from)
{
    return checkStart(frame, from);
}

// The page's control bar ends the show.
extern "C" __attribute__((used)) void dunes_end() { live.end = true; }

// The page's player (its control bar, keys and media session) through the
// show's transport; nothing unless the show is running. 1 when done.
namespace {

bool running() { return live.phase == LivePhase::Running && live.transport != nullptr; }

void tellSeek() { platform::tellPage("seeked", live.transport->time()); }

} // namespace

extern "C" __attribute__((used)) int dunes_togglePause()
{
    if (!running())
        return 0;
    live.transport->togglePause();
    // The time held (or running again) goes with the word.
    platform::tellPage("time", live.transport->time());
    platform::tellPage("paused", live.transport->paused() ? 1 : 0);
    return 1;
}

// To seconds into the show, held within it.
extern "C" __attribute__((used)) int dunes_seek(double seconds)
{
    if (!running())
        return 0;
    std::string error;
    if (!live.transport->seek(std::clamp(seconds, 0.0, live.transport->lastMoment()), error)) {
        std::fprintf(stderr, "overthedunes: %s\n", error.c_str());
        return 0;
    }
    tellSeek();
    return 1;
}

// To the start of the scene delta scenes on (-1 the previous, 1 the next).
extern "C" __attribute__((used)) int dunes_seekScene(int delta)
{
    if (!running())
        return 0;
    live.transport->seekScene(delta);
    tellSeek();
    return 1;
}

// "Watch it again": after the end, the show from its start, from what is
// built (nothing is fetched or built again).
extern "C" __attribute__((used)) int dunes_again()
{
    if (live.phase != LivePhase::Ended)
        return 0;
    if (std::string error; !live.transport->begin(0.0, true, error)) {
        std::fprintf(stderr, "overthedunes: %s\n", error.c_str());
        return 0;
    }
    live.start = {};
    live.phase = LivePhase::Starting;
    platform::tellPage("paused", 0);
    return 1;
}

// The page's click: the song may start (at once when the show is built,
// else as soon as it is).
extern "C" __attribute__((used)) void dunes_go() { live.go = true; }

int main(int argc, char** argv)
{
    // ?scale=fixed: the canvas keeps its full size, however slowly it draws.
    if (argc > 1 && std::strcmp(argv[argc - 1], "--scale-fixed") == 0) {
        fixedScale = true;
        --argc;
    }
    if (argc == 3 && (std::strcmp(argv[1], "--frame") == 0 || std::strcmp(argv[1], "--from") == 0)) {
        const bool frame = std::strcmp(argv[1], "--frame") == 0;
        const std::string name = frame ? "?frame" : "?from";
        double seconds = 0.0;
        if (!show::parseShowSeconds(argv[2], seconds))
            return refuse(2, name + " wants seconds from 0 to 3600, not '" + argv[2] + "'");
        return frame ? drawMoment(seconds) : playLive(seconds);
    }
    if (argc != 1)
        return refuse(2, "the page passes --from T or --frame T, or nothing");
    return playLive(0.0);
}
