/*
 * Sets the viewport to the current picture before each projection, so the fixed 640 x 480
 * coordinates cover only the picture's rectangle, then leaves the model-view selected and reset.
 */
#include "scenes/toolkit/Projection.h"

#include "app/Picture.h"
#include "scenes/toolkit/VertexArrays.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>

namespace scenes {

namespace {

// The picture's place in the drawable; the 640 x 480 coordinates map onto it.
void pictureViewport()
{
    const app::Picture& picture = app::currentPicture();
    glViewport(picture.x, picture.y, picture.width, picture.height);
}

} // namespace

void clearFrame(float grey)
{
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void setPerspective(double fovy, double zNear, double zFar)
{
    pictureViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect is fixed to 640 / 480, since the viewport is the picture's rectangle.
    gluPerspective(fovy, 1.3333333333333333, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setOrtho2D(double depth)
{
    pictureViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom 480 and top 0 flip y so that it grows downwards.
    glOrtho(0, 640, 480, 0, -depth, depth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawFadeQuad(float r, float g, float b, float a)
{
    glEnable(GL_BLEND);
    // Alpha blending: a = 0 leaves the picture as it was, and a = 1 covers it with the colour.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(r, g, b, a);
    constexpr std::array<Point2, 4> screen{{{0.0f, 0.0f}, {640.0f, 0.0f}, {640.0f, 480.0f}, {0.0f, 480.0f}}};
    drawArrays(GL_QUADS, screen);
    glDisable(GL_BLEND);
}

} // namespace scenes
