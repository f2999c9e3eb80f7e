// dunes texture: builds a texture program on the CPU and writes the image.
//
//   dunes texture (--hex HEX | --name NAME) [--layer N] -o OUT.png|OUT.ppm
//   dunes texture --list

#include "Command.h"
#include "dunes/ImageFile.h"
#include "scenes/programs/ScenePrograms.h"
#include "texgen/TextureGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: dunes texture (--hex HEX | --name NAME) [--layer N] -o OUT.png|OUT.ppm\n"
    "       dunes texture --list\n"
    "\n"
    "Builds a texture program and writes its 256 x 256 image as RGB.\n"
    "  --hex HEX    the program as hexadecimal digits (spaces allowed)\n"
    "  --name NAME  one of the scenes' programs (see --list)\n"
    "  --layer N    write layer N (0-5) as the layer stage leaves it, not the final image\n"
    "  -o FILE      output; the format follows the extension, .png or .ppm\n"
    "  --list       print the names of the scenes' programs\n";

// The heaviest scene program needs about a thousand passes (under a second).
constexpr std::uint64_t maxPasses = 20000;

int usageError(const char* message)
{
    std::fprintf(stderr, "dunes texture: %s\n\n%s", message, usage);
    return 2;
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
            error = "--hex: '" + std::string(1, c) + "' at character " + std::to_string(i) + " is not a hex digit";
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
        } else if (option == "--hex" || option == "--name" || option == "-o" || option == "--layer") {
            return usageError((std::string(option) + " needs a value").c_str());
        } else {
            return usageError(("unknown option '" + std::string(option) + "'").c_str());
        }
    }

    if (list) {
        if (hex != nullptr || name != nullptr || output != nullptr || layer >= 0)
            return usageError("--list takes no other option");
        for (const SceneProgram& program : scenePrograms)
            std::printf("%.*s\n", int(program.name.size()), program.name.data());
        return 0;
    }
    if ((hex == nullptr) == (name == nullptr))
        return usageError("give exactly one of --hex and --name");
    if (output == nullptr)
        return usageError("-o OUT.png or -o OUT.ppm is required");

    std::vector<std::uint8_t> program;
    if (name != nullptr) {
        const SceneProgram* found = findSceneProgram(name);
        if (found == nullptr) {
            std::fprintf(stderr, "dunes texture: no scene program called '%s' (see dunes texture --list)\n", name);
            return 1;
        }
        program.assign(found->bytes.begin(), found->bytes.end());
    } else {
        std::string error;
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
    // A valid program can still ask for minutes of work (255 steps of 255
    // rounds each); a typed one gets a budget well above every scene's.
    const std::uint64_t passes = estimatePasses(generator->recipe());
    if (passes > maxPasses) {
        std::fprintf(stderr,
                     "dunes texture: program refused: it asks for %llu passes over the image, more than the %llu "
                     "this tool runs\n",
                     static_cast<unsigned long long>(passes), static_cast<unsigned long long>(maxPasses));
        return 1;
    }
    if (hex != nullptr && length < program.size())
        std::fprintf(stderr, "dunes texture: note: the program ends at byte %zu; the %zu bytes after it are not read\n",
                     length, program.size() - length);

    generator->generate(layer >= 0 ? layerStage : allStages);
    const RgbaBuffer& pixels = layer >= 0 ? generator->layerPixels(layer) : generator->pixels();
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = std::uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = std::uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = std::uint8_t(pixels[i]);
    }
    std::string error;
    if (!writeImage(output, imageSide, imageSide, rgb.data(), error)) {
        std::fprintf(stderr, "dunes texture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const bool registered = registerDunesCommand(
    {"texture", "builds a texture program and writes its image (.png or .ppm)", run});

} // namespace
