#include "music/Periods.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

// P(k) = trunc(2^((132 - k) / 12) x 13.375) in double precision; P(0) = 27392.
std::int64_t amigaTablePeriod(int k) { return std::int64_t(std::exp2(double(132 - k) / 12.0) * 13.375); }

// A period far outside music (a long run of portamento on a broken song)
// must still give a frequency the mixer can step with.
constexpr double maxFrequency = 2147483647.0;

} // namespace

std::int32_t linearPeriod(int realNote, int finetune) { return 7680 - realNote * 64 - finetune / 2; }

std::int32_t amigaPeriod(int n, int f)
{
    const std::int64_t here = amigaTablePeriod(n);
    if (f < 0 && n != 0)
        return std::int32_t(here - ((here - amigaTablePeriod(n - 1)) * -f) / 128);
    return std::int32_t(here + ((amigaTablePeriod(n + 1) - here) * f) / 128);
}

std::int32_t notePeriod(bool linear, int realNote, int finetune)
{
    return linear ? linearPeriod(realNote, finetune) : amigaPeriod(realNote, finetune);
}

std::int32_t periodFrequency(bool linear, std::int32_t period, std::int32_t vibratoDelta)
{
    if (linear) {
        const double exponent = double(4608 - std::int64_t(period) + vibratoDelta) / 768.0;
        return std::int32_t(std::min(maxFrequency, std::trunc(8363.0 * std::exp2(exponent))));
    }
    const std::int64_t divisor = std::int64_t(period) + vibratoDelta;
    return std::int32_t(std::clamp<std::int64_t>(14317056 / divisor, -2147483647, 2147483647));
}

} // namespace music
