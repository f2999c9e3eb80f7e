#pragma once
// What the page's address asks of the program, as the page passes it on
// (platform/web/page/index.html, which has judged its form already):
//   --from T    plays from T seconds into the show (?t=T or ?from=T)
//   --frame T   draws the moment T as `dunes frame --time T` does and holds
//               it, without sound (?frame=T)
//   --scale-fixed   (after either, or alone) keeps the canvas at its full
//               size: no step-down on a slow renderer (?scale=fixed)

#include <string>

namespace show {

struct PageAddress {
    bool moment = false;  // --frame: one moment held; else the live show
    double seconds = 0.0; // where the show starts, or the moment
    bool fixedScale = false;
};

// False with a reason, in the desktop's --from's words, when the arguments
// are none of the above.
bool readPageAddress(int argc, const char* const* argv, PageAddress& address, std::string& reason);

} // namespace show
