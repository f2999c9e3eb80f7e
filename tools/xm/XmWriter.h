#pragma once
// Writes a Module as an XM file in the layout of its version: 1.04 (header,
// patterns, then each instrument with its sample headers and data) or the
// older 1.02/1.03 (header, every instrument with its sample headers, the
// patterns, then all sample data). Sample data is delta-coded, or packed as
// ADPCM where a Sample asks for it.

#include "tools/xm/XmModule.h"

#include <cstdint>
#include <vector>

namespace xm {

std::vector<std::uint8_t> writeModule(const Module& module);

// The module bytes as the player's loader takes them: a 32-bit little-endian
// byte count, then the bytes.
std::vector<std::uint8_t> toBlob(const std::vector<std::uint8_t>& module);

} // namespace xm
