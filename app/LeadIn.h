#pragma once
// Starting the show at a moment other than its beginning: a scene animates
// by the time between its frames, so what it shows at a moment depends on
// the frames it drew before. The frames that lead up to a moment are those a
// steady frame rate draws from the scene's own first frame on, as if the
// show had played from the start.

#include "app/SceneSchedule.h"

#include <cstddef>
#include <span>
#include <vector>

namespace app {

// One frame of the show: the time the scene is given and the song position heard then.
struct ShowMoment {
    double time = 0.0; // seconds since the music started
    int order = 0;
    int row = 0;
};

// The rate of the lead-in frames, unless a caller asks for another.
constexpr double leadInFrameRate = 30.0;

// k / fps for every k with k / fps < time, then time itself.
std::vector<double> leadInTimes(double time, double fps);

// The index of the first moment at which the show has ended, or the count.
std::size_t firstEndedMoment(const ShowTimeline& timeline, std::span<const ShowMoment> moments);

// The index of the moment from which on every moment shows the scene of the
// last one: where that scene's own first frame falls. Moments must not be
// empty or past the end of the show.
std::size_t sceneStartMoment(const ShowTimeline& timeline, std::span<const ShowMoment> moments);

} // namespace app
