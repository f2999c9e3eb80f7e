// overthedunes: the show. It takes no options and reads no files.

#include "app/Demo.h"
#include "app/Extensions.h"
#include "data/SongBlob.h"
#include "show/MusicSongPlayer.h"
#include "show/ShowScenes.h"

#include <cstdio>

int main(int, char**)
{
    app::DemoParts parts;
    parts.display = platform::createWindowDisplay();
    parts.player = std::make_unique<show::MusicSongPlayer>();
    parts.songBlob = data::embeddedSongBlob;
    parts.scenes = show::createShowScenes();

    app::Demo demo("Over the dunes", 640, 480, 32, true, std::move(parts));
    if (demo.display() == nullptr) {
        std::fprintf(stderr, "overthedunes: could not open its display\n");
        return 1;
    }
    if (!app::hasMultitextureEntryPoints()) {
        app::GLWindow::errorBox("This program needs OpenGL multitexturing (GL_ARB_multitexture), "
                                "which the graphics driver does not offer.");
        demo.releaseDisplay();
        return 1;
    }
    demo.startup();
    const int result = demo.run();
    demo.releaseDisplay();
    return result;
}
