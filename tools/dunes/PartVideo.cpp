#include "PartVideo.h"

#include "FfmpegProcess.h"

#include <strings.h>

#include <cctype>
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

bool frameChecksum(const std::string& ffmpeg, const std::string& path, std::string& checksum, std::string& error,
                   std::string* complaint)
{
    // Decoded, not read as bytes: the same frames give the same checksum
    // whatever container holds them, and a damaged slice or packet, which
    // a decoder may hide, changes them.
    std::string said, warnings;
    if (!runToEnd({ffmpeg, "-v", "error", "-i", path, "-map", "0:v:0", "-f", "hash", "-hash", "sha256", "-"}, said,
                  error, FfmpegProcess::Output::kept, &warnings)) {
        if (const std::size_t newline = error.rfind('\n'); newline != std::string::npos)
            error.erase(0, newline + 1);
        return false;
    }
    static constexpr std::string_view prefix = "SHA256=";
    const std::size_t at = said.find(prefix);
    if (at == std::string::npos) {
        error = "ffmpeg gave no checksum";
        return false;
    }
    std::size_t end = at + prefix.size();
    while (end < said.size() && std::isxdigit(static_cast<unsigned char>(said[end])) != 0)
        ++end;
    checksum = "sha256:" + said.substr(at + prefix.size(), end - at - prefix.size());
    if (complaint != nullptr) {
        // The decoder's first complaint, without its "[ffv1 @ 0x...] ".
        std::string first = warnings.substr(0, warnings.find('\n'));
        if (first.starts_with("["))
            first.erase(0, std::min(first.size(), first.find("] ") + 2));
        *complaint = first;
    }
    return true;
}

std::string partFault(const std::string& ffmpeg, const PartVideo& video)
{
    if (video.frames != expectedFrames(video))
        return "holds " + std::to_string(video.frames) + " frames, not the " + std::to_string(expectedFrames(video)) +
               " of part " + std::to_string(video.label.part.index) + "/" + std::to_string(video.label.part.count) +
               ": it was cut short";
    if (video.label.checksum.empty())
        return "carries no checksum of its frames (an older dunes made it)";
    std::string checksum, error, complaint;
    if (!frameChecksum(ffmpeg, video.path, checksum, error, &complaint))
        return "is damaged: its frames cannot be decoded (" + error + ")";
    if (checksum != video.label.checksum)
        return "is damaged: its frames do not match its checksum" +
               (complaint.empty() ? std::string() : " (the decoder said: " + complaint + ")");
    return {};
}

} // namespace dunes
