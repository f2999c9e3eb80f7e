#pragma once
// What a module says about itself, as lines of text: its name, the tracker
// that wrote it, its layout and counts, the speed and tempo it starts at,
// and its instruments with their samples' names (where the people who made
// it write their credits and greetings). dunes song --info prints them;
// dunes play shows them on i.

#include "music/XmSong.h"

#include <string>
#include <vector>

namespace dunes {

struct ModuleWords {
    std::vector<std::string> head;        // name, tracker, type and counts, speed and tempo
    std::vector<std::string> instruments; // a line each, then one per further sample
};

ModuleWords describeModule(const music::XmSong& song);

// A name as stored, its unprintable bytes as '?' and trailing spaces gone.
std::string printableName(const music::XmName& name);

} // namespace dunes
