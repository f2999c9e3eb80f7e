// The committed song blob is exactly what the generator makes today.

#include "SongBuild.h"
#include "data/SongBlob.h"
#include "tools/xm/XmWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using data::embeddedSongBlob;
using data::embeddedSongBlobSize;

namespace {

// Builds the song afresh; a failed build is recorded as a test failure, but the module is still
// returned so the comparisons go on.
gensong::Module freshModule()
{
    gensong::Module module;
    std::string error;
    EXPECT_TRUE(gensong::buildSong(module, error)) << error;
    return module;
}

std::vector<std::uint8_t> freshBlob() { return xm::toBlob(xm::writeModule(freshModule())); }

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SongRegeneration, EmbeddedBlobEqualsAFreshBuildByteForByte)
{
    const std::vector<std::uint8_t> blob = freshBlob();
    // Checking the size first stops the loop below from reading past the end of embeddedSongBlob.
    ASSERT_EQ(blob.size(), embeddedSongBlobSize);
    std::size_t firstDifference = blob.size();
    // The loop stops at the first mismatch; a firstDifference equal to blob.size() means every
    // byte agrees.
    for (std::size_t i = 0; i < blob.size() && firstDifference == blob.size(); ++i)
        if (blob[i] != embeddedSongBlob[i])
            firstDifference = i;
    EXPECT_EQ(firstDifference, blob.size()) << "first differing byte";
}

TEST(SongRegeneration, CommittedSourcesAreTheGeneratorsOutput)
{
    const gensong::Module module = freshModule();
    const std::vector<std::uint8_t> blob = xm::toBlob(xm::writeModule(module));
    const std::filesystem::path data(DATA_SOURCE_DIR);
    // Each committed file must equal, as a whole, the text the generator makes from this same
    // module and blob.
    EXPECT_TRUE(readFile(data / "SongBlob.h") == gensong::songBlobHeader(module, blob)) << "data/SongBlob.h is stale";
    EXPECT_TRUE(readFile(data / "SongBlob.cpp") == gensong::songBlobSource(blob)) << "data/SongBlob.cpp is stale";
}

TEST(SongRegeneration, BlobCountsItsModuleOfTwentyToSixtyFourKilobytes)
{
    // The first four bytes hold, low byte first, how many bytes follow: a count of 30000 means a
    // blob of 30004 bytes.
    const std::uint32_t count = std::uint32_t(embeddedSongBlob[0]) | std::uint32_t(embeddedSongBlob[1]) << 8 |
                                std::uint32_t(embeddedSongBlob[2]) << 16 | std::uint32_t(embeddedSongBlob[3]) << 24;
    EXPECT_EQ(count + 4, embeddedSongBlobSize);
    EXPECT_GE(count, 20u * 1024);
    EXPECT_LE(count, 64u * 1024);
    // The module's own bytes begin with the XM signature text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(embeddedSongBlob) + 4, 17), "Extended Module: ");
}

} // namespace
