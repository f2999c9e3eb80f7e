#pragma once
// Modules as they are found: one well-formed module cut short by the end of
// its file at each place a download or an archive breaks off (in a
// pattern's data, in a pattern header, in sample data, among the sample
// headers, inside an instrument header), and with song header fields no
// tracker writes. The music tests play each; the peer measurement in bench/
// mutates the whole module further.

#include <cstdint>
#include <string>
#include <vector>

namespace xm {

struct DamagedModule {
    std::string name; // a file name: cut-pattern.xm, edited-no-tempo.xm, ...
    std::vector<std::uint8_t> bytes;
    std::string warnings;     // a salvaging load's, one line each
    std::string strictReason; // a tolerant load's refusal; empty when it loads the file as it is
};

// The well-formed module they are cut from: 2 channels, orders 0 1 2 of
// three 16-row patterns, three instruments of two samples (8 and 16 bits,
// the second looping); in the 1.04 layout unless version says otherwise.
std::vector<std::uint8_t> wholeModule(std::uint16_t version = 0x0104);

// Mutants of the whole module in each layout, as a collection of files
// found here and there holds them, the same for the same seed: count of
// each kind ("truncated", "flipped": a few bytes changed, "header": a song
// header field at an extreme; and in the 1.04 layout one field of its
// structure no tracker writes: "rows" a pattern's row count past 256,
// "pattern-length" a pattern header's length, "instrument-size" and
// "sample-size" the header sizes, "sample-count" an instrument's, and
// "sample-length" a sample's length, past the file's end or not), named
// KIND-NNN.xm.
std::vector<DamagedModule> mutantModules(int countPerKind, std::uint32_t seed);

std::vector<DamagedModule> damagedModules();

} // namespace xm
