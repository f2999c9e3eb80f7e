#include "texgen/Gradient.h"

#include "texgen/Constants.h"

#include <algorithm>
#include <cmath>

namespace texgen {

std::uint32_t gradientColour(const Gradient& gradient, float value)
{
    const std::size_t count = std::min<std::size_t>(gradient.stopCount, maxGradientStops);
    if (count == 0)
        return 0; // refused by the program check; black rather than a read before the stops
    const auto colourOf = [](const GradientStop& stop) {
        return std::uint32_t(stop.alpha) << 24 | std::uint32_t(stop.red) << 16 | std::uint32_t(stop.green) << 8 |
               std::uint32_t(stop.blue);
    };
    const double magnitude = std::fabs(double(value));
    const double fraction = magnitude - std::trunc(magnitude);
    // Positions are compared through the float 1/255, a hair above it, so the
    // stop at 255 sits just past 1 and 0.99999 still mixes toward it.
    const auto place = [](const GradientStop& stop) { return double(stop.position) * double(oneOver255); };

    std::size_t i = 0;
    while (i < count && place(gradient.stops[i]) < fraction)
        ++i;
    if (i == 0)
        return colourOf(gradient.stops[0]);
    if (i == count)
        return colourOf(gradient.stops[count - 1]);

    // place(i - 1) < fraction <= place(i): the interval is never empty.
    const GradientStop& low = gradient.stops[i - 1];
    const GradientStop& high = gradient.stops[i];
    const double t = (fraction - place(low)) / (place(high) - place(low));
    const auto mix = [t](std::uint8_t from, std::uint8_t to) {
        return std::uint32_t(double(to) * t + double(from) * (1.0 - t));
    };
    return mix(low.alpha, high.alpha) << 24 | mix(low.red, high.red) << 16 | mix(low.green, high.green) << 8 |
           mix(low.blue, high.blue);
}

} // namespace texgen
