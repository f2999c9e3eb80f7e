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

// Blocks recorded past the show's end: more than a lead-in frame apart, so
// that the first lead-in frame past the end always finds its position.
constexpr std::int64_t blocksPastEnd = 50;

// The position at the end of every block of the song, from the first on,
// until a little past the show's end.
class PositionRecord final : public music::BlockSink {
public:
    explicit PositionRecord(std::vector<std::uint16_t>& positions) : positions_(positions) {}
    bool take(std::int64_t index, const std::int16_t*, int, music::BlockPosition position) override
    {
        positions_.push_back(std::uint16_t(position.order * 256 + position.row));
        if (endBlock_ < 0 && timeline.chooseScene(position.order, position.row) == app::endOfShow)
            endBlock_ = index;
        return endBlock_ < 0 || index < endBlock_ + blocksPastEnd;
    }
    std::int64_t endBlock() const { return endBlock_; }

private:
    std::vector<std::uint16_t>& positions_;
    std::int64_t endBlock_ = -1;
};

std::int64_t blockLength() { return music::ringLayoutFor(app::Demo::audioRate).blockLength; }

} // namespace

std::int64_t songFrameAt(double time) { return std::llround(std::max(0.0, time) * app::Demo::audioRate); }

bool HeardPositions::find(std::string& error, music::SongSnapshots* snapshots)
{
    std::vector<std::uint16_t> positions;
    PositionRecord record(positions);
    music::LoadError loadError;
    // Longer than any song the show could carry; the record stops it early.
    const std::int64_t maxBlocks = 3600 * app::Demo::audioRate / blockLength();
    const bool played = music::renderSong(data::embeddedSongBlob, app::Demo::audioRate, maxBlocks, record, &loadError,
                                          music::LoadMode::strict, -1, snapshots);
    if (record.endBlock() < 0) {
        error = played ? std::string("the embedded song ends before the show does")
                       : std::string("the embedded song does not play: ") + loadError.reason;
        return false;
    }
    positions_ = std::move(positions);
    const double blockSeconds = double(blockLength()) / app::Demo::audioRate;
    showEnd_ = double(record.endBlock()) * blockSeconds;
    sceneStarts_.assign(sceneCount, 0.0);
    for (std::int64_t block = record.endBlock() - 1; block >= 0; --block) {
        const std::uint16_t p = positions_[std::size_t(block)];
        const int scene = timeline.chooseScene(p / 256, p % 256);
        sceneStarts_[std::size_t(scene)] = double(block) * blockSeconds;
    }
    return true;
}

app::ShowMoment HeardPositions::at(double time) const
{
    const std::size_t block = std::size_t(songFrameAt(time) / blockLength());
    const std::uint16_t p = positions_.empty() ? 0 : positions_[std::min(block, positions_.size() - 1)];
    return {time, p / 256, p % 256};
}

app::ShowMoment HeardPositions::playingAt(double time) const
{
    // Rows start every framesPerRow frames (the timeline's clock: no tempo
    // change, orders of equal length); past the blocks found, the row
    // playing at their end.
    const std::int64_t last = std::int64_t(positions_.size()) * blockLength() - 1;
    const std::int64_t index = std::max<std::int64_t>(0, std::min(songFrameAt(time), last)) / framesPerRow;
    return {time, int(index / data::songRowsPerOrder), int(index % data::songRowsPerOrder)};
}

double HeardPositions::sceneStart(int scene) const
{
    if (scene < 0 || std::size_t(scene) >= sceneStarts_.size())
        return 0.0;
    return sceneStarts_[std::size_t(scene)];
}

std::string showEndedReason()
{
    char text[96];
    std::snprintf(text, sizeof text, "the show has ended by then (at %.3f s, order %d, row %d)", showEndSeconds,
                  showEndOrder, showEndRow);
    return text;
}

bool planShowStart(const HeardPositions& positions, double time, ShowStart& start, std::string& error)
{
    // What a listener hears at a time is the block holding its frame; the
    // position recorded at that block's end is what the show reads then.
    const std::vector<double> times = app::leadInTimes(time, app::leadInFrameRate);
    std::vector<app::ShowMoment> moments(times.size());
    for (std::size_t k = 0; k < times.size(); ++k)
        moments[k] = positions.at(times[k]);
    const std::size_t ended = app::firstEndedMoment(timeline, moments);
    if (ended < moments.size()) {
        error = showEndedReason();
        return false;
    }
    const std::size_t first = app::sceneStartMoment(timeline, moments);
    start.time = time;
    start.songFrame = songFrameAt(time);
    start.moment = moments.back();
    start.leadIn.assign(moments.begin() + std::ptrdiff_t(first), moments.end() - 1);
    return true;
}

bool planShowStart(double time, ShowStart& start, std::string& error)
{
    HeardPositions positions;
    return positions.find(error) && planShowStart(positions, time, start, error);
}

} // namespace show
