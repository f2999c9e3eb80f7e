// Writes the layout fixtures as files in the folder given: the modules the
// song tool's tests render and the song fuzzer's seeds for the tolerant
// paths, damaged ones that must be refused with their reason or salvaged
// with a warning, and the modules cut short that the tools salvage.

#include "LayoutFixtures.h"

#include "tools/xm/DamagedModules.h"
#include "tools/xm/XmWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Fixture {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<Fixture> fixtures()
{
    using namespace xmtest;
    xm::Module olderAdpcm = adpcmSong();
    olderAdpcm.version = xm::version102;
    xm::Module smallInstrumentHeader = layoutSong();
    smallInstrumentHeader.instruments[0].headerSize = 100;
    xm::Module ordersPastHeader = layoutSong();
    ordersPastHeader.headerSize = 20 + 2;
    std::vector<std::uint8_t> cutPattern = xm::writeModule(layoutSong(xm::version103));
    cutPattern.resize(cutPattern.size() - (106 + 51 + 10)); // the sample data and the last pattern's end
    // Two loop ends share one loop and one count: the second starts the
    // loop again each time the first has ended it, for ever.
    xm::Module endless = layoutSong();
    endless.patterns[0].at(0, 0).effect = 0x0E;
    endless.patterns[0].at(0, 0).parameter = 0x60;
    endless.patterns[0].at(2, 1) = {0, 0, 0, 0x0E, 0x61};
    endless.patterns[0].at(3, 1) = {0, 0, 0, 0x0E, 0x61};
    std::vector<std::uint8_t> cutInHeader = xm::writeModule(layoutSong());
    cutInHeader.resize(61);
    std::vector<Fixture> all = {
        {"layout-1.04.xm", xm::writeModule(layoutSong())},
        {"layout-1.03.xm", xm::writeModule(layoutSong(xm::version103))},
        {"layout-1.02.xm", xm::writeModule(layoutSong(xm::version102))},
        {"oversized-instrument.xm", xm::writeModule(oversizedInstrumentSong())},
        {"adpcm.xm", xm::writeModule(adpcmSong())},
        {"adpcm-1.02.xm", xm::writeModule(olderAdpcm)},
        {"damaged-instrument-header.xm", xm::writeModule(smallInstrumentHeader)},
        {"damaged-order-count.xm", xm::writeModule(ordersPastHeader)},
        {"damaged-cut-pattern.xm", cutPattern},
        {"cut-in-header.xm", cutInHeader},
        {"endless-loop.xm", xm::writeModule(endless)},
    };
    for (xm::DamagedModule& damaged : xm::damagedModules())
        all.push_back({damaged.name, std::move(damaged.bytes)});
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_layout_fixtures FOLDER\n");
        return 2;
    }
    for (const Fixture& fixture : fixtures()) {
        const std::string path = std::string(argv[1]) + "/" + fixture.name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        const bool written = std::fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), file) == fixture.bytes.size();
        if (std::fclose(file) != 0 || !written) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
