#pragma once

namespace scenes {

// The drawing steps every scene repeats in the 640 x 480 coordinates, the
// viewport on the current picture (app/Picture.h).

// Clears colour (to grey, opaque) and depth and resets the current matrix,
// the model-view between drawing steps.
void clearFrame(float grey);
// Perspective with the aspect 4/3.
void setPerspective(double fovy, double zNear, double zFar);
// 2D pixels: (0, 0) is the top-left corner, y grows downwards; z from
// -depth to depth stays inside the depth range.
void setOrtho2D(double depth = 1.0);
// A full-screen quad blended by its alpha, in the 2D projection.
void drawFadeQuad(float r, float g, float b, float a);

} // namespace scenes
