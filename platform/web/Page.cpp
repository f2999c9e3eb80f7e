#include "platform/Page.h"

#include <emscripten/emscripten.h>

extern "C" {
void dunes_tellPage(const char* what, double value);
void dunes_sayOnPage(const char* text);
int dunes_pageHasSound(int rate);
int dunes_songStart(int rate, double fromFrame);
void dunes_songLook(void);
int dunes_songPosition(void);
double dunes_songFrames(void);
double dunes_songClock(void);
void dunes_songPause(int paused);
void dunes_songSeek(double fromFrame);
void dunes_songStop(void);
}

namespace platform {

namespace {

struct FrameLoop {
    bool (*frame)(void*) = nullptr;
    void* user = nullptr;
};

// The loop is the browser's argument to each frame, and goes with the loop.
void runFrame(void* argument)
{
    auto* loop = static_cast<FrameLoop*>(argument);
    if (!loop->frame(loop->user)) {
        emscripten_cancel_main_loop();
        delete loop;
    }
}

} // namespace

void runEveryDisplayFrame(bool (*frame)(void* user), void* user)
{
    // 0 frames per second: the browser's animation frames.
    emscripten_set_main_loop_arg(&runFrame, new FrameLoop{frame, user}, 0, 0);
}

void tellPage(const char* what, double value) { dunes_tellPage(what, value); }

void sayOnPage(const char* text) { dunes_sayOnPage(text); }
bool pageHasSound(int rate) { return dunes_pageHasSound(rate) != 0; }
bool startPageSong(int rate, std::int64_t fromFrame) { return dunes_songStart(rate, double(fromFrame)) != 0; }
void lookAtPageSong() { dunes_songLook(); }
int pageSongPosition() { return dunes_songPosition(); }
double pageSongFrames() { return dunes_songFrames(); }
double pageSongClock() { return dunes_songClock(); }
void pausePageSong(bool paused) { dunes_songPause(paused ? 1 : 0); }
void seekPageSong(std::int64_t fromFrame) { dunes_songSeek(double(fromFrame)); }
void stopPageSong() { dunes_songStop(); }

} // namespace platform
