/*
 * Draws a lit, textured body, then two scaled copies of it, turned the same way and added on top
 * as its glow.
 */
#include "scenes/toolkit/GlowingBody.h"

#include "scenes/toolkit/BodyLight.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/RevolutionBody.h"
#include "texgen/Texture.h"

#include <GL/gl.h>

namespace scenes {

namespace {

constexpr double bodyNear = 0.1f;
constexpr float bodyZ = -15.0f;

void turnBody(const BodyTurn& turn)
{
    if (turn.tiltDegrees != 0.0f)
        glRotatef(turn.tiltDegrees, 1.0f, 0.0f, 0.0f);
    glRotatef(turn.spinDegrees, turn.axis[0], turn.axis[1], turn.axis[2]);
}

} // namespace

void drawGlowingBody(const RevolutionBody& body, const texgen::Texture& texture, double fovy, const BodyTurn& turn,
                     const std::array<BodyGlow, 2>& glows)
{
    glEnable(GL_FOG);
    // Clears depth so that earlier layers cannot hide the body.
    glClear(GL_DEPTH_BUFFER_BIT);
    setPerspective(fovy, bodyNear, 90.0);
    enableBodyLight();

    texture.bind();
    glTranslatef(0.0f, 0.0f, bodyZ);
    turnBody(turn);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    body.draw();
    glDisable(GL_TEXTURE_2D);

    for (const BodyGlow& glow : glows) {
        texture.bind();
        // Each copy starts again from identity, so its translation and scale do not stack on the
        // body's.
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, glow.z);
        glScalef(glow.scale, glow.scale, glow.scale);
        turnBody(turn);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        // GL_ONE, GL_ONE adds the copy's texels to the picture, brightening it rather than
        // covering it.
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(glow.grey, glow.grey, glow.grey);
        body.draw();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    disableBodyLight();
}

} // namespace scenes
