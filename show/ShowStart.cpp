#include "show/ShowStart.h"

#include "app/Demo.h"
#include "data/SongBlob.h"
#include "music/SongRenderer.h"
#include "show/ShowTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace show {

namespace {

// The position at the end of every block of the song, from the first on.
class PositionRecord final : public music::BlockSink {
public:
    explicit PositionRecord(std::vector<music::BlockPosition>& positions) : positions_(positions) {}
    bool take(std::int64_t, const std::int16_t*, int, music::BlockPosition position) override
    {
        positions_.push_back(position);
        return true;
    }

private:
    std::vector<music::BlockPosition>& positions_;
};

std::int64_t songFrameAt(double time) { return std::llround(std::max(0.0, time) * app::Demo::audioRate); }

} // namespace

bool planShowStart(double time, ShowStart& start, std::string& error)
{
    const std::int64_t blockLength = music::ringLayoutFor(app::Demo::audioRate).blockLength;
    std::vector<music::BlockPosition> positions;
    PositionRecord record(positions);
    music::LoadError loadError;
    if (!music::renderSong(data::embeddedSongBlob, app::Demo::audioRate, songFrameAt(time) / blockLength + 1, record,
                           &loadError)) {
        error = std::string("the embedded song does not play: ") + loadError.reason;
        return false;
    }

    // What a listener hears at a time is the block holding its frame; the
    // position recorded at that block's end is what the show reads then.
    const std::vector<double> times = app::leadInTimes(time, app::leadInFrameRate);
    std::vector<app::ShowMoment> moments(times.size());
    for (std::size_t k = 0; k < times.size(); ++k) {
        const music::BlockPosition heard = positions[std::size_t(songFrameAt(times[k]) / blockLength)];
        moments[k] = {times[k], heard.order, heard.row};
    }
    const std::size_t ended = app::firstEndedMoment(timeline, moments);
    if (ended < moments.size()) {
        char text[96];
        std::snprintf(text, sizeof text, "the show has ended by then (at %.3f s, order %d, row %d)",
                      moments[ended].time, moments[ended].order, moments[ended].row);
        error = text;
        return false;
    }
    const std::size_t first = app::sceneStartMoment(timeline, moments);
    start.time = time;
    start.songFrame = songFrameAt(time);
    start.leadIn.assign(moments.begin() + std::ptrdiff_t(first), moments.end() - 1);
    return true;
}

} // namespace show
