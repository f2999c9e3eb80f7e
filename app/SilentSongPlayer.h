#pragma once
// A player with no song: order and row stay 0.

#include "app/SongPlayer.h"

class SilentSongPlayer final : public SongPlayer {
public:
    bool open(int) override { return false; }
    bool start(const std::uint8_t*) override { return false; }
    int currentOrder() override { return 0; }
    int currentRow() override { return 0; }
    void stop() override {}
};
