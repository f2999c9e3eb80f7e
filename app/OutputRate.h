#pragma once
// The one rate the whole show is mixed, played, captured and timed at; the
// tools and the tests read it from here, and so do the page (through the
// dunes-facts.js the build writes), the test scripts (DUNES_OUTPUT_RATE) and
// dunes' manual page, through tools/show_facts, which the build runs as it
// configures.

namespace app {

// 44000 rather than 44100: a 20 ms block is then a whole 880 frames, a
// multiple of the 4 frames the mixer's wide paths take at a time, and a
// second of the show a whole 50 blocks, so that block counts, song rows and
// seconds convert without remainders. The pinned song samples are at it.
constexpr int outputRate = 44000;

} // namespace app
