#pragma once
// A part's video as ffprobe sees it: the label --part wrote into it and the
// frames it holds. A job killed while encoding leaves no file (the encoder
// writes beside it), but a copy cut short or a disk that failed can leave
// one that reads back short or not at all.

#include "CapturePart.h"

#include <string>

namespace dunes {

struct PartVideo {
    std::string path;
    PartLabel label;
    long frames = 0; // video frames read through to the end
};

enum class PartReading {
    labelled,   // label and frames read
    unlabelled, // a video, but not one --part made
    unreadable, // not a video ffprobe can read; error says why
};

// Reads path with ffprobe (its full path) into video.
PartReading readPartVideo(const std::string& ffprobe, const std::string& path, PartVideo& video, std::string& error);

// The frames video's label says its part holds.
long expectedFrames(const PartVideo& video);

} // namespace dunes
