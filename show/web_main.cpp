// overthedunes in the browser: the same show, driven by the page's frame
// loop instead of a loop of its own, with its sound through Web Audio: the
// page's audio worklet mixes the song itself (show/web_sound.cpp, built as a
// module of its own), and the picture follows the position it hears. The
// page (platform/web/page/index.html) starts it after a click, passing what
// its address asked for:
//   --from T    plays from T seconds into the show (the worklet mixes the
//               song up to there unheard, and the scene of that moment first draws,
//               unseen, the frames leading up to it, as on the desktop)
//   --frame T   draws the moment T exactly as `dunes frame --time T` does
//               (the scene from its own first frame at 30 frames per
//               second) and holds it, without sound
//   --scale-fixed   (after either, or alone) keeps the canvas at its full
//               size: no step-down on a slow renderer
// One console line tells when each scene starts, and one when the show ends.

#include "app/Demo.h"
#include "app/Extensions.h"
#include "app/OutputRate.h"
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
#include "show/ShowTimeline.h"
#include "show/ShowStart.h"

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

// When the frames of this display frame's slice must stop.
std::int64_t sliceEnd()
{
    return platform::counterNow() + std::int64_t(momentSliceSeconds * double(platform::counterFrequency()));
}

// The song as the page's worklet plays it: the position is the one it
// reports for the block audible now.
class WorkletSongPlayer final : public app::SongPlayer {
public:
    explicit WorkletSongPlayer(std::int64_t fromFrame) : fromFrame_(fromFrame) {}

    bool open(int rate) override
    {
        rate_ = rate;
        return true;
    }
    bool start(const std::uint8_t*) override
    {
        started_ = platform::startPageSong(rate_, fromFrame_);
        return started_;
    }
    int currentOrder() override { return position() / 256; }
    int currentRow() override { return position() % 256; }
    void stop() override
    {
        if (started_)
            platform::stopPageSong();
        started_ = false;
    }

    // Whether the first block has started (or the worklet failed).
    int state() const { return started_ ? platform::pageSongPosition() : platform::pageSongFailed; }

private:
    int position() const
    {
        const int at = started_ ? platform::pageSongPosition() : 0;
        return at < 0 ? 0 : at;
    }

