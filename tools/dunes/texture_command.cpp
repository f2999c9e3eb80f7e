// dunes texture: builds a texture program on the CPU and writes the image.
//
//   dunes texture (--hex HEX | --name NAME) [--layer N] [--time-limit S] -o OUT.png|OUT.ppm
//   dunes texture --list

#include "Command.h"
#include "dunes/ImageFile.h"
#include "dunes/Numbers.h"
#include "dunes/OutputFile.h"
#include "dunes/Progress.h"
#include "scenes/programs/ScenePrograms.h"
#include "texgen/TextureGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

using scenes::SceneProgram;
using scenes::findSceneProgram;
using scenes::scenePrograms;
using texgen::BuildProgress;
using texgen::ProgramFault;
using texgen::RgbaBuffer;
using texgen::TextureGenerator;
using texgen::allStages;
using texgen::estimateBuildMicroseconds;
using texgen::imageSide;
using texgen::layerStage;

namespace {

constexpr const char* usage =
    "usage: dunes texture (--hex HEX | --name NAME) [--layer N] [--time-limit S] -o OUT.png|OUT.ppm\n"
    "       dunes texture --list\n"
    "\n"
    "Builds a texture program and writes its 256 x 256 image as RGB.\n"
    "  --hex HEX       the program as hexadecimal digits (spaces allowed)\n"
    "  --name NAME     one of the scenes' programs (see --list)\n"
    "  --layer N       write layer N (0-5) as the layer stage leaves it, not the final image\n"
    "  --time-limit S  refuse a program estimated to take longer than S seconds (default 5, at most 3600)\n"
    "  -o FILE         output; the format follows the extension, .png or .ppm\n"
    "  --list          print the names of the scenes' programs\n";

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

int usageError(const char* message)
{
    std::fprintf(stderr, "dunes texture: %s\n\n%s", message, usage);
    return 2;
}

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

int run(std::span<char*> args)
{
    const char* hex = nullptr;
    const char* name = nullptr;
    const char* output = nullptr;
    int layer = -1;
    double timeLimitSeconds = defaultTimeLimitSeconds;
    bool list = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view option = args[i];
        const bool hasValue = i + 1 < args.size();
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (option == "--list") {
            list = true;
        } else if (option == "--hex" && hasValue) {
            hex = args[++i];
        } else if (option == "--name" && hasValue) {
            name = args[++i];
        } else if (option == "-o" && hasValue) {
            output = args[++i];
        } else if (option == "--layer" && hasValue) {
            const std::string_view value = args[++i];
            if (value.size() != 1 || value[0] < '0' || value[0] > '5')
                return usageError("--layer takes a layer number from 0 to 5");
            layer = value[0] - '0';
        } else if (option == "--time-limit" && hasValue) {
            const char* value = args[++i];
            if (!parseDecimal(value, 0.0, maxTimeLimitSeconds, timeLimitSeconds) || timeLimitSeconds <= 0.0)
                return usageError(("--time-limit wants seconds, more than 0 and at most 3600, not '" +
                                   std::string(value) + "'")
                                      .c_str());
        } else if (option == "--hex" || option == "--name" || option == "-o" || option == "--layer" ||
                   option == "--time-limit") {
            return usageError((std::string(option) + " needs a value").c_str());
        } else {
            return usageError(("unknown option '" + std::string(option) + "'").c_str());
        }
    }

    if (list) {
        if (hex != nullptr || name != nullptr || output != nullptr || layer >= 0 ||
            timeLimitSeconds != defaultTimeLimitSeconds)
            return usageError("--list takes no other option");
        for (const SceneProgram& program : scenePrograms)
            std::printf("%.*s\n", int(program.name.size()), program.name.data());
        return 0;
    }
    if ((hex == nullptr) == (name == nullptr))
        return usageError("give exactly one of --hex and --name");
    if (output == nullptr)
        return usageError("-o OUT.png or -o OUT.ppm is required");
    std::string error;
    if (!checkImageName(output, error)) {
        std::fprintf(stderr, "dunes texture: %s\n", error.c_str());
        return 1;
    }

    std::vector<std::uint8_t> program;
    if (name != nullptr) {
        const SceneProgram* found = findSceneProgram(name);
        if (found == nullptr) {
            std::fprintf(stderr, "dunes texture: no scene program called '%s' (see dunes texture --list)\n", name);
            return 1;
        }
        program.assign(found->bytes.begin(), found->bytes.end());
    } else {
        if (!parseHex(hex, program, error)) {
            std::fprintf(stderr, "dunes texture: %s\n", error.c_str());
            return 1;
        }
    }

    const auto generator = std::make_unique<TextureGenerator>();
    ProgramFault fault;
    const std::size_t length = generator->loadProgram(program, fault);
    if (length == 0) {
        std::fprintf(stderr, "dunes texture: program refused at byte %zu: %s\n", fault.offset, fault.message.c_str());
        return 1;
    }
    // Estimated from what each step costs, so the limit bounds time whatever
    // the program is made of.
    const std::uint64_t estimate = estimateBuildMicroseconds(generator->recipe());
    if (double(estimate) > timeLimitSeconds * 1e6) {
        std::fprintf(stderr,
                     "dunes texture: program refused: building it would take about %.1f s, more than the limit of "
                     "%g s (raise it with --time-limit SECONDS)\n",
                     double(estimate) / 1e6, timeLimitSeconds);
        return 1;
    }
    if (hex != nullptr && length < program.size())
        std::fprintf(stderr, "dunes texture: note: the program ends at byte %zu; the %zu bytes after it are not read\n",
                     length, program.size() - length);

    OutputFile file;
    if (!file.open(output, error)) {
        std::fprintf(stderr, "dunes texture: %s\n", error.c_str());
        return 1;
    }
    ShownProgress progress(estimate);
    generator->generate(layer >= 0 ? layerStage : allStages, &progress);
    const RgbaBuffer& pixels = layer >= 0 ? generator->layerPixels(layer) : generator->pixels();
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = std::uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = std::uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = std::uint8_t(pixels[i]);
    }
    if (!writeImage(file, imageSide, imageSide, rgb.data(), error) || !file.commit(error)) {
        std::fprintf(stderr, "dunes texture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const bool registered = registerDunesCommand(
    {"texture", "builds a texture program and writes its image (.png or .ppm)", run});

} // namespace

} // namespace dunes
