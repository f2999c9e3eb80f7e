#pragma once
// A song driven tick by tick without any audio device, as the output
// thread drives it.

#include "SongFixture.h"

#include "app/OutputRate.h"

#include "music/Sequencer.h"

#include <utility>
#include <vector>

namespace xmtest {

struct TickPlayer {
    SongPtr song;
    music::MixVoices voices{};

    explicit TickPlayer(const xm::Module& s, int rate = app::outputRate) : song(loadTestSong(s))
    {
        music::clearVoices(voices);
        if (song)
            music::resetPlayback(*song, voices, rate);
    }
    void tick() { music::tick(*song); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }
    music::ChannelState& channel(int i = 0) { return song->channels[std::size_t(i)]; }
    music::MixVoice& voice(int i = 0) { return voices[std::size_t(i)]; }
    const music::SongPlayState& play() const { return song->play; }

    // (order, row) of each row as it starts, for rowCount rows.
    std::vector<std::pair<int, int>> rowsPlayed(int rowCount)
    {
        std::vector<std::pair<int, int>> rows;
        for (int guard = 0; int(rows.size()) < rowCount && guard < 100000; ++guard) {
            const bool rowStarts = song->play.tick == 0;
            tick();
            if (rowStarts)
                rows.emplace_back(song->play.order, song->play.row);
        }
        return rows;
    }
};

// One channel, one pattern of the given rows, one instrument with a
// 16-frame forward-looping sample (volume 64, panning 128).
inline xm::Module oneChannelSong(const std::vector<xm::Cell>& rows, int speed = 6)
{
    xm::Module s;
    s.speed = speed;
    xm::Pattern p(int(rows.size()), 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        p.at(int(r), 0) = rows[r];
    s.patterns = {p};
    std::vector<std::int16_t> values(16);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::int16_t(1000 * int(i));
    s.instruments = {simpleInstrument(values, 1, 0, 16)};
    return s;
}

constexpr std::uint8_t noteC4 = 49; // real note 48: linear period 4608, 8363 Hz

} // namespace xmtest
