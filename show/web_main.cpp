// overthedunes in the browser: the same show, driven by the page's frame
// loop instead of a loop of its own, with its sound through Web Audio. The
// page (platform/web/page/index.html) starts it after a click, passing what
// its address asked for:
//   --from T    plays from T seconds into the show (the song is mixed up to
//               there unheard, and the scene of that moment first draws,
//               unseen, the frames leading up to it, as on the desktop)
//   --frame T   draws the moment T exactly as `dunes frame --time T` does
//               (the scene from its own first frame at 30 frames per
//               second) and holds it, without sound
// One console line tells when each scene starts, and one when the show ends.

#include "app/Demo.h"
#include "app/Extensions.h"
#include "app/OutputRate.h"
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

struct LiveShow {
    std::unique_ptr<app::Demo> demo;
    show::MusicSongPlayer* player = nullptr;
    platform::PageAudioDevice* device = nullptr;
    show::ShowStart start; // where ?from=T begins; at 0 without it
    std::size_t leadInNext = 0;
    int step = 0;
    bool running = false;
    int scene = -1;
};

void refill(void* user) { static_cast<LiveShow*>(user)->player->player().service(); }

// The audible position in seconds into the show.
double heardSeconds(const LiveShow& show)
{
    return show.start.time + double(show.device->playedBytes() / 4) / audioRate;
}

bool liveFrame(void* user)
{
    LiveShow& show = *static_cast<LiveShow*>(user);
    if (!show.running) {
        if (show.step < app::Demo::loadingStepCount) {
            // One loading step a frame, so that each piece of the bar shows
            // while the scene it stands for builds.
            const bool stay = show.demo->loadingStep(show.step);
            ++show.step;
            platform::tellPage("loading", double(show.step) / app::Demo::loadingStepCount);
            if (!stay) { // left: no lead-in either; the pass below ends the show
                show.step = app::Demo::loadingStepCount;
                show.leadInNext = show.start.leadIn.size();
            } else if (show.step < app::Demo::loadingStepCount) {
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
        // The player mixes the song up to the starting moment unheard (as it
        // was told in playLive) before the page's sound starts.
        show.demo->beginRun(show.start.time);
        show.running = true;
        platform::tellPage("playing", show.start.time);
    }

    // The position the pass reads is the one refilled here, heard now.
    show.device->pump();
    const double heard = heardSeconds(show);
    const int order = show.player->currentOrder();
    const int row = show.player->currentRow();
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
    if (from > 0.0) {
        std::string error;
        if (!show::planShowStart(from, show.start, error)) {
            std::fprintf(stderr, "overthedunes: %s\n", error.c_str());
            platform::tellPage("failed", 1);
            return 1;
        }
    }
    auto device = platform::createPageAudioDevice(&refill, &show);
    show.device = device.get();
    auto player = std::make_unique<show::MusicSongPlayer>(std::move(device));
    show.player = player.get();
    player->startFrom(show.start.songFrame);

    app::DemoParts parts;
    parts.display = platform::createWindowDisplay();
    parts.player = std::move(player);
    parts.songBlob = data::embeddedSongBlob;
    parts.scenes = show::createShowScenes();
    // Windowed: full screen is the page's to offer.
    show.demo = std::make_unique<app::Demo>("Over the dunes", 640, 480, 32, false, std::move(parts));
    if (show.demo->display() == nullptr) {
        platform::tellPage("failed", 1);
        return 1;
    }
    if (!app::hasMultitextureEntryPoints()) {
        app::GLWindow::errorBox("This program needs OpenGL multitexturing (GL_ARB_multitexture), "
                                "which the browser's WebGL does not offer.");
        show.demo->releaseDisplay();
        platform::tellPage("failed", 1);
        return 1;
    }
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
    while (moment.next < moment.plan.frames.size() && platform::counterNow() < until) {
        const app::ShowMoment& frame = moment.plan.frames[moment.next++];
        moment.show.drawFrameAt(frame.time, frame.order, frame.row);
    }
    if (moment.next < moment.plan.frames.size()) {
        platform::tellPage("loading", double(moment.next) / double(moment.plan.frames.size()));
        return true;
    }
    const app::ShowMoment& last = moment.plan.frames.back();
    std::printf("scene %d at order %d, row %d, %.3f s (drawn from %.3f s)\n", moment.plan.scene + 1, last.order,
                last.row, moment.time, moment.plan.firstTime);
    platform::tellPage("moment", moment.plan.scene + 1);
    return false;
}

int drawMoment(double time)
{
    static Moment moment;
    moment.time = time;
    std::string error;
    if (!moment.show.open(error)) {
        std::fprintf(stderr, "overthedunes: %s\n", error.c_str());
        platform::tellPage("failed", 1);
        return 1;
    }
    app::ShowMoment ended{};
    if (!show::planMoment(moment.show, time, momentFps, -1, 0, moment.plan, ended)) {
        std::fprintf(stderr, "overthedunes: the show has ended by then (at %.3f s, order %d, row %d)\n", ended.time,
                     ended.order, ended.row);
        platform::tellPage("failed", 1);
        return 1;
    }
    platform::runEveryDisplayFrame(&momentFrame, &moment);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 0.0;
    if (argc == 3 && (std::strcmp(argv[1], "--frame") == 0 || std::strcmp(argv[1], "--from") == 0)) {
        if (!show::parseShowSeconds(argv[2], seconds)) {
            std::fprintf(stderr, "overthedunes: %s wants seconds from 0 to 3600, not '%s'\n", argv[1], argv[2]);
            platform::tellPage("failed", 2);
            return 2;
        }
        if (std::strcmp(argv[1], "--frame") == 0)
            return drawMoment(seconds);
    } else if (argc != 1) {
        std::fprintf(stderr, "overthedunes: the page passes --from T or --frame T, or nothing\n");
        platform::tellPage("failed", 2);
        return 2;
    }
    return playLive(seconds);
}
