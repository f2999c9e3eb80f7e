#pragma once
// Note periods in the two frequency modes of XM, and the frequency a period
// plays at.

#include <cstdint>

namespace music {

// 7680 - note x 64 - finetune / 2 (the division truncating toward zero).
std::int32_t linearPeriod(int realNote, int finetune);
// The Amiga table trunc(2^((132 - k) / 12) x 13.375), interpolated by finetune (1/128 semitone).
std::int32_t amigaPeriod(int realNote, int finetune);
std::int32_t notePeriod(bool linear, int realNote, int finetune);

// Hz: linear mode trunc(8363 x 2^((4608 - period + vibrato) / 768)); Amiga
// mode 14317056 / (period + vibrato). The sum must not be 0 in Amiga mode.
std::int32_t periodFrequency(bool linear, std::int32_t period, std::int32_t vibratoDelta);

} // namespace music
