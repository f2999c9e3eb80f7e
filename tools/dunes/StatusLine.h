#pragma once
// dunes play's status line, fitted to the terminal's width: what does not
// fit goes, the activity meter first, then the volume, the speed and tempo,
// the loop mark, the pattern, the order and the row, the title last (cut
// short before it goes); the time always stays.

#include <string>

namespace dunes {

struct StatusFields {
    bool paused = false;
    std::string title;
    int order = 0;
    int lastOrder = 0;
    int pattern = 0;
    int row = 0;
    std::string time; // "0:17 / 2:45"
    int speed = 0;
    int bpm = 0;
    std::string volume; // "volume 100%" or "muted"
    bool loop = false;
    std::string meter; // a character a channel
};

// At most width characters (the time alone, cut, when even it does not fit).
std::string fitStatusLine(const StatusFields& fields, int width);

} // namespace dunes
