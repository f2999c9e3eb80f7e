// Writes modules as they are found into the folder given: the ones cut
// short at each place a file breaks off, and seeded mutants of their whole
// module (bench/music_damaged_peers.sh counts which of them each player
// plays).
//
//   write_damaged_modules FOLDER [COUNT_PER_KIND [SEED]]

#include "tools/xm/DamagedModules.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: write_damaged_modules FOLDER [COUNT_PER_KIND [SEED]]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 100;
    const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 40;
    if (count < 0 || count > 10000) {
        std::fprintf(stderr, "write_damaged_modules: COUNT_PER_KIND is 0 to 10000\n");
        return 2;
    }
    std::vector<xm::DamagedModule> modules = xm::damagedModules();
    for (xm::DamagedModule& mutant : xm::mutantModules(count, std::uint32_t(seed)))
        modules.push_back(std::move(mutant));
    for (const xm::DamagedModule& module : modules) {
        const std::string path = std::string(argv[1]) + "/" + module.name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        const bool written = std::fwrite(module.bytes.data(), 1, module.bytes.size(), file) == module.bytes.size();
        if (std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "write_damaged_modules: %s: not written whole\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
