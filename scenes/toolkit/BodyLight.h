#pragma once

namespace scenes {

// The single light the body scenes share.

// Light 1 (ambient 0.2, white diffuse) at (1, 1, 1, 1) under the current
// model-view, with lighting enabled. No colour material: glColor does not
// tint what is lit.
void enableBodyLight();
void disableBodyLight();

} // namespace scenes