    std::int64_t fromFrame_;
    int rate_ = 0;
    bool started_ = false;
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

struct LiveShow {
    std::unique_ptr<app::Demo> demo;
    // One of the two: the worklet's song where the page has sound, else
    // the program's own player keeping time with the page's clock.
    WorkletSongPlayer* worklet = nullptr;
    show::MusicSongPlayer* player = nullptr;
    platform::PageAudioDevice* device = nullptr;
    show::ShowStart start; // where ?from=T begins; at 0 without it
    std::size_t leadInNext = 0;
    int step = 0;
    bool running = false;
    bool heard = false; // the song's first block has started
    int scene = -1;
};

void refill(void* user) { static_cast<LiveShow*>(user)->player->player().service(); }

// The audible position in seconds into the show.
double heardSeconds(const LiveShow& show)
{
    const double frames = show.worklet ? platform::pageSongFrames() : double(show.device->playedBytes() / 4);
    return show.start.time + frames / audioRate;
}

bool liveFrame(void* user)
{
    LiveShow& show = *static_cast<LiveShow*>(user);
    if (!show.running) {
        if (show.step < show.demo->loadingStepCount()) {
            // One loading step a frame, so that each piece of the bar shows
            // while the next scene builds.
            const bool stay = show.demo->loadingStep(show.step);
            ++show.step;
            platform::tellPage("loading", double(show.step) / show.demo->loadingStepCount());
            if (!stay) { // left: no lead-in either; the pass below ends the show
                show.step = show.demo->loadingStepCount();
                show.leadInNext = show.start.leadIn.size();
            } else if (show.step < show.demo->loadingStepCount()) {
                return true;
            }
        }
        // The frames before ?from=T, unseen behind the loading bar, as the
        // desktop's --from draws them: a slice of them per display frame.
        const std::int64_t until = sliceEnd();
        const std::vector<app::ShowMoment>& leadIn = show.start.leadIn;
        while (show.leadInNext < leadIn.size() && platform::counterNow() < until) {
            if (!show.demo->leadIn(std::span(leadIn).subspan(show.leadInNext, 1)))
                show.leadInNext = leadIn.size(); // left: the pass below ends the show
            else
                ++show.leadInNext;
        }
        if (show.leadInNext < leadIn.size())
            return true;
        // The song starts, mixed up to the starting moment unheard (in the
        // worklet, or by the program's own player without sound).
        show.demo->beginRun(show.start.time);
        show.running = true;
    }
    if (!show.heard) {
        // The worklet mixes up to the starting moment before its first
        // block (a few milliseconds): the passes wait for it.
        if (show.worklet) {
            const int state = show.worklet->state();
            if (state == platform::pageSongFailed) {
                show.demo->endRun();
                show.demo->releaseDisplay();
                platform::tellPage("failed", 1);
                return false;
            }
            if (state == platform::pageSongNotYet)
                return true;
        }
        show.heard = true;
        platform::tellPage("playing", show.start.time);
    }

    // The position the pass reads is the one refilled here, heard now.
    if (show.device)
        show.device->pump();
    const double heard = heardSeconds(show);
    app::SongPlayer& player = show.worklet ? static_cast<app::SongPlayer&>(*show.worklet) : *show.player;
    const int order = player.currentOrder();
    const int row = player.currentRow();
    platform::tellPage("position", app::songPosition(order, row));
    const int scene = show.demo->runPass();
    if (scene == app::endOfShow) {
        const int code = show.demo->endRun();
        show.demo->releaseDisplay();
        std::printf("the show ends at %.3f s (order %d, row %d)\n", heard, order, row);
        platform::tellPage("ended", code);
        return false;
    }
    if (scene != show.scene) {
        show.scene = scene;
        std::printf("scene %d starts at %.3f s (order %d, row %d)\n", scene + 1, heard, order, row);
        platform::tellPage("scene", scene + 1);
    }
    return true;
}

int playLive(double from)
{
    static LiveShow show;
    if (startChecked && checkedStart.time == from) {
        show.start = checkedStart;
    } else if (from > 0.0) {
        std::string error;
        if (!show::planShowStart(from, show.start, error))
            return refuse(1, error);
    }
    app::DemoParts parts;
    if (platform::pageHasSound(audioRate)) {
        auto player = std::make_unique<WorkletSongPlayer>(show.start.songFrame);
        show.worklet = player.get();
        parts.player = std::move(player);
    } else {
        auto device = platform::createPageAudioDevice(&refill, &show);
        show.device = device.get();
        auto player = std::make_unique<show::MusicSongPlayer>(std::move(device));
        show.player = player.get();
        player->startFrom(show.start.songFrame);
        parts.player = std::move(player);
    }
    parts.display = platform::createWindowDisplay();
    parts.songBlob = data::embeddedSongBlob;
    parts.timeline = show::timeline;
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
    // drawn unseen (behind the page's progress bar) and nearly without
    // pixels, as the live show's lead-in is.
    const std::size_t last = moment.plan.frames.size() - 1;
    while (moment.next < last && platform::counterNow() < until) {
        moment.show.leadIn(std::span(moment.plan.frames).subspan(moment.next, 1));
        ++moment.next;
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
    if (!show::planMoment(moment.show, time, momentFps, -1, 0, moment.plan, ended)) {
        char text[96];
        std::snprintf(text, sizeof text, "the show has ended by then (at %.3f s, order %d, row %d)", ended.time,
                      ended.order, ended.row);
        return refuse(1, text);
    }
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

// The page asks before it offers the click (platform/web/page/index.html).
extern "C" __attribute__((used)) const char* dunes_checkStart(const char* frame, const char* from)
{
    return checkStart(frame, from);
}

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
