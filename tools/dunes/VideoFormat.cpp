/*
 * Builds ffmpeg argument vectors, with the program path first, for three jobs. The first encodes
 * raw rgb24 frames read from standard input. The second joins parts through the concat demuxer by
 * copying their video. The third re-tags a file. Shared helpers add the audio codec and the muxer
 * options, so all three commands treat a container the same way. concatLine quotes paths for the
 * concat list that joinArguments reads.
 */
#include "tools/dunes/VideoFormat.h"

#include <cstdio>

namespace dunes {

namespace {

void append(std::vector<std::string>& args, std::initializer_list<std::string> more) { args.insert(args.end(), more); }

void appendSound(std::vector<std::string>& args, Container container)
{
    // A .mp4 gets 192k AAC resampled to 48 kHz with soxr, while a .mkv keeps the source rate
    // losslessly as FLAC.
    if (container == Container::mp4)
        append(args, {"-c:a", "aac", "-b:a", "192k", "-af", "aresample=48000:resampler=soxr:precision=28"});
    else
        append(args, {"-c:a", "flac"});
}

void appendContainer(std::vector<std::string>& args, Container container, const std::string& out, bool seekable)
{
    if (container == Container::mp4)
        append(args,
               {"-movflags", seekable ? "+faststart" : "frag_keyframe+empty_moov+default_base_moof", "-f", "mp4", out});
    else
        append(args, {"-f", "matroska", out});
}

} // namespace

std::string encoderOf(Container container) { return container == Container::mp4 ? "libx264" : "ffv1"; }

std::vector<std::string> encodeArguments(const std::string& ffmpeg, const VideoFormat& format, const std::string& wav,
                                         const std::string& comment, const std::string& out)
{
    char rate[32];
    // %.17g keeps every digit of fps, so a fractional rate is passed unrounded, while 60.0 prints
    // as "60".
    std::snprintf(rate, sizeof rate, "%.17g", format.fps);
    const std::string size = std::to_string(format.width) + "x" + std::to_string(format.height);
    // "-i -" makes ffmpeg read the frames from standard input, and -y overwrites out if it exists.
    std::vector<std::string> args = {ffmpeg,  "-hide_banner", "-loglevel", "error",
                                     "-y",    "-f",           "rawvideo",  "-pixel_format",
                                     "rgb24", "-video_size",  size,        "-framerate",
                                     rate,    "-i",           "-"};
    if (!wav.empty())
        append(args, {"-i", wav, "-map", "0:v:0", "-map", "1:a:0"});
    if (format.container == Container::mp4) {
        append(args, {"-c:v", encoderOf(format.container), "-preset", std::string(format.preset), "-crf",
                      std::to_string(format.crf)});
        // High, which every player decodes; lossless (CRF 0) needs x264's
        // High 4:4:4 Predictive, which it then picks itself.
        if (format.crf > 0)
            append(args, {"-profile:v", "high"});
        append(args, {"-threads", std::to_string(format.threads), "-vf",
                      "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-colorspace", "bt709",
                      "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
    } else {
        // Level 3 is the FFV1 version with slices, which the per-slice CRC needs.
        append(args, {"-c:v", encoderOf(format.container), "-level", "3", "-slicecrc", "1"});
    }
    if (wav.empty())
        args.push_back("-an");
    else
        appendSound(args, format.container);
    if (!comment.empty())
        append(args, {"-metadata", "comment=" + comment});
    appendContainer(args, format.container, out, format.seekable);
    return args;
}

std::vector<std::string> joinArguments(const std::string& ffmpeg, Container container, const std::string& concatList,
                                       const std::string& wav, const std::string& out, bool seekable)
{
    // The parts come from one encoder's settings: their headers are the
    // same, so their packets are copied as they are (no conversion to
    // headers within the stream).
    std::vector<std::string> args = {ffmpeg,     "-hide_banner", "-loglevel", "error",         "-y",    "-f",
                                     "concat",   "-safe",        "0",         "-auto_convert", "0",     "-i",
                                     concatList, "-i",           wav,         "-map",          "0:v:0", "-map",
                                     "1:a:0",    "-c:v",         "copy",      "-map_metadata", "-1"};
    // Audio is encoded fresh here even though the video is only copied, and the audio map assumes
    // wav names a file.
    appendSound(args, container);
    appendContainer(args, container, out, seekable);
    return args;
}

std::vector<std::string> relabelArguments(const std::string& ffmpeg, Container container, const std::string& in,
                                          const std::string& comment, const std::string& out)
{
    // Copies every stream, drops the input's tags and writes only the new comment.
    std::vector<std::string> args = {ffmpeg,  "-hide_banner", "-loglevel",
                                     "error", "-y",           "-i",
                                     in,      "-map",         "0",
                                     "-c",    "copy",         "-map_metadata",
                                     "-1",    "-metadata",    "comment=" + comment};
    // Seekable is always passed as true here, so out is muxed with faststart.
    appendContainer(args, container, out, true);
    return args;
}

std::string concatLine(const std::string& path)
{
    // Each quote becomes '\'' (close, escaped quote, reopen), so a'b yields file 'a'\''b'.
    std::string line = "file '";
    for (const char c : path) {
        if (c == '\'')
            line += "'\\''";
        else
            line += c;
    }
    return line + "'\n";
}

} // namespace dunes
