#pragma once
// Why the page's show does not go on: said on the page over the canvas;
// the page hears "failed" with the code.

#include <string>

namespace show {

// Also told to the console: a fault of the show or the browser. Returns code.
int refuseOnPage(int code, const std::string& reason);
// An address the show cannot start from: the page's own line says it all,
// the console stays quiet. Returns 2, as the desktop's --from does.
int refuseAddress(const std::string& reason);

// The words for a browser whose WebGL the show cannot draw with.
inline constexpr const char* noWebGl = "This browser offers no WebGL, which the show needs.";

} // namespace show
