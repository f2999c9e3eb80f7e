/*
 * Draws one sky sphere twice with one texture: first an opaque base layer with fog off, then,
 * after a depth clear, a glow layer at 0.8 times the size, added onto the base. turnLayer applies
 * a layer's optional extra perspective, then its tilt about x, then its turn about its own axis.
 */
#include "scenes/toolkit/TwoLayerSky.h"

#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/Sphere.h"
#include "texgen/Texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace scenes {

namespace {

constexpr double skyNear = -0.1f;
constexpr double skyFar = 90.0;

void turnLayer(const SkyLayer& layer)
{
    if (layer.widenFovy > 0.0)
        gluPerspective(layer.widenFovy, 1.3333333333333333, skyNear, skyFar);
    glRotatef(layer.tiltDegrees, 1.0f, 0.0f, 0.0f);
    glRotatef(layer.turnDegrees, layer.axis[0], layer.axis[1], layer.axis[2]);
}

} // namespace

void drawTwoLayerSky(const SkySphere& sky, const texgen::Texture& texture, double fovy, const SkyLayer& base,
                     const SkyLayer& glow)
{
    setPerspective(fovy, skyNear, skyFar);
    turnLayer(base);
    texture.bind();
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glColor3f(base.grey, base.grey, base.grey);
    sky.draw();
    glDisable(GL_TEXTURE_2D);

    // Clearing depth keeps the base layer's depths from testing against the glow layer.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Starting from identity means the glow layer's perspective and turns replace the base's
    // instead of adding to them.
    glLoadIdentity();
    turnLayer(glow);
    glScalef(0.8f, 0.8f, 0.8f);
    texture.bind();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(glow.grey, glow.grey, glow.grey);
    sky.draw();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

} // namespace scenes
