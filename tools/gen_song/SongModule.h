#pragma once
// The song as the generator builds it, before it becomes bytes: an XM module
// of twelve channels and 64-row patterns, one sample per instrument.

#include "tools/xm/XmModule.h"

namespace gensong {

using xm::Cell;
using xm::Instrument;
using xm::keyOffNote;
using xm::Module;
using xm::Pattern;

constexpr int channelCount = 12;
constexpr int rowsPerPattern = 64;

inline Pattern blankPattern() { return Pattern(rowsPerPattern, channelCount); }

} // namespace gensong
