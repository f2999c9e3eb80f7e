#pragma once
// The page's ?frame=T: the moment T drawn exactly as `dunes frame --time T`
// draws it (the scene from its own first frame at 30 frames per second) and
// held, without sound. The frames before it are moved on unseen, a slice
// of them per display frame behind the page's progress bar.

#include "show/MomentPlan.h"
#include "show/OfflineShow.h"

#include <cstddef>

namespace show {

class PageMoment {
public:
    // Plans the moment; the page's code (refused on the page) when the
    // show cannot draw it, else 0.
    int open(double time);
    // One display frame's slice; false once the moment is drawn (or the
    // scene left).
    bool frame();

private:
    OfflineShow show_;
    MomentPlan plan_;
    double time_ = 0.0;
    std::size_t next_ = 0;
};

} // namespace show
