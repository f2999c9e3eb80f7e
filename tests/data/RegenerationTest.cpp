// The committed data files are exactly what the generators make today: running
// each generator into a fresh folder must reproduce them byte for byte.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Each entry pairs a generator executable with the stem of the two files it writes; the generator
// is run with the output folder as its only argument and must leave stem.h and stem.cpp there.
struct GeneratedPair {
    const char* generator; // executable path
    const char* stem;      // data/<stem>.h and data/<stem>.cpp
};

constexpr std::array<GeneratedPair, 2> generatedPairs = {{
    {GEN_FONT_PATH, "FontBitmap"},
    {GEN_BULB_PATH, "BulbImage"},
}};

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps newline translation from altering any byte; a file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Regeneration, GeneratorsReproduceTheCommittedFilesByteForByte)
{
    // The process id keeps concurrent runs from sharing one folder, and clearing it first removes
    // anything an earlier run with the same id left behind.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("dunes_data_regeneration_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    for (const GeneratedPair& pair : generatedPairs) {
        SCOPED_TRACE(pair.stem);
        // Both paths are quoted so that spaces in them survive the shell.
        const std::string command = std::string("\"") + pair.generator + "\" \"" + folder.string() + "\"";
        // The test stops at the first failing generator, since its output files would not exist to
        // compare.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const char* extension : {".h", ".cpp"}) {
            const std::string name = std::string(pair.stem) + extension;
            const std::string generated = readFile(folder / name);
            const std::string committed = readFile(std::filesystem::path(DATA_SOURCE_DIR) / name);
            // Without this check a missing committed file and an empty generated one would both
            // read as empty and compare equal.
            ASSERT_FALSE(committed.empty()) << name;
            // Comparing with == inside EXPECT_TRUE reports only the file name on a mismatch, not
            // both file bodies.
            EXPECT_TRUE(generated == committed) << name << " differs from a fresh run of " << pair.generator;
        }
    }
    // Reached only when no ASSERT fired, so a failed run leaves its folder in place to inspect.
    std::filesystem::remove_all(folder);
}

#ifdef GEN_ICON_PATH
// The Windows program's icon, which the cross build cannot draw itself.
TEST(Regeneration, IconGeneratorReproducesTheCommittedWindowsIcon)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("dunes_icon_regeneration_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path made = folder / "overthedunes.ico";
    // The icon generator takes --ico and the output file's path, not a folder.
    const std::string command = std::string("\"") + GEN_ICON_PATH + "\" --ico \"" + made.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string committed = readFile(std::filesystem::path(DATA_SOURCE_DIR) / "overthedunes.ico");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(readFile(made) == committed) << "data/overthedunes.ico differs from `gen_icon --ico`";
    std::filesystem::remove_all(folder);
}
#endif

} // namespace
