#pragma once
// Writes a Module as an XM 1.04 file: header, patterns, then each instrument
// with its sample headers and its delta-coded sample data. Other layouts of
// the format (the older 1.02 order, packed sample data) would be chosen on
// the Module and its Samples and written by their own steps beside these.

#include "tools/xm/XmModule.h"

#include <cstdint>
#include <vector>

namespace xm {

std::vector<std::uint8_t> writeModule(const Module& module);

// The module bytes as the player's loader takes them: a 32-bit little-endian
// byte count, then the bytes.
std::vector<std::uint8_t> toBlob(const std::vector<std::uint8_t>& module);

} // namespace xm
