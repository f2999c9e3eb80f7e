#pragma once
// Serialises a Module as an Extended Module (XM 1.04) file.

#include "SongModule.h"

#include <cstdint>
#include <vector>

namespace gensong {

// Patterns are always written packed cell by cell (a cell whose five fields
// are all present is written unpacked, one byte shorter); sample data is
// delta-coded as the format requires.
std::vector<std::uint8_t> writeXmModule(const Module& module);

} // namespace gensong
