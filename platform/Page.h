#pragma once
// The page around the browser build: its frame loop and its notices. Only
// the browser build has these.

#include <cstdint>

namespace platform {

// Calls frame(user) once per display frame (the page's animation frames)
// until it returns false. Returns at once: the page calls back after the
// program's main has returned.
void runEveryDisplayFrame(bool (*frame)(void* user), void* user);

// The page's requests (its control bar, keys, media session, click) reach
// handler(user, request, value) at once, through the one function the
// program exports for them (dunes_request); what request and value mean is
// the handler's. Its answer goes back to the page. One handler at a time:
// a later call replaces it.
using PageRequestHandler = int (*)(void* user, int request, double value);
void onPageRequest(PageRequestHandler handler, void* user);

// Full screen on or off (the page's whole document), and whether it is.
// The browser grants it only soon after a key or a click.
bool togglePageFullscreen();
bool pageFullscreen();

// Tells the page something it shows or logs: what names it ("loading",
// "scene", "ended", ...), value goes with it.
void tellPage(const char* what, double value);

// True when the page has sound: an AudioContext running at rate with the
// worklet and the sound module loaded.
bool pageHasSound(int rate);
// Shows one line over the canvas: why the show cannot go on.
void sayOnPage(const char* text);

// The song through the page's audio worklet, which mixes it itself on the
// browser's audio thread with its own build of the player (the sound
// module), heard from fromFrame on. False when the page has no sound (no
// AudioContext, or no worklet): the program then keeps the time itself.
bool startPageSong(int rate, std::int64_t fromFrame);
// Once at the start of each frame: the song is looked at for the moment
// the frame's picture will be seen (the audible moment, a frame's drawing
// time on). The position and the frame below are those of the last look.
void lookAtPageSong();
// The song position (order * 256 + row) at the end of the 20 ms block
// audible then; pageSongNotYet while no block has started (since the start
// or the last seek), pageSongFailed when the worklet could not start or
// seek the song.
constexpr int pageSongNotYet = -1;
constexpr int pageSongFailed = -2;
int pageSongPosition();
// The song frame audible then, counted from the song's own start.
double pageSongFrames();
// Frames the song has played by then since it started, pauses not, seeks
// regardless: a clock that runs with the sound heard.
double pageSongClock();
// Whether the worklet plays the song: from startPageSong to stopPageSong.
bool pageSongPlaying();
// Holds the song in silence where it stands (true), or lets it go on;
// before startPageSong, whether the song starts held.
void pausePageSong(bool paused);
// The gain after the song (the page's volume): 1 leaves every sample as
// mixed, 0 is silence. Kept for a song started later.
void setPageSongGain(float gain);
// The song heard from fromFrame on instead, mixed up to there unheard.
void seekPageSong(std::int64_t fromFrame);
void stopPageSong();

} // namespace platform
