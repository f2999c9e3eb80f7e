// dunes texture: builds a texture program on the CPU and writes the image.
//
//   dunes texture (--hex HEX | --name NAME) [--layer N] [--time-limit S] -o OUT.png|OUT.ppm
//   dunes texture --list

#include "Command.h"
#include "scenes/programs/ScenePrograms.h"
#include "texgen/TextureGenerator.h"
#include "tools/dunes/ExitStatus.h"
#include "tools/dunes/Options.h"
#include "tools/dunes/Progress.h"
#include "tools/files/ImageFile.h"
#include "tools/files/OutputFile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

using scenes::findSceneProgram;
using scenes::SceneProgram;
using scenes::scenePrograms;
using texgen::allStages;
using texgen::BuildProgress;
using texgen::estimateBuildMicroseconds;
using texgen::imageSide;
using texgen::layerStage;
using texgen::ProgramFault;
using texgen::RgbaBuffer;
using texgen::TextureGenerator;

namespace {

constexpr std::string_view command = "texture";

// A valid program can ask for hours of work (255 steps of 255 rounds, on six
// layers). The heaviest scene program is estimated at a tenth of a second.
constexpr double defaultTimeLimitSeconds = 5;
constexpr double maxTimeLimitSeconds = 3600;

// The build's progress, shown on a terminal once it has run for a while.
class ShownProgress final : public BuildProgress {
public:
    explicit ShownProgress(std::uint64_t total) : progress_(std::int64_t(total), nullptr) {}
    void advance(std::uint64_t done) override { progress_.update(std::int64_t(done)); }

private:
    Progress progress_;
};

// The bytes of the UTF-8 character that starts at text[at]: its whole
// sequence when well formed, else that one byte.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    const auto lead = std::uint8_t(text[at]);
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    if (length == 1 || at + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((std::uint8_t(text[at + k]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// Hex digits to bytes; whitespace between digits is ignored.
bool parseHex(std::string_view text, std::vector<std::uint8_t>& bytes, std::string& error)
{
    int pending = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) {
            const std::size_t length = characterLength(text, i);
            char shown[8];
            if (length == 1 && (std::uint8_t(c) < 0x20 || std::uint8_t(c) >= 0x7F))
                std::snprintf(shown, sizeof shown, "\\x%02X", unsigned(std::uint8_t(c))); // a stray byte, in hex
            else
                std::snprintf(shown, sizeof shown, "%.*s", int(length), text.data() + i);
            // Everything before it was ASCII, so i counts characters too.
            error = "--hex: '" + std::string(shown) + "' at character " + std::to_string(i) + " is not a hex digit";
            return false;
        }
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.push_back(std::uint8_t(pending << 4 | digit));
            pending = -1;
        }
    }
    if (pending >= 0) {
        error = "--hex: odd number of hex digits";
        return false;
    }
    if (bytes.empty()) {
        error = "--hex: no program bytes";
        return false;
    }
    return true;
}

struct TextureRequest {
    const char* hex = nullptr;
    const char* name = nullptr;
    const char* output = nullptr;
    long layer = -1;
    double timeLimitSeconds = defaultTimeLimitSeconds;
    bool list = false;
};

// The command line into request; empty when the texture is to be built (or
// the list printed), else the exit status.
std::optional<int> readRequest(std::span<char*> args, TextureRequest& request)
{
    const Option options[] = {
        {.name = "--hex",
         .valueName = "HEX",
         .help = "the program as hexadecimal digits (spaces allowed)",
         .take = keepText(request.hex)},
        {.name = "--name",
         .valueName = "NAME",
         .help = "one of the scenes' programs (see --list)",
         .take = keepText(request.name)},
        {.name = "--layer",
         .valueName = "N",
         .help = "write layer N as the layer stage leaves it, not the final image",
         .range = "a layer number from 0 to 5",
         .take = wholeIn(0, 5, request.layer)},
        {.name = "--time-limit",
         .valueName = "S",
         .help = "refuse a program estimated to take longer than S seconds",
         .range = "seconds, more than 0 and at most 3600",
         .defaultText = "5",
         .take = decimalIn(0.0, maxTimeLimitSeconds, request.timeLimitSeconds, true)},
        {.name = "--output",
         .shortName = 'o',
         .valueName = "FILE",
         .help = "output; the format follows the extension, .png or .ppm (- for PNG on standard output)",
         .take = keepText(request.output)},
        {.name = "--list", .help = "print the names of the scenes' programs", .take = setFlag(request.list)},
    };
    const CommandSyntax
        syntax{.command = command,
               .synopsis = "dunes texture (--hex HEX | --name NAME) [--layer N] [--time-limit S] -o OUT.png|OUT.ppm\n"
                           "dunes texture --list",
               .description = "Builds a texture program and writes its 256 x 256 image as RGB.",
               .options = options};
    std::vector<const char*> arguments;
    if (const std::optional<int> status = parseCommandLine(syntax, args, arguments))
        return status;
    if (request.list) {
        if (request.hex != nullptr || request.name != nullptr || request.output != nullptr || request.layer >= 0 ||
            request.timeLimitSeconds != defaultTimeLimitSeconds)
            return usageError(command, "--list takes no other option");
        return std::nullopt;
    }
    if ((request.hex == nullptr) == (request.name == nullptr))
        return usageError(command, "give exactly one of --hex and --name");
    if (request.output == nullptr)
        return usageError(command, "-o OUT.png or -o OUT.ppm is required");
    std::string error;
    if (!files::refuseTerminal("-o", request.output, error) || !files::checkImageName(request.output, error) ||
        !files::checkOutputs({{"-o", request.output}}, error))
        return usageError(command, error);
    return std::nullopt;
}

// The program's bytes, from --name or --hex; empty when they are there, else
// the exit status.
std::optional<int> programBytes(const TextureRequest& request, std::vector<std::uint8_t>& program)
{
    if (request.name != nullptr) {
        const SceneProgram* found = findSceneProgram(request.name);
        if (found == nullptr)
            return usageError(command,
                              "no scene program called '" + std::string(request.name) + "' (see dunes texture --list)");
        program.assign(found->bytes.begin(), found->bytes.end());
        return std::nullopt;
    }
    std::string error;
    if (!parseHex(request.hex, program, error))
        return usageError(command, error);
    return std::nullopt;
}

// Builds the loaded program and writes the image (or the layer) to file.
int buildAndWrite(TextureGenerator& generator, std::uint64_t estimate, long layer, files::OutputFile& file)
{
    ShownProgress progress(estimate);
    generator.generate(layer >= 0 ? layerStage : allStages, &progress);
    const RgbaBuffer& pixels = layer >= 0 ? generator.layerPixels(int(layer)) : generator.pixels();
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = std::uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = std::uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = std::uint8_t(pixels[i]);
    }
    std::string error;
    if (!files::writeImage(file, imageSide, imageSide, rgb.data(), error) || !file.commit(error))
        return failure(command, error);
    return 0;
}

int run(std::span<char*> args)
{
    TextureRequest request;
    if (const std::optional<int> status = readRequest(args, request))
        return *status;
    if (request.list) {
        for (const SceneProgram& program : scenePrograms)
            std::printf("%.*s\n", int(program.name.size()), program.name.data());
        return 0;
    }
    std::vector<std::uint8_t> program;
    if (const std::optional<int> status = programBytes(request, program))
        return *status;

    // A program that does not load, or would take too long, is refused
    // before its image is opened: like a bad value, it is the command line's.
    const auto generator = std::make_unique<TextureGenerator>();
    ProgramFault fault;
    const std::size_t length = generator->loadProgram(program, fault);
    if (length == 0)
        return usageError(command, "program refused at byte " + std::to_string(fault.offset) + ": " + fault.message);
    // Estimated from what each step costs, so the limit bounds time whatever
    // the program is made of.
    const std::uint64_t estimate = estimateBuildMicroseconds(generator->recipe());
    if (double(estimate) > request.timeLimitSeconds * 1e6) {
        char refusal[160];
        std::snprintf(refusal, sizeof refusal,
                      "program refused: building it would take about %.1f s, more than the limit of %g s (raise it "
                      "with --time-limit SECONDS)",
                      double(estimate) / 1e6, request.timeLimitSeconds);
        return usageError(command, refusal);
    }
    if (request.hex != nullptr && length < program.size())
        std::fprintf(stderr, "dunes texture: note: the program ends at byte %zu; the %zu bytes after it are not read\n",
                     length, program.size() - length);

    files::OutputFile file;
    std::string error;
    if (!file.open(request.output, error))
        return failure(command, error);
    return buildAndWrite(*generator, estimate, request.layer, file);
}

const bool registered =
    registerDunesCommand({"texture", "builds a texture program and writes its image (.png or .ppm)", run});

} // namespace

} // namespace dunes
