// dunes frame: one moment of the show, rendered headless to an image. The
// scene the schedule picks at that moment is drawn from its own first frame
// on, at a steady frame rate, so its first-frame time, hits and decays are
// what the show would have.
//
//   dunes frame --time T [--fps F] [--order O --row R] [--size WxH] [--msaa N] -o OUT.png|OUT.ppm

#include "Command.h"
#include "ExitStatus.h"
#include "Options.h"
#include "Progress.h"
#include "show/MomentPlan.h"
#include "show/OfflineShow.h"
#include "show/ShowOptions.h"
#include "show/ShowStart.h"
#include "tools/files/ImageFile.h"
#include "tools/files/OutputFile.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

using app::ShowMoment;
using show::OfflineShow;

namespace {

// Turns the command line into a request, then opens the output file and a headless show at the
// requested size and sampling before any drawing. planMoment then lists the frames from the chosen
// scene's first frame up to the moment. drawAndWrite draws each frame in turn, reads the last one
// back and writes it as the image. A moment that planMoment refuses ends as a usage error, and the
// command joins the dunes table during static initialisation through registered.
constexpr std::string_view command = "frame";

// A negative time, order or row means the option was not given. readRequest refuses a missing
// time, and an order or row given without the other.
struct FrameRequest {
    double time = -1.0;
    double fps = app::leadInFrameRate;
    long order = -1;
    long row = -1;
    int width = OfflineShow::width;
    int height = OfflineShow::height;
    // Zero is the --msaa default; the option accepts only 0, 2, 4 or 8.
    long samples = 0;
    const char* output = nullptr;
};

// The command line into request; empty when the frame is to be drawn, else
// the exit status.
std::optional<int> readRequest(std::span<char*> args, FrameRequest& request)
{
    const Option options[] = {
        {.name = "--time",
         .valueName = "T",
         .help = "the moment, in seconds after the music starts",
         .range = "seconds from 0 to 3600",
         .take = decimalIn(0.0, 3600.0, request.time)},
        {.name = "--fps",
         .valueName = "F",
         .help = "frame rate of the frames leading up to T",
         .range = "1 to 1000",
         .defaultText = "30",
         .take = decimalIn(1.0, 1000.0, request.fps)},
        {.name = "--order",
         .valueName = "O",
         .help = "with --row: a fixed song position instead of the song's own",
         .range = "a whole number from 0 to 255",
         .take = wholeIn(0, 255, request.order)},
        {.name = "--row",
         .valueName = "R",
         .help = "the row of that position",
         .range = "a whole number from 0 to 255",
         .take = wholeIn(0, 255, request.row)},
        {.name = "--size",
         .valueName = "WxH",
         .help = "the image's size; the show is drawn at that resolution,\nits 4:3 picture centred between black bars",
         .range = "WxH, each from 1 to 16384 pixels",
         .defaultText = "640x480",
         .take = [&request](const char* value) { return show::parsePixelSize(value, request.width, request.height); }},
        {.name = "--msaa",
         .valueName = "N",
         .help = "multisampling, N samples per pixel",
         .range = "0, 2, 4 or 8 samples",
         .defaultText = "0",
         .take =
             [&request](const char* value) {
                 const std::string_view n = value;
                 if (n != "0" && n != "2" && n != "4" && n != "8")
                     return false;
                 // The value is one of four single digits, so its first character is the count:
                 // "8" becomes 8.
                 request.samples = n[0] - '0';
                 return true;
             }},
        {.name = "--output",
         .shortName = 'o',
         .valueName = "FILE",
         .help = "the image (.png or .ppm; - for PNG on standard output)",
         .take = keepText(request.output)},
    };
    const CommandSyntax syntax{.command = command,
                               .synopsis =
                                   "dunes frame --time T [--fps F] [--order O --row R] [--size WxH] [--msaa N]\n"
                                   "            -o OUT.png|OUT.ppm",
                               .description = "Renders what the show displays T seconds after its music starts.",
                               .options = options};
    std::vector<const char*> arguments;
    // A status here means parsing has already settled the command's exit status, so it is passed
    // on unchanged.
    if (const std::optional<int> status = parseCommandLine(syntax, args, arguments))
        return status;
    if (request.time < 0.0)
        return usageError(command, "--time is required");
    if (request.output == nullptr)
        return usageError(command, "-o is required");
    // Both given or both absent passes. Order 3 with row 10 passes, but order 3 alone has order at
    // least 0 and row below 0, so the two sides differ and it is refused.
    if ((request.order < 0) != (request.row < 0))
        return usageError(command, "--order and --row go together");
    // The image's name is checked before seconds of rendering.
    std::string error;
    if (!files::refuseTerminal("-o", request.output, error) || !files::checkImageName(request.output, error) ||
        !files::checkOutputs({{"-o", request.output}}, error))
        return usageError(command, error);
    return std::nullopt;
}

// Draws the plan and writes its last frame to file.
int drawAndWrite(OfflineShow& show, const show::MomentPlan& plan, files::OutputFile& file)
{
    // The total is the planned frame count, and each update gives the number of frames drawn so
    // far.
    Progress progress(std::int64_t(plan.frames.size()), "frames");
    for (std::size_t k = 0; k < plan.frames.size(); ++k) {
        // Every planned frame is drawn in order, since the scene's hits and decays build up frame
        // by frame; only the last one is read back.
        show.drawFrameAt(plan.frames[k].time, plan.frames[k].order, plan.frames[k].row);
        progress.update(std::int64_t(k + 1));
    }
    // Three bytes per pixel: a 640x480 frame takes 640*480*3 = 921600 bytes.
    std::vector<std::uint8_t> rgb(std::size_t(show.frameWidth()) * std::size_t(show.frameHeight()) * 3);
    if (!show.readFrame(rgb.data()))
        return failure(command, "could not read the frame back");
    std::string error;
    // commit is reached only when writeImage succeeds, because the || stops at the first false.
    if (!files::writeImage(file, show.frameWidth(), show.frameHeight(), rgb.data(), error) || !file.commit(error))
        return failure(command, error);
    return 0;
}

int run(std::span<char*> args)
{
    FrameRequest request;
    if (const std::optional<int> status = readRequest(args, request))
        return *status;
    // readRequest has already checked that order and row come together, so order alone tells
    // whether a position is fixed.
    const bool fixedPosition = request.order >= 0;

    // The image's folder is checked before seconds of rendering.
    std::string error;
    files::OutputFile file;
    if (!file.open(request.output, error))
        return failure(command, error);

    OfflineShow show(request.width, request.height, int(request.samples));
    if (!show.open(error))
        return failure(command, error);

    show::MomentPlan plan;
    ShowMoment ended{};
    // An order of -1 asks planMoment for the song's own position, and row is then also -1. A false
    // return means the time lies past the show's end.
    if (!show::planMoment(show, request.time, request.fps, fixedPosition ? int(request.order) : -1, int(request.row),
                          plan, ended))
        return usageError(command, show::showEndedReason());
    if (const int status = drawAndWrite(show, plan, file); status != 0)
        return status;
    // The last planned frame is the one written, so its order and row are the ones reported; scene
    // is shown counted from 1.
    const ShowMoment& last = plan.frames.back();
    sayStatus("dunes frame: scene %d at order %d, row %d, %.3f s (drawn from %.3f s)", plan.scene + 1, last.order,
              last.row, request.time, plan.firstTime);
    return 0;
}

// Runs during static initialisation, and keeps registerDunesCommand's result, which is false when
// the table is full.
const bool registered = registerDunesCommand({"frame", "renders one moment of the show to an image", &run});

} // namespace

} // namespace dunes
