// dunes frame: one moment of the show, rendered headless to an image. The
// scene the schedule picks at that moment is drawn from its own first frame
// on, at a steady frame rate, so its first-frame time, hits and decays are
// what the show would have.
//
//   dunes frame --time T [--fps F] [--order O --row R] [--size WxH] [--msaa N] -o OUT.png|OUT.ppm

#include "Command.h"
#include "ImageFile.h"
#include "Numbers.h"
#include "OutputFile.h"
#include "Progress.h"
#include "show/MomentPlan.h"
#include "show/OfflineShow.h"
#include "show/ShowOptions.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

using app::ShowMoment;
using show::OfflineShow;

namespace {

constexpr const char* usage =
    "usage: dunes frame --time T [--fps F] [--order O --row R] [--size WxH] [--msaa N]\n"
    "                   -o OUT.png|OUT.ppm\n"
    "\n"
    "Renders what the show displays T seconds after its music starts.\n"
    "  --time T         seconds, 0 or more\n"
    "  --fps F          frame rate of the frames leading up to T (1 to 1000; default 30)\n"
    "  --order O --row R  a fixed song position instead of the song's own\n"
    "  --size WxH       the image's size (default 640x480); the show is drawn at that\n"
    "                   resolution, its 4:3 picture centred between black bars\n"
    "  --msaa N         anti-aliasing with N samples per pixel (0, 2, 4 or 8; default 0)\n"
    "  -o FILE          the image (.png or .ppm)\n";

int usageError(const std::string& message)
{
    std::fprintf(stderr, "dunes frame: %s\n\n%s", message.c_str(), usage);
    return 2;
}

int run(std::span<char*> args)
{
    double time = -1.0, fps = app::leadInFrameRate;
    long order = -1, row = -1;
    int width = OfflineShow::width, height = OfflineShow::height;
    long samples = 0;
    const char* output = nullptr;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg != "--time" && arg != "--fps" && arg != "--order" && arg != "--row" && arg != "--size" &&
            arg != "--msaa" && arg != "-o")
            return usageError("unknown option '" + std::string(arg) + "'");
        if (i + 1 >= args.size())
            return usageError("'" + std::string(arg) + "' needs a value");
        const char* value = args[++i];
        if (arg == "--time") {
            if (!parseDecimal(value, 0.0, 3600.0, time))
                return usageError("--time wants seconds from 0 to 3600, not '" + std::string(value) + "'");
        } else if (arg == "--fps") {
            if (!parseDecimal(value, 1.0, 1000.0, fps))
                return usageError("--fps wants 1 to 1000, not '" + std::string(value) + "'");
        } else if (arg == "--order") {
            if (!parseWholeNumber(value, 0, 255, order))
                return usageError("--order wants a whole number from 0 to 255, not '" + std::string(value) + "'");
        } else if (arg == "--row") {
            if (!parseWholeNumber(value, 0, 255, row))
                return usageError("--row wants a whole number from 0 to 255, not '" + std::string(value) + "'");
        } else if (arg == "--size") {
            if (!show::parsePixelSize(value, width, height))
                return usageError("--size wants WxH, each from 1 to 16384 pixels, not '" + std::string(value) + "'");
        } else if (arg == "--msaa") {
            if (!parseWholeNumber(value, 0, 8, samples) || (samples & (samples - 1)) != 0 || samples == 1)
                return usageError("--msaa wants 0, 2, 4 or 8 samples, not '" + std::string(value) + "'");
        } else {
            output = value;
        }
    }
    if (time < 0.0)
        return usageError("--time is required");
    if (output == nullptr)
        return usageError("-o is required");
    if ((order < 0) != (row < 0))
        return usageError("--order and --row go together");
    const bool fixedPosition = order >= 0;

    // The image's name and folder are checked before seconds of rendering.
    std::string error;
    OutputFile file;
    if (!checkImageName(output, error) || !file.open(output, error)) {
        std::fprintf(stderr, "dunes frame: %s\n", error.c_str());
        return 1;
    }

    OfflineShow show(width, height, int(samples));
    if (!show.open(error)) {
        std::fprintf(stderr, "dunes frame: %s\n", error.c_str());
        return 1;
    }

    show::MomentPlan plan;
    ShowMoment ended{};
    if (!show::planMoment(show, time, fps, fixedPosition ? int(order) : -1, int(row), plan, ended)) {
        std::fprintf(stderr, "dunes frame: the show has ended by then (at %.3f s, order %d, row %d)\n", ended.time,
                     ended.order, ended.row);
        return 1;
    }

    Progress progress(std::int64_t(plan.frames.size()), "frames");
    for (std::size_t k = 0; k < plan.frames.size(); ++k) {
        show.drawFrameAt(plan.frames[k].time, plan.frames[k].order, plan.frames[k].row);
        progress.update(std::int64_t(k + 1));
    }

    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    if (!show.readFrame(rgb.data())) {
        std::fprintf(stderr, "dunes frame: could not read the frame back\n");
        return 1;
    }
    if (!writeImage(file, width, height, rgb.data(), error) || !file.commit(error)) {
        std::fprintf(stderr, "dunes frame: %s\n", error.c_str());
        return 1;
    }
    const ShowMoment& last = plan.frames.back();
    std::printf("scene %d at order %d, row %d, %.3f s (drawn from %.3f s)\n", plan.scene + 1, last.order, last.row, time,
                plan.firstTime);
    return 0;
}

const bool registered = registerDunesCommand({"frame", "renders one moment of the show to an image", &run});

} // namespace

} // namespace dunes
