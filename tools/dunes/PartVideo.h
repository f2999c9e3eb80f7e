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

// The checksum of the frames path decodes to ("sha256:HEX"), by ffmpeg
// (its full path), and in complaint, where given, the decoder's first
// complaint about them (a slice's CRC that does not match). False with a
// reason when they cannot be decoded.
bool frameChecksum(const std::string& ffmpeg, const std::string& path, std::string& checksum, std::string& error,
                   std::string* complaint = nullptr);

// Empty when video is whole: all its frames there, and decoding to the
// checksum its label carries; else why not, said of the part ("holds 3
// frames, not the 8 of part 1/4: it was cut short", "is damaged: its frames
// do not match its checksum").
std::string partFault(const std::string& ffmpeg, const PartVideo& video);

} // namespace dunes
