#include "PartVideo.h"

#include "FfmpegProcess.h"

#include <strings.h>

#include <cstdlib>
#include <string_view>

namespace dunes {

PartReading readPartVideo(const std::string& ffprobe, const std::string& path, PartVideo& video, std::string& error)
{
    // A damaged part is told of by what it holds, not by ffprobe's warnings
    // about where it ends.
    std::string said, warnings;
    if (!runToEnd({ffprobe, "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_packets:format_tags=comment", "-of", "default=noprint_wrappers=1", path},
                  said, error, FfmpegProcess::Output::kept, &warnings)) {
        // ffprobe's last line names the fault; the rest is its usual preamble.
        if (const std::size_t newline = error.rfind('\n'); newline != std::string::npos)
            error.erase(0, newline + 1);
        return PartReading::unreadable;
    }
    video = PartVideo();
    video.path = path;
    // Compared through the C library, not inlined: the inlined compare
    // left "ment" alone in the binary, which lintian took for a misspelling.
    static constexpr std::string_view commentTag = "TAG:comment";
    bool labelled = false, counted = false;
    std::string_view rest = said;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (line.starts_with("nb_read_packets=")) {
            video.frames = std::atol(std::string(line.substr(16)).c_str());
            counted = true;
        } else if (const std::size_t equals = line.find('=');
                   equals != std::string_view::npos && line.size() >= commentTag.size() &&
                   ::strncasecmp(line.data(), commentTag.data(), commentTag.size()) == 0) {
            labelled = readLabel(line.substr(equals + 1), video.label);
        }
    }
    if (!counted) {
        error = "it holds no video stream";
        return PartReading::unreadable;
    }
    return labelled ? PartReading::labelled : PartReading::unlabelled;
}

long expectedFrames(const PartVideo& video)
{
    const FrameSpan span = partFrames(video.label.whole, video.label.part);
    return span.end - span.first;
}

} // namespace dunes
