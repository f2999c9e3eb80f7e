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
int dunes_songPlaying(void);
void dunes_songPause(int paused);
void dunes_songSeek(double fromFrame);
void dunes_songGain(double gain);
int dunes_toggleFullscreen(void);
int dunes_fullscreen(void);
void dunes_songStop(void);
}

namespace platform {

namespace {

struct FrameLoop {
    bool (*frame)(void*) = nullptr;
    void* user = nullptr;
};

struct RequestTarget {
    PageRequestHandler handler = nullptr;
    void* user = nullptr;
};

// The program's handler for the page's requests: the page calls a plain
// exported function, which can carry no argument of its own.
RequestTarget requestTarget;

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

void onPageRequest(PageRequestHandler handler, void* user) { requestTarget = {handler, user}; }

void tellPage(const char* what, double value) { dunes_tellPage(what, value); }

void sayOnPage(const char* text) { dunes_sayOnPage(text); }
bool pageHasSound(int rate) { return dunes_pageHasSound(rate) != 0; }
bool startPageSong(int rate, std::int64_t fromFrame) { return dunes_songStart(rate, double(fromFrame)) != 0; }
void lookAtPageSong() { dunes_songLook(); }
int pageSongPosition() { return dunes_songPosition(); }
double pageSongFrames() { return dunes_songFrames(); }
double pageSongClock() { return dunes_songClock(); }
bool pageSongPlaying() { return dunes_songPlaying() != 0; }
void pausePageSong(bool paused) { dunes_songPause(paused ? 1 : 0); }
void seekPageSong(std::int64_t fromFrame) { dunes_songSeek(double(fromFrame)); }
void setPageSongGain(float gain) { dunes_songGain(double(gain)); }
bool togglePageFullscreen() { return dunes_toggleFullscreen() != 0; }
bool pageFullscreen() { return dunes_fullscreen() != 0; }
void stopPageSong() { dunes_songStop(); }

} // namespace platform

// The page's one way in (page/index.html): 0 while nothing takes requests.
extern "C" __attribute__((used)) int dunes_request(int request, double value)
{
    const platform::RequestTarget& target = platform::requestTarget;
    return target.handler != nullptr ? target.handler(target.user, request, value) : 0;
}
