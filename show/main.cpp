// overthedunes: the show. It reads no files; its options choose the screen,
// the sound and the moment it starts at.

#include "app/Demo.h"
#include "app/Extensions.h"
#include "data/SongBlob.h"
#include "platform/AudioDevice.h"
#include "platform/ProgramArguments.h"
#include "show/MusicSongPlayer.h"
#include "show/PlayerBarPainter.h"
#include "show/ShowOptions.h"
#include "show/ShowScenes.h"
#include "show/ShowStart.h"
#include "show/ShowTimeline.h"
#include "show/Transport.h"

#include <cstdio>
#include <span>
#include <string>
#include <utility>

namespace show {

namespace {

std::unique_ptr<platform::Display> createDisplay(ScreenChoice screen)
{
    return screen == ScreenChoice::Desktop ? platform::createDesktopFullscreenDisplay()
                                           : platform::createWindowDisplay();
}

int playShow(const ShowOptions& options)
{
    auto player = options.mute ? std::make_unique<MusicSongPlayer>(platform::createClockAudioDevice())
                               : std::make_unique<MusicSongPlayer>();
    MusicSongPlayer& music = *player;
    // One mix of the song, unheard, finds the show's positions and keeps the
    // player's state along the way for the start and every seek; the moment
    // is checked by it before any window opens.
    HeardPositions positions;
    std::string error;
    if (!positions.find(error, &music.player().snapshots())) {
        std::fprintf(stderr, "overthedunes: %s\n", error.c_str());
        return 1;
    }
    ShowStart start;
    if (options.from > 0.0 && !planShowStart(positions, options.from, start, error)) {
        std::fprintf(stderr, "overthedunes: --from %g: %s\n", options.from, error.c_str());
        return 2;
    }
    music.startFrom(start.songFrame);

    app::DemoParts parts;
    parts.display = createDisplay(options.screen);
    parts.display->requestSamples(options.msaa < 0 ? platform::Display::automaticSamples : options.msaa);
    parts.player = std::move(player);
    parts.songBlob = data::embeddedSongBlob;
    parts.timeline = show::timeline;
    parts.scenes = createShowScenes();

    // The classic mode change asks for the show's own size; a window starts
    // at the size asked for; full screen at the desktop's takes its size.
    const bool window = options.screen == ScreenChoice::Window;
    app::Demo demo("Over the dunes", window ? options.windowWidth : 640, window ? options.windowHeight : 480, 32,
                   !window, std::move(parts));
    if (demo.display() == nullptr)
        return 1; // the display has said why
    if (options.stepDown)
        demo.enableStepDown(480);
    if (!app::hasMultitextureEntryPoints()) {
        app::GLWindow::errorBox("This program needs OpenGL multitexturing (GL_ARB_multitexture), "
                                "which the graphics driver does not offer.");
        demo.releaseDisplay();
        return 1;
    }
    if (music.player().silent())
        std::fprintf(stderr, "overthedunes: no sound device answered; the show plays silently\n");
    Transport transport(demo);
    transport.open(std::move(positions));
    if (demo.startup() && !transport.begin(options.from, options.paused, error)) {
        std::fprintf(stderr, "overthedunes: --from %g: %s\n", options.from, error.c_str());
        demo.releaseDisplay();
        return 2;
    }
    demo.setControls(&transport);
    PlayerBarPainter bar(transport);
    demo.setOverlay(&bar);
    while (demo.runPass() != app::endOfShow) {
    }
    const int result = demo.endRun();
    demo.releaseDisplay();
    return result;
}

} // namespace

} // namespace show

int main(int argc, char** argv)
{
    using namespace show;
    ShowOptions options;
    std::string error;
    if (!parseShowOptions(platform::programArguments(argc, argv), options, error)) {
        std::fprintf(stderr, "overthedunes: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(showUsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("overthedunes %s\n", DUNES_VERSION);
        return 0;
    }
    return playShow(options);
}
