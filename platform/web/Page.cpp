#include "platform/Page.h"

#include <emscripten/emscripten.h>

extern "C" void dunes_tellPage(const char* what, double value);

namespace platform {

namespace {

struct FrameLoop {
    bool (*frame)(void*) = nullptr;
    void* user = nullptr;
};

FrameLoop frameLoop;

void runFrame(void*)
{
    if (!frameLoop.frame(frameLoop.user))
        emscripten_cancel_main_loop();
}

} // namespace

void runEveryDisplayFrame(bool (*frame)(void* user), void* user)
{
    frameLoop = {frame, user};
    // 0 frames per second: the browser's animation frames.
    emscripten_set_main_loop_arg(&runFrame, nullptr, 0, 0);
}

void tellPage(const char* what, double value) { dunes_tellPage(what, value); }

} // namespace platform
