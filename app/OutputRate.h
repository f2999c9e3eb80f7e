#pragma once
// The one rate the whole show is mixed, played, captured and timed at; the
// tools, the tests and the page (through the generated dunes-facts.js) read
// it from here.

namespace app {

// 44000 rather than 44100: a 20 ms block is then a whole 880 frames, a
// multiple of the 4 frames the mixer's wide paths take at a time, and a
// second of the show a whole 50 blocks, so that block counts, song rows and
// seconds convert without remainders. The pinned song samples are at it.
constexpr int outputRate = 44000;

} // namespace app
