#pragma once
// The immediate-mode baseline the scenes' vertex arrays are timed against:
// while on, every glDrawArrays and glDrawElements the scenes make sends its
// vertices one by one between glBegin and glEnd instead (glArrayElement per
// vertex, from the arrays the draw has enabled: one call per attribute, as
// the scenes sent them before they had arrays). The benchmark that links
// this in takes those two GL entry points over for the whole executable;
// the show itself never has them replaced.

namespace bench {

void setImmediateModeBaseline(bool on);

} // namespace bench
