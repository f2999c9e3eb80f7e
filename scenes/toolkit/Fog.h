#pragma once

namespace scenes {

// The distance fog every scene sets up the same way: linear, black, nicest
// hint. Only start and end differ between scenes.

// GL_LINEAR fog of colour (0, 0, 0, 1), density 0.1, from start to end in eye
// units, and enables it. 2D layers drawn at z = 0 while it stays enabled come
// out at end / (end - start) of their colour.
void enableLinearFog(float start, float end);

} // namespace scenes
