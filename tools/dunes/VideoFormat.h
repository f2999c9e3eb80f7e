#pragma once
// How the capture's videos are made: ffmpeg's command lines for frames
// encoded as they are drawn, with or without the soundtrack, and for parts
// joined without touching their pictures.
//
// A .mp4 is for watching and uploading: H.264 High in yuv420p, converted
// from RGB with the BT.709 matrix into limited range and tagged so (players
// otherwise guess BT.601 for small frames), the index (moov) before the
// data so that playing starts before the whole file has arrived, and AAC at
// 48 kHz resampled from the player's 44,000 Hz by the SoX resampler. A .mkv
// is a lossless archive: FFV1 with a CRC on every slice, so that damage
// shows, and FLAC, the sound at the player's own rate, sample for sample.

#include <string>
#include <string_view>
#include <vector>

namespace dunes {

enum class Container { mp4, mkv };

struct VideoFormat {
    Container container = Container::mp4;
    int width = 640;
    int height = 480;
    double fps = 60.0;
    std::string_view preset = "veryfast"; // x264's, for a .mp4
    int crf = 18;                         // x264's quality, for a .mp4
    int threads = 0;                      // x264's threads; 0 lets it choose
    // False for a pipe or a FIFO: a .mp4 is then fragmented (each keyframe
    // starts a fragment after an empty index), for nothing can go back to
    // put the index first.
    bool seekable = true;
};

// The video encoder of a container: "libx264" or "ffv1".
std::string encoderOf(Container container);

// ffmpeg reading raw RGB frames on its standard input and, unless wav is
// empty, the soundtrack from wav; the result goes to out as the container
// says (named, for out has no extension to tell it). A non-empty comment is
// stored in the file's tags.
std::vector<std::string> encodeArguments(const std::string& ffmpeg, const VideoFormat& format, const std::string& wav,
                                         const std::string& comment, const std::string& out);

// ffmpeg joining the videos listed in concatList (ffmpeg's concat format)
// by copying their pictures, and adding the soundtrack from wav.
std::vector<std::string> joinArguments(const std::string& ffmpeg, Container container, const std::string& concatList,
                                       const std::string& wav, const std::string& out, bool seekable = true);

// ffmpeg copying the video in into out as it is, with comment stored in its
// tags: a part's label, once its frames' checksum is known.
std::vector<std::string> relabelArguments(const std::string& ffmpeg, Container container, const std::string& in,
                                          const std::string& comment, const std::string& out);

// A line of a concat list naming path, quoted as the format wants.
std::string concatLine(const std::string& path);

} // namespace dunes
